// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/contact_dialogs.h"

#include "common/console_port.h"
#include "common/cp1251.h"
#include "contacts/contact_list.h"
#include "oscar/session_ports.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace velmora {
namespace {

using cp1251::fromUtf8;

constexpr const char* kAddRefusedCaption = "Ошибка";
constexpr const char* kAuthorizeRefusedCaption = "Авторизация невозможна";
constexpr const char* kAuthorizeNothingGiven = "Введите UIN либо ник.";
constexpr const char* kAuthorizeNickNotListed = "Контакт не найден в списке. Введите другой ник.";
constexpr const char* kAuthorizeUinTooLong = "Слишком длинный UIN. Введите другой.";
constexpr const char* kAuthorizeUinNotDigits = "UIN может содержать только цифры. Введите другой UIN.";
constexpr const char* kAuthorizedLine = "Произведена авторизация контакта: ";

// A grant may go to UINs longer than a listed contact's 9 digits.
constexpr std::size_t kMaxAuthorizedUinLength = 11;

// The add dialog's error text for a refused contact; none for the results that store it.
const char* addRefusal(AddResult result) {
    switch (result) {
    case AddResult::Added:
    case AddResult::UinListedUnderOtherNick:
        return nullptr;
    case AddResult::EmptyUin:
        return "Введите UIN";
    case AddResult::EmptyNick:
        return "Введите ник";
    case AddResult::NickTaken:
        return "Контакт с таким ником уже есть в списке!";
    case AddResult::UinNotDigits:
        return "UIN может содержать только цифры";
    case AddResult::UinTooLong:
        return "UIN не может содержать больше 9 знаков";
    }
    return nullptr;
}

DialogOutcome authorizeRefused(const char* utf8Text) {
    return DialogOutcome::refused(
        {fromUtf8(utf8Text), fromUtf8(kAuthorizeRefusedCaption), MessageIcon::Warning});
}

bool isDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

ContactDialogs::ContactDialogs(DialogServices services) : m_services(std::move(services)) {}

DialogOutcome ContactDialogs::addContact(const ContactFields& fields) const {
    const AddResult result = m_services.contacts.storeContact(fields.uin, fields.nick);
    if (const char* refusal = addRefusal(result))
        return DialogOutcome::refused({fromUtf8(refusal), fromUtf8(kAddRefusedCaption), MessageIcon::Error});
    // The file may hold contacts this list lacks; the panel shows a renamed member's new nick.
    m_services.contacts.load();
    m_services.console.refreshMemberPanel();
    return DialogOutcome::closed();
}

DialogOutcome ContactDialogs::deleteContact(const ContactFields& fields) const {
    switch (m_services.contacts.eraseContact(fields.uin, fields.nick)) {
    case EraseResult::NothingGiven:
        m_services.console.refreshMemberPanel();
        return DialogOutcome::closed();
    case EraseResult::LockTimedOut:
    case EraseResult::Unreadable:
        return DialogOutcome::stayOpen();
    case EraseResult::NothingStored:
        return DialogOutcome::closed();
    case EraseResult::Erased:
    case EraseResult::NotStored:
    case EraseResult::WriteFailed:
        // The contact has left the list, and with it the chat if it was a member.
        m_services.membershipChanged();
        return DialogOutcome::closed();
    }
    return DialogOutcome::stayOpen();
}

DialogOutcome ContactDialogs::authorizeContact(const ContactFields& fields) const {
    if (fields.uin.empty() && fields.nick.empty()) return authorizeRefused(kAuthorizeNothingGiven);
    std::string uin = fields.uin;
    std::string nick = fields.nick;
    if (uin.empty()) {
        uin = m_services.contacts.uinOf(nick);
        if (uin.empty()) return authorizeRefused(kAuthorizeNickNotListed);
    } else {
        if (uin.size() > kMaxAuthorizedUinLength) return authorizeRefused(kAuthorizeUinTooLong);
        if (!isDigits(uin)) return authorizeRefused(kAuthorizeUinNotDigits);
        // An unlisted UIN is granted too, and logged with an empty nick.
        nick = m_services.contacts.nickOf(uin);
    }
    m_services.session.sendAuthorizationGrant(uin);
    m_services.writeSystemLine(fromUtf8(kAuthorizedLine) + uin + " (" + nick + ")");
    return DialogOutcome::closed();
}

} // namespace velmora
