// SPDX-License-Identifier: GPL-3.0-or-later
// SnacDispatcher over a run of SNACs of any content, wired to the real rate limiter, pacing,
// contact list, settings, queue and supervision, with fakes for the ports.
//
// Input: one byte of settings (bit 0 authorizeOnRequest, bit 1 dropUnreachableFromChat, bit 2
// slow chat speed, bit 3 sign-on in progress, bit 4 saveSystemHistory), then records of
//   pair (uint8), request id (uint8), data length (uint16), data.
// A pair below 15 picks one of the handled SNACs and gets a header in front of the data; any
// other value sends the data as the whole payload, header and all. Two chat messages with
// request ids 0 and 1 have gone out before, so 04,01 can trace them back.
//
// What must hold after every SNAC: the contact list stays valid, keeps its contacts and
// gains no member; the handlers see exactly the SNAC's bytes; no class 0 exists; the sender
// keeps a burst of at least one packet and a non-zero interval.
#include "common/settings.h"
#include "contacts/contact_list.h"
#include "oscar/messages/message_sender.h"
#include "oscar/packet_builder.h"
#include "oscar/session/snac_dispatch.h"
#include "oscar/session/supervision.h"
#include "oscar/session_ports.h"
#include "oscar/session_state.h"
#include "oscar/wire/byte_order.h"
#include "oscar/wire/snac.h"
#include "oscar/wire/snac_ids.h"
#include "rate/pacing.h"
#include "rate/rate_limiter.h"
#include "rate/send_queue.h"

#include "contact_checks.h"
#include "fuzz_support.h"
#include "support/fake_connection.h"
#include "support/fake_console.h"
#include "support/fake_timer.h"
#include "support/manual_clock.h"
#include "support/still_session_window.h"

#include <array>
#include <chrono>
#include <set>

namespace {

using namespace velmora;
using fuzz::require;

constexpr std::array<SnacId, 15> kHandledSnacs{
    kSnac_01_01_Error,           kSnac_01_03_ServerFamilies,  kSnac_01_07_RateInfo,
    kSnac_01_0A_RateChange,      kSnac_01_0B_PauseWarning,    kSnac_02_03_KeepAliveAnswer,
    kSnac_03_0B_ContactArrived,  kSnac_03_0C_ContactDeparted, kSnac_04_01_MessageError,
    kSnac_04_07_IncomingMessage, kSnac_04_0A_MissedMessages,  kSnac_13_01_ListError,
    kSnac_13_06_ServerList,      kSnac_13_0E_EditAck,         kSnac_13_19_AuthorizationRequest};

/// Records what the dispatcher hands on, checking each span against the payload it came from.
class CheckingHandlers : public SnacSessionHandlers {
  public:
    void expect(std::span<const std::uint8_t> payload) { m_payload = payload; }
    void onServerFamilies(std::span<const std::uint8_t> families) override { requireSnacData(families); }
    void onServerList(std::span<const std::uint8_t> list) override { requireSnacData(list); }
    void onIncomingMessage(std::span<const std::uint8_t> snac) override {
        require(snac.data() == m_payload.data() && snac.size() == m_payload.size(),
                "a message gets the whole SNAC");
    }
    void grantAuthorizationOnRequest(const std::string& uin) override { grants.push_back(uin); }

    std::vector<std::string> grants;

  private:
    void requireSnacData(std::span<const std::uint8_t> data) {
        require(m_payload.size() >= kSnacHeaderSize && data.data() == m_payload.data() + kSnacHeaderSize &&
                    data.size() == m_payload.size() - kSnacHeaderSize,
                "a handler gets the SNAC data behind the header");
    }
    std::span<const std::uint8_t> m_payload;
};

class IdleControl : public SessionControl {
  public:
    void startSession() override {}
    void stopSession() override {}
    void discardRoster() override {}
};

/// The objects a dispatcher works with, fresh for every input.
struct Rig {
    explicit Rig(std::uint8_t knobs)
        : state(window, (knobs & 0x08) != 0 ? SessionStage::SigningOn : SessionStage::Online) {
        settings.update([knobs](Settings& s) {
            s.authorizeOnRequest = (knobs & 0x01) != 0;
            s.dropUnreachableFromChat = (knobs & 0x02) != 0;
            s.chatSpeedSlow = (knobs & 0x04) != 0;
            s.saveSystemHistory = (knobs & 0x10) != 0;
        });
        for (const auto& [uin, nick] :
             {std::pair{"201", "Ann"}, {"202", "Ben"}, {"203", "Cat"}, {"204", "Dan"}})
            static_cast<void>(contacts.add(uin, nick));
        static_cast<void>(contacts.setInChatByUin("201", true));
        static_cast<void>(contacts.setInChatByUin("202", true));
        contacts.setOnline("201", true);
        static_cast<void>(contacts.setBannedByUin("204", true));
        senderTimer.setInterval(1000);
        senderTimer.start();
        pacing.recomputePacing();
        sendChatMessages();
    }

    /// Request ids 0 and 1: a line from Ann to Ben and one back, written as a sender pass would.
    void sendChatMessages() {
        MessageSender sender(builder, state, contacts, &connection);
        sender.sendInstantMessage("201", "202", "hi", false, true);
        sender.sendInstantMessage("202", "201", "hello", false, true);
        if (!queue.takeFirst()) return;
        queue.addFollowers(pacing.burstLimit());
        static_cast<void>(queue.writeBurst());
        limiter.commitSentClasses(queue.sentClasses());
        queue.finishBurst();
        require(state.signOnInProgress() ||
                    (queue.lookupSentMessage(0) == 202 && queue.lookupSentMessage(1) == 201),
                "both chat messages went out");
    }

    std::size_t members() const {
        std::size_t count = 0;
        for (const Contact& contact : contacts.snapshot())
            count += contact.flags.inChat ? 1 : 0;
        return count;
    }

    test::ManualClock clock{1000};
    test::FakeConsole console;
    test::FakeConnection connection;
    test::StillSessionWindow window;
    IdleControl control;
    SessionState state;
    SettingsStore settings;
    ContactList contacts{fuzz::absentFile("AccList.ini"), std::chrono::milliseconds(1)};
    RateLimiter limiter{clock, settings};
    SendQueue queue{limiter, clock,
                    [this](std::string_view uin) { return contacts.isInChat(std::string(uin)); }};
    PacketBuilder builder{queue, std::chrono::milliseconds(1)};
    test::FakeTimer dispatcherTimer;
    test::FakeTimer senderTimer;
    test::FakeTimer startupTimer;
    test::FakeTimer keepAliveTimer;
    test::FakeTimer timeoutTimer;
    Pacing pacing{limiter, settings, console, senderTimer, [this] { return members(); }};
    Supervision supervision{
        SessionTimers{dispatcherTimer, senderTimer, startupTimer, keepAliveTimer, timeoutTimer},
        connection,
        builder,
        settings,
        console,
        state,
        control};
    CheckingHandlers handlers;
    SnacDispatcher dispatcher{state,  settings, contacts,    console, limiter,
                              pacing, queue,    supervision, handlers};
};

std::vector<std::uint8_t> payloadOf(std::uint8_t pair, std::uint8_t requestId,
                                    std::span<const std::uint8_t> data) {
    if (pair >= kHandledSnacs.size()) return {data.begin(), data.end()};
    std::vector<std::uint8_t> payload(kSnacHeaderSize, 0);
    writeU16Be(std::span(payload).subspan<0, 2>(), kHandledSnacs[pair].family);
    writeU16Be(std::span(payload).subspan<2, 2>(), kHandledSnacs[pair].subtype);
    payload.back() = requestId; // the low byte of the request id; flags stay 0
    payload.insert(payload.end(), data.begin(), data.end());
    return payload;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Rig rig(data[0]);
    const auto uins = [&rig] {
        std::set<std::string> out;
        for (const Contact& contact : rig.contacts.snapshot())
            out.insert(contact.uin);
        return out;
    };
    const std::set<std::string> listed = uins();
    ByteReader records(std::span(data + 1, size - 1));
    while (records.remaining() > 0) {
        const auto pair = records.readU8();
        const auto requestId = records.readU8();
        const auto length = records.readU16();
        if (!pair || !requestId || !length) break;
        // A record cut short still goes in with the bytes that are there.
        const auto body = records.readBytes(std::min<std::size_t>(*length, records.remaining()));
        const std::vector<std::uint8_t> payload = payloadOf(*pair, *requestId, *body);

        const std::size_t membersBefore = rig.members();
        rig.handlers.expect(payload);
        rig.dispatcher.dispatchSnac(payload);

        const std::vector<Contact> contacts = rig.contacts.snapshot();
        fuzz::requireValidContacts(contacts);
        require(uins() == listed, "the dispatcher neither adds nor removes contacts");
        require(rig.members() <= membersBefore, "no SNAC brings a member into the chat");
        require(!rig.limiter.getRateClass(0), "no class 0");
        require(rig.pacing.burstLimit() >= 1, "a burst holds at least one packet");
        require(rig.senderTimer.interval() > 0, "the sender keeps a non-zero interval");
    }
    const bool authorize = rig.settings.read([](const Settings& s) { return s.authorizeOnRequest; });
    for (const std::string& uin : rig.handlers.grants)
        require(authorize && uin.size() <= 10, "grants only on request, for a short screen name");
    for (const auto& line : rig.console.lines())
        require(!line.text.empty(), "no empty console line");
    return 0;
}
