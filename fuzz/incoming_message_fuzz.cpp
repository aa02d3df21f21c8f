// SPDX-License-Identifier: GPL-3.0-or-later
// An incoming message SNAC (04,07) of any content, header included: parseIncomingMessage must
// read exactly the fixed fields that are there, and IncomingMessageHandler must hand the chat
// engine exactly the texts parsed, for the sender parsed, and queue only whole frames.
// The parser ignores the SNAC flags and request id, so they steer the run: request id bits
// choose the settings, flags bit 0 makes the engine take every line instead of declining it.
#include "common/settings.h"
#include "contacts/contact_list.h"
#include "oscar/messages/incoming_message.h"
#include "oscar/messages/incoming_message_handler.h"
#include "oscar/messages/message_sender.h"
#include "oscar/packet_builder.h"
#include "oscar/session_ports.h"
#include "oscar/session_state.h"
#include "oscar/wire/flap.h"
#include "oscar/wire/icbm_format.h"

#include "contact_checks.h"
#include "fuzz_support.h"
#include "oscar/fake_packet_sink.h"
#include "support/fake_console.h"
#include "support/manual_clock.h"
#include "support/still_session_window.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

using velmora::fuzz::require;

// Offsets of the fixed fields of a 04,07 SNAC.
constexpr std::size_t kFlagsOffset = 4;
// Reads only the low byte of the big-endian four-byte request id, which spans offsets 6 to 9 after
// the two-byte flags at 4.
constexpr std::size_t kRequestIdOffset = 9; // its low byte
// The cookie fills the bytes from 10 up to the channel at 18, which is read as two big-endian
// bytes.
constexpr std::size_t kCookieOffset = 10;
constexpr std::size_t kChannelOffset = 18;
// A length byte sits here, and the sender's screen name bytes follow it.
constexpr std::size_t kSenderOffset = 20;

/// Records what reaches the engine; takes or declines every line as told.
class RecordingEngine : public velmora::ChatEnginePort {
  public:
    explicit RecordingEngine(bool takesLines) : m_takesLines(takesLines) {}
    // Logs every line in order; the returned flag tells the handler whether to relay the line
    // itself, so the test can steer that path.
    bool handleIncomingMessage(const std::string& senderUin, const std::string& text) override {
        lines.emplace_back(senderUin, text);
        return m_takesLines;
    }
    void relayToChat(const std::string& senderUin, const std::string& line) override {
        relays.emplace_back(senderUin, line);
    }
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<std::pair<std::string, std::string>> relays;

  private:
    bool m_takesLines;
};

/// Checks what parseIncomingMessage read against the fixed layout of the SNAC.
void checkParse(std::span<const std::uint8_t> snac, const std::optional<velmora::IncomingMessage>& message) {
    using namespace velmora;
    // A message must be parsed exactly when the length byte and all of its name bytes are present.
    // For example, a 24-byte SNAC with 3 at offset 20 holds bytes 21 to 23 and parses, while a 4
    // there would need 25 bytes and must yield nothing.
    const bool senderFits = snac.size() > kSenderOffset && snac[kSenderOffset] <= kMaxSenderUinBytes &&
                            snac.size() >= kSenderOffset + 1 + snac[kSenderOffset];
    require(message.has_value() == senderFits, "a message is read exactly when its sender is there");
    if (!message) return;
    // In range, because a parsed message means senderFits held above.
    const auto sender = snac.subspan(kSenderOffset + 1, snac[kSenderOffset]);
    require(std::ranges::equal(message->senderUin, sender,
                               [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; }),
            "the sender is the screen name's bytes");
    require(message->channel == ((snac[kChannelOffset] << 8) | snac[kChannelOffset + 1]), "channel as sent");
    // Any single differing byte in the cookie window must leave the flag clear, and an exact match
    // must set it.
    require(message->hasRelayCookie ==
                std::ranges::equal(snac.subspan(kCookieOffset, kIcbmCookieSize), kRelayCookie),
            "the relay cookie is recognised exactly");
    require(message->texts.empty() || message->channel == kIcbmChannelPlainText, "texts only on channel 1");
    require(!message->typed || message->channel == kIcbmChannelTyped, "a typed message only on channel 4");
    std::size_t textBytes = 0;
    for (const std::string& text : message->texts)
        textBytes += text.size();
    // A loose bound: the texts come from the SNAC's bytes, so together they cannot be longer than
    // it.
    require(textBytes <= snac.size(), "texts never outgrow the SNAC");
    if (message->typed) {
        require(message->typed->text.size() <= snac.size(), "typed text never outgrows the SNAC");
        require(message->typed->text.find('\0') == std::string::npos, "typed text ends before its NUL");
    }
}

/// The texts the engine must see: those of channel 1, or a plain typed message's.
std::vector<std::string> textsForEngine(const velmora::IncomingMessage& message) {
    // Channel 1 passes every parsed text, and a typed message passes only when its type is Plain.
    // Any other case gives the engine nothing.
    if (message.channel == velmora::kIcbmChannelPlainText) return message.texts;
    if (message.typed && message.typed->type == static_cast<std::uint8_t>(velmora::TypedMessageType::Plain))
        return {message.typed->text};
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const std::span<const std::uint8_t> snac(data, size);
    const auto message = parseIncomingMessage(snac);
    checkParse(snac, message);

    // With four or fewer request-id bytes all knobs stay off. A byte of 0x05 turns on
    // showBannedMessages and showIncomingCommands.
    const std::uint8_t knobs = size > kRequestIdOffset ? data[kRequestIdOffset] : 0;
    // Offset 5 is the low byte of the big-endian flags, so bit 0 of the SNAC flags chooses whether
    // the engine takes or declines lines.
    const bool engineTakesLines = size > kFlagsOffset + 1 && (data[kFlagsOffset + 1] & 1) != 0;
    Settings initial;
    initial.showBannedMessages = (knobs & 0x01) != 0;
    initial.authorizeOnRequest = (knobs & 0x02) != 0;
    initial.showIncomingCommands = (knobs & 0x04) != 0;
    initial.saveCommandHistory = (knobs & 0x08) != 0;
    initial.showTimestamps = (knobs & 0x10) != 0;
    SettingsStore settings(initial);

    // UIN 111 is banned and 222 is in the chat, so a fuzzed sender that hits either number reaches
    // the banned or member path.
    ContactList contacts(fuzz::absentFile("AccList.ini"), std::chrono::milliseconds(1));
    static_cast<void>(contacts.add("111", "Banned"));
    static_cast<void>(contacts.setBannedByUin("111", true));
    static_cast<void>(contacts.add("222", "Member"));
    static_cast<void>(contacts.setInChatByUin("222", true));

    // Starting from true lets the check after handle() catch a path that leaves relaying switched
    // off.
    RelayState relay;
    relay.relayEnabled = true;
    test::StillSessionWindow window;
    const SessionState online(window, SessionStage::Online);
    test::FakeConsole console;
    test::ManualClock clock(1000);
    test::FakePacketSink sink;
    PacketBuilder builder(sink, std::chrono::milliseconds(1));
    MessageSender sender(builder, online, contacts, nullptr);
    RecordingEngine engine(engineTakesLines);
    std::vector<std::string> listed;
    // The callback records every UIN the handler asks to list, so the end of the run can check
    // that only the sender is listed.
    IncomingMessageHandler handler(relay, settings, contacts, console, clock, engine, sender,
                                   [&listed](const std::string& uin) { listed.push_back(uin); });
    handler.handle(snac);

    require(relay.relayEnabled.load(), "relaying is enabled again after every message");
    // A banned sender's message is dropped entirely unless showBannedMessages is on.
    const bool hidden = message && !initial.showBannedMessages && contacts.isBanned(message->senderUin);
    if (!message || hidden) {
        require(console.lines().empty() && console.historyOnly().empty(), "a dropped message leaves no line");
        require(engine.lines.empty() && sink.entries().empty() && listed.empty(),
                "a dropped message acts on nothing");
        return 0;
    }
    // A message that carries the relay cookie must reach the engine with no texts at all.
    const std::vector<std::string> expected =
        message->hasRelayCookie ? std::vector<std::string>{} : textsForEngine(*message);
    require(engine.lines.size() == expected.size(), "the engine sees every text once");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        require(engine.lines[i].first == message->senderUin, "the engine sees the parsed sender");
        require(engine.lines[i].second == expected[i], "the engine sees the parsed text");
    }
    // The engine either takes every line or declines every line, so the relay count is all or
    // nothing.
    require(engine.relays.size() == (engineTakesLines ? 0 : expected.size()),
            "only declined lines are relayed");
    // Relays are matched to the expected texts by index, which assumes declined lines are relayed
    // in the order they were handed over.
    for (std::size_t i = 0; i < engine.relays.size(); ++i)
        require(engine.relays[i].second.ends_with(expected[i]), "a relayed line ends with its text");
    // With authorizeOnRequest off, any frame reaching the sink fails the run.
    for (const auto& entry : sink.entries()) {
        require(initial.authorizeOnRequest, "only a grant on request sends anything");
        const auto& frame = entry.bytes;
        require(frame.size() >= kFlapHeaderSize && frame.size() <= kPacketCapacity, "a frame fits a packet");
        require(frame[0] == kFlapStartByte, "a frame starts with the start byte");
        // Bytes 4 and 5 hold the big-endian payload length, which must equal the frame size minus
        // the header.
        require(((std::size_t{frame[4]} << 8) | frame[5]) == frame.size() - kFlapHeaderSize,
                "the header's length is the payload's");
    }
    for (const std::string& uin : listed)
        require(uin == message->senderUin, "only the sender is listed");
    fuzz::requireValidContacts(contacts.snapshot());
    return 0;
}
