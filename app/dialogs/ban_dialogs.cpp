// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/ban_dialogs.h"

#include "common/console_port.h"
#include "common/cp1251.h"
#include "contacts/contact_list.h"

#include <utility>

namespace velmora {
namespace {

using cp1251::fromUtf8;

constexpr const char* kBanRefusedCaption = "Невозможно забанить контакт";
constexpr const char* kNotListedHead = "Контакт ";
// The two texts differ in their line break, LF after a nick and CR LF after a UIN; kept so.
constexpr const char* kNickNotListedTail = " не найден в списке.\nУкажите UIN и ник, чтобы добавить.";
constexpr const char* kUinNotListedTail = " не найден в списке.\r\nУкажите UIN и ник, чтобы добавить.";

DialogOutcome banRefused(const std::string& who, const char* utf8Tail) {
    return DialogOutcome::refused({fromUtf8(kNotListedHead) + who + fromUtf8(utf8Tail),
                                   fromUtf8(kBanRefusedCaption), MessageIcon::Error});
}

} // namespace

BanDialogs::BanDialogs(DialogServices services) : m_services(std::move(services)) {}

DialogOutcome BanDialogs::banContact(const ContactFields& fields) const {
    ContactList& contacts = m_services.contacts;
    if (fields.uin.empty()) {
        if (!contacts.containsNick(fields.nick)) return banRefused(fields.nick, kNickNotListedTail);
        static_cast<void>(contacts.setBannedByNick(fields.nick, true));
        static_cast<void>(contacts.setInChatByNick(fields.nick, false));
    } else {
        if (!contacts.containsUin(fields.uin)) {
            if (fields.nick.empty()) return banRefused(fields.uin, kUinNotListedTail);
            // Known from now on in memory and, once banned, in the ban file; not in AccList.ini.
            // A refused add (an invalid UIN, a nick another UIN has) leaves the steps below
            // nobody to ban, and no message is shown.
            static_cast<void>(contacts.addOrRename(fields.uin, fields.nick));
        }
        static_cast<void>(contacts.setBannedByUin(fields.uin, true));
        static_cast<void>(contacts.setInChatByUin(fields.uin, false));
    }
    m_services.membershipChanged();
    return DialogOutcome::closed();
}

DialogOutcome BanDialogs::unbanContact(const ContactFields& fields) const {
    ContactList& contacts = m_services.contacts;
    // Lifting a ban also takes the contact out of the chat, which matters when the contact
    // was not banned but a member.
    bool wasMember = false;
    if (fields.uin.empty()) {
        wasMember = contacts.findByNick(fields.nick).value_or(Contact{}).flags.inChat;
        static_cast<void>(contacts.setBannedByNick(fields.nick, false));
        contacts.resetBadPasswordsByNick(fields.nick);
    } else {
        wasMember = contacts.isInChat(fields.uin);
        static_cast<void>(contacts.setBannedByUin(fields.uin, false));
        contacts.resetBadPasswordsByUin(fields.uin);
    }
    if (wasMember) m_services.membershipChanged();
    return DialogOutcome::closed();
}

} // namespace velmora
