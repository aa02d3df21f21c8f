// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/session/snac_dispatch.h"

#include "common/console_port.h"
#include "common/cp1251.h"
#include "common/membership_change.h"
#include "common/settings.h"
#include "common/system_line.h"
#include "contacts/contact_list.h"
#include "oscar/session/rate_info.h"
#include "oscar/session/snac_error_text.h"
#include "oscar/session/supervision.h"
#include "oscar/session_state.h"
#include "oscar/wire/byte_reader.h"
#include "oscar/wire/request_ids.h"
#include "oscar/wire/snac.h"
#include "oscar/wire/snac_ids.h"
#include "rate/pacing.h"
#include "rate/rate_limiter.h"
#include "rate/send_queue.h"

#include <array>
#include <cstdio>
#include <optional>

namespace velmora {

namespace {

/// Screen names in presence, missed-message and authorization SNACs are read into an 11-byte
/// buffer: a longer one cannot be a UIN and is not acted on.
constexpr std::size_t kScreenNameMaxLength = 10;
/// 04,01 error code: the recipient is not logged in.
constexpr std::uint16_t kMessageErrorRecipientOffline = 4;
/// 04,0A: the sender of the first record follows the uint16 channel.
constexpr std::size_t kMissedMessageSenderOffset = 2;

// Reads a one-byte length and that many bytes. Any name of more than ten bytes is refused. An
// empty name passes and yields an empty string. The reader is shared with the caller, who may read
// further fields after it.
std::optional<std::string> readScreenName(ByteReader& reader) {
    const auto name = reader.readU8Prefixed();
    if (!name || name->size() > kScreenNameMaxLength) return std::nullopt;
    return std::string(name->begin(), name->end());
}

// Only the result codes listed here get a line; any other result makes onListEditAck write
// nothing.
std::optional<std::string> listEditResultText(std::uint16_t result) {
    switch (result) {
    case 0x00:
        return cp1251::fromUtf8("Контакт успешно добавлен");
    case 0x02:
        return cp1251::fromUtf8("Изменяемый объект не найден в списке");
    case 0x03:
        return cp1251::fromUtf8("Ошибка: добавляемый объект уже есть в списке");
    case 0x0A:
        return cp1251::fromUtf8(
            "Ошибка: невозможно добавить объект (ошибка id, уже есть в списке, ошибка в данных)");
    case 0x0C:
        return cp1251::fromUtf8("Ошибка: невозможно добавить объект (достигнут лимит)");
    case 0x0D:
        return cp1251::fromUtf8("Ошибка: невозможно добавить ICQ контакт в AIM");
    case 0x0E:
        return cp1251::fromUtf8("Ошибка: невозможно добавить контакт, т.к. он требует авторизации");
    default:
        return std::nullopt;
    }
}

/// Families the dispatch table knows; SNACs of others are reported.
bool isKnownFamily(std::uint16_t family) {
    // Families 1 to 4 are taken as one range. A subtype of a known family that has no case in
    // dispatchSnac is dropped without a line; only SNACs of other families are reported.
    return (family >= kSnacFamily_01_Service && family <= kSnacFamily_04_Icbm) ||
           family == kSnacFamily_09_Privacy || family == kSnacFamily_13_ServerList ||
           family == kSnacFamily_15_IcqExtensions;
}

} // namespace

SnacDispatcher::SnacDispatcher(const SessionState& state, const SettingsStore& settings,
                               ContactList& contacts, ConsolePort& console, RateLimiter& rateLimiter,
                               Pacing& pacing, const SendQueue& sendQueue, Supervision& supervision,
                               SnacSessionHandlers& handlers)
    : m_state(state), m_settings(settings), m_contacts(contacts), m_console(console),
      m_rateLimiter(rateLimiter), m_pacing(pacing), m_sendQueue(sendQueue), m_supervision(supervision),
      m_handlers(handlers) {}

// A header that fails to parse drops the SNAC with one line. The data passed to most handlers
// starts after kSnacHeaderSize bytes. 04,07 alone is passed whole, header included, as
// SnacSessionHandlers::onIncomingMessage expects.
void SnacDispatcher::dispatchSnac(std::span<const std::uint8_t> payload) {
    ByteReader reader(payload);
    const auto header = parseSnacHeader(reader);
    if (!header) {
        writeSystemLine(cp1251::fromUtf8("Получен неверный SNAC-пакет"));
        return;
    }
    const auto data = payload.subspan(kSnacHeaderSize);
    // key() joins family and subtype, so one switch covers every known pair.
    switch (header->id.key()) {
    case kSnac_01_01_Error.key():
        onServerError(data);
        break;
    case kSnac_01_03_ServerFamilies.key():
        m_handlers.onServerFamilies(data);
        break;
    case kSnac_01_07_RateInfo.key():
        // Rate info, the keep-alive answer and incoming messages each count as a server answer for
        // Supervision. Here the answer is recorded before the rate data is applied.
        m_supervision.onServerAnswer();
        onRateInfo(data);
        break;
    case kSnac_01_0A_RateChange.key():
        onRateChange(data);
        break;
    case kSnac_01_0B_PauseWarning.key():
        writeSystemLine(cp1251::fromUtf8("Предупреждение: сервер скоро разорвет подключение..."));
        break;
    case kSnac_02_03_KeepAliveAnswer.key():
        m_supervision.onServerAnswer();
        break;
    case kSnac_03_0B_ContactArrived.key():
        onContactArrived(data);
        break;
    case kSnac_03_0C_ContactDeparted.key():
        onContactDeparted(data);
        break;
    case kSnac_04_01_MessageError.key():
        onMessageError(header->requestId, data);
        break;
    case kSnac_04_07_IncomingMessage.key():
        m_supervision.onServerAnswer();
        m_handlers.onIncomingMessage(payload);
        break;
    case kSnac_04_0A_MissedMessages.key():
        onMissedMessages(data);
        break;
    case kSnac_13_01_ListError.key():
        onListError(data);
        break;
    case kSnac_13_06_ServerList.key():
        m_handlers.onServerList(data);
        break;
    case kSnac_13_0E_EditAck.key():
        onListEditAck(header->requestId, data);
        break;
    case kSnac_13_19_AuthorizationRequest.key():
        onAuthorizationRequest(data);
        break;
    default:
        // Cases without a branch fall here; only an unknown family is reported.
        if (!isKnownFamily(header->id.family)) onUnknownFamily(header->id.family, header->id.subtype);
        break;
    }
}

void SnacDispatcher::onServerError(std::span<const std::uint8_t> data) {
    writeSystemLine(cp1251::fromUtf8("Сервер сообщает об ошибке. Код:"));
    ByteReader reader(data);
    // The heading line is always written; the code line appears only when two bytes of code are
    // there.
    if (const auto code = reader.readU16()) writeSystemLine(std::to_string(*code));
}

void SnacDispatcher::onRateInfo(std::span<const std::uint8_t> data) {
    // Class records are applied before the group pairs that map SNACs to them. Then Pacing learns
    // whether sign-on is in progress and whether class 3 was listed. A truncated reply still
    // applies everything read before the cut.
    const RateInfo info = parseRateInfo(ByteReader(data));
    for (const RateClassRecord& record : info.classes)
        m_rateLimiter.setRateClass(record);
    for (const RateGroupPair& pair : info.pairs)
        m_rateLimiter.mapSnacToClass(pair.family, pair.subtype, pair.classId);
    m_pacing.onRateParameters(m_state.signOnInProgress(), info.class3Announced);
}

void SnacDispatcher::onRateChange(std::span<const std::uint8_t> data) {
    // Codes without a readable record change nothing.
    if (const auto change = parseRateChange(ByteReader(data)))
        m_pacing.onRateChange(change->code, change->record);
}

void SnacDispatcher::onContactArrived(std::span<const std::uint8_t> data) {
    ByteReader reader(data);
    const auto uin = readScreenName(reader);
    if (!uin) return;
    // Only a listed contact that was offline changes state and gets a line. The member panel
    // refreshes for every readable name, even an unknown one.
    if (m_contacts.containsUin(*uin) && !m_contacts.isOnline(*uin)) {
        m_contacts.setOnline(*uin, true);
        writeSystemLine(m_contacts.nickOf(*uin) + cp1251::fromUtf8(" в сети (on-line)"));
    }
    m_console.refreshMemberPanel();
}

void SnacDispatcher::onContactDeparted(std::span<const std::uint8_t> data) {
    ByteReader reader(data);
    const auto uin = readScreenName(reader);
    if (!uin) return;
    // leftChat is taken before the in-chat flag is cleared. It chooses between memberLeft, which
    // also recomputes pacing, and a plain panel refresh, which also covers a contact that was
    // already offline.
    bool leftChat = false;
    if (m_contacts.isOnline(*uin)) {
        leftChat = m_contacts.isInChat(*uin);
        m_contacts.setOnline(*uin, false);
        (void)m_contacts.setInChatByUin(*uin, false);
        writeSystemLine(m_contacts.nickOf(*uin) + cp1251::fromUtf8(" отключился (off-line)"));
    }
    if (leftChat) {
        memberLeft();
    } else {
        m_console.refreshMemberPanel();
    }
}

void SnacDispatcher::onMessageError(std::uint32_t requestId, std::span<const std::uint8_t> data) {
    ByteReader reader(data);
    // Only the recipient-offline code acts. A SNAC too short for the code fails the read, compares
    // unequal and returns.
    if (reader.readU16() != kMessageErrorRecipientOffline) return;
    if (!m_settings.read([](const Settings& s) { return s.dropUnreachableFromChat; })) return;
    // The request id of the failed message is looked up in the send queue. A result of 0 leaves
    // everything unchanged; otherwise the number becomes the uin, e.g. 123456 gives "123456".
    const std::int32_t number = m_sendQueue.lookupSentMessage(requestId);
    if (number == 0) return;
    const std::string uin = std::to_string(number);
    (void)m_contacts.setInChatByUin(uin, false);
    m_contacts.setOnline(uin, false);
    memberLeft();
    writeSystemLine(uin + " (" + m_contacts.nickOf(uin) +
                    cp1251::fromUtf8(") удалён из чата. Причина: off-line"));
}

void SnacDispatcher::onMissedMessages(std::span<const std::uint8_t> data) {
    ByteReader reader(data);
    // The uint16 channel is skipped; only the sender of the first record is reported, whatever
    // else the SNAC holds.
    if (!reader.skip(kMissedMessageSenderOffset)) return;
    const auto uin = readScreenName(reader);
    if (!uin) return;
    std::string nick = m_contacts.nickOf(*uin);
    // A sender with no nick in the contact list is shown with "..." in its place.
    if (nick.empty()) nick = "...";
    writeSystemLine(cp1251::fromUtf8("Вам не доставлено сообщение от: ") + *uin + " (" + nick + ")");
}

void SnacDispatcher::onListError(std::span<const std::uint8_t> data) {
    writeSystemLine(cp1251::fromUtf8("Ошибка списка сервера"));
    ByteReader reader(data);
    const auto code = reader.readU16();
    if (!code) return;
    // An empty text from snacErrorText writes no second line.
    const std::string_view text = snacErrorText(*code);
    if (!text.empty()) writeSystemLine(std::string(text));
}

void SnacDispatcher::onListEditAck(std::uint32_t requestId, std::span<const std::uint8_t> data) {
    // Only adding the chat group is reported; contacts are added under their item ids.
    if (requestId != kRequestId_13_08_AddGroup) return;
    ByteReader reader(data);
    const auto result = reader.readU16();
    if (!result) return;
    if (const auto text = listEditResultText(*result)) writeSystemLine(*text);
}

void SnacDispatcher::onAuthorizationRequest(std::span<const std::uint8_t> data) {
    // The setting is checked before any parsing; while it is off nothing is read, granted or
    // written.
    if (!m_settings.read([](const Settings& s) { return s.authorizeOnRequest; })) return;
    ByteReader reader(data);
    const auto uin = readScreenName(reader);
    if (!uin) return;
    m_handlers.grantAuthorizationOnRequest(*uin);
    writeSystemLine(cp1251::fromUtf8("Произведена авторизация по требованию"));
}

void SnacDispatcher::onUnknownFamily(std::uint16_t family, std::uint16_t subtype) {
    // Sixteen bytes hold "%02X,%02X" for any two uint16 values: at most four hex digits each, a
    // comma and the terminator make ten.
    std::array<char, 16> pair{};
    std::snprintf(pair.data(), pair.size(), "%02X,%02X", family, subtype);
    writeSystemLine(cp1251::fromUtf8("Получен SNAC-пакет неизвестного семейства: ") + pair.data());
}

void SnacDispatcher::memberLeft() {
    // The pacing recompute is handed to followMembershipChange as a callback, so it runs at the
    // point that function chooses.
    followMembershipChange(m_console, [this] { m_pacing.recomputePacing(); });
}

void SnacDispatcher::writeSystemLine(const std::string& text) {
    // The qualified name selects the free function, not this member, which would otherwise call
    // itself.
    velmora::writeSystemLine(m_console, m_settings, text);
}

} // namespace velmora
