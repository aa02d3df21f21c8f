// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings.h"
#include "contacts/contact_list.h"
#include "oscar/messages/incoming_snac.h"
#include "oscar/packet_builder.h"
#include "oscar/received_frame.h"
#include "oscar/received_frame_queue.h"
#include "oscar/session/oscar_session.h"
#include "oscar/session_ports.h"
#include "oscar/wire/flap.h"
#include "oscar/wire/snac.h"
#include "oscar/wire/snac_ids.h"
#include "rate/pacing.h"
#include "rate/rate_limiter.h"
#include "rate/send_queue.h"
#include "rate/sender.h"
#include "support/fake_connection.h"
#include "support/fake_console.h"
#include "support/fake_timer.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "virtual_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

/// The main window as the session sees it: records what it is told.
class FakeWindow : public SessionWindowPort {
  public:
    struct Refusal {
        std::string text;
        std::string caption;
    };

    void setButtonCaption(const std::string& caption) override {
        std::lock_guard lock(m_mutex);
        m_caption = caption;
    }
    std::string buttonCaption() const {
        std::lock_guard lock(m_mutex);
        return m_caption;
    }
    void setWindowTitle(const std::string& title) override {
        std::lock_guard lock(m_mutex);
        m_title = title;
    }
    void refuseConnect(const std::string& text, const std::string& caption) override {
        std::lock_guard lock(m_mutex);
        m_refusals.push_back({text, caption});
    }

    std::string title() const {
        std::lock_guard lock(m_mutex);
        return m_title;
    }
    std::vector<Refusal> refusals() const {
        std::lock_guard lock(m_mutex);
        return m_refusals;
    }

  private:
    mutable std::mutex m_mutex;
    std::string m_caption = "ICQ";
    std::string m_title;
    std::vector<Refusal> m_refusals;
};

/// The own-account window's three fields.
class FakeOwnAccount : public OwnAccountPort {
  public:
    std::string uin() const override {
        std::lock_guard lock(m_mutex);
        return m_uin;
    }
    std::string password() const override {
        std::lock_guard lock(m_mutex);
        return m_password;
    }
    std::string nick() const override {
        std::lock_guard lock(m_mutex);
        return m_nick;
    }
    void setNick(const std::string& nick) override {
        std::lock_guard lock(m_mutex);
        m_nick = nick;
    }
    void set(std::string uin, std::string password, std::string nick) {
        std::lock_guard lock(m_mutex);
        m_uin = std::move(uin);
        m_password = std::move(password);
        m_nick = std::move(nick);
    }

  private:
    mutable std::mutex m_mutex;
    std::string m_uin;
    std::string m_password;
    std::string m_nick;
};

/// A chat engine that takes every line (nothing is relayed) and records what reaches it.
class FakeChatEngine : public ChatEnginePort {
  public:
    bool handleIncomingMessage(const std::string& senderUin, const std::string& text) override {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(senderUin, text);
        return true;
    }
    void relayToChat(const std::string&, const std::string&) override {}

    std::vector<std::pair<std::string, std::string>> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

  private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, std::string>> m_lines;
};

/// A FakeConnection that also counts and records the connect attempts.
class CountingConnection : public FakeConnection {
  public:
    struct Target {
        std::string host;
        std::uint16_t port;
    };
    void connectTo(const std::string& host, std::uint16_t port) override {
        FakeConnection::connectTo(host, port);
        std::lock_guard lock(m_mutex);
        m_targets.push_back({host, port});
    }
    std::vector<Target> targets() const {
        std::lock_guard lock(m_mutex);
        return m_targets;
    }

  private:
    mutable std::mutex m_mutex;
    std::vector<Target> m_targets;
};

inline constexpr std::string_view kLoginHost = "login.test";
inline constexpr std::uint16_t kLoginPort = 5190;
inline constexpr std::string_view kOwnUin = "123456";
inline constexpr std::string_view kOwnPassword = "secret";
inline constexpr std::string_view kOwnNick = "Bot";

/// A session over fakes with the real rate limiter, queue, builder, frame queue and sender.
/// Timer1 and Timer2 never tick by themselves: the tests run the dispatcher and the sender on
/// their own thread. Timer3, Timer4 and Timer5 run on virtual time (`advance`).
struct SessionRig {
    SessionRig() { account.set(std::string(kOwnUin), std::string(kOwnPassword), std::string(kOwnNick)); }

    /// Lets `ms` of virtual time pass, with the ticks of Timer3, Timer4 and Timer5 in it.
    void advance(std::uint32_t ms) {
        advanceTime(clock, {&startupTimer, &keepAliveTimer, &timeoutTimer}, ms);
    }
    std::size_t membersInChat() const {
        std::size_t count = 0;
        for (const Contact& c : contacts.snapshot())
            count += c.flags.inChat ? 1 : 0;
        return count;
    }
    std::vector<std::string> consoleTexts() const { return console.texts(); }
    bool consoleHas(const std::string& text) const {
        for (const std::string& line : console.texts())
            if (line == text) return true;
        return false;
    }

    ManualClock clock{1000};
    FakeConsole console;
    FakeWindow window;
    FakeOwnAccount account;
    FakeChatEngine engine;
    CountingConnection connection;
    TempDir dir;
    ContactList contacts{dir.file("AccList.ini"), std::chrono::milliseconds(50)};
    SettingsStore settings;
    RateLimiter limiter{clock, settings};
    SendQueue queue{limiter, clock,
                    [this](std::string_view uin) { return contacts.isInChat(std::string(uin)); }};
    FakeTimer dispatcherTimer;
    FakeTimer senderTimer;
    VirtualTimer startupTimer{clock};
    VirtualTimer keepAliveTimer{clock};
    VirtualTimer timeoutTimer{clock};
    Pacing pacing{limiter, settings, console, senderTimer, [this] { return membersInChat(); }};
    PacketBuilder builder{queue, std::chrono::milliseconds(50)};
    ReceivedFrameQueue frames{std::chrono::milliseconds(50)};
    Sender sender{queue, limiter, pacing, clock, senderTimer};
    OscarSession session{
        SessionPorts{connection, console, window, account, engine, clock},
        SessionServices{contacts, settings, limiter, queue, pacing, builder, frames},
        SessionTimers{dispatcherTimer, senderTimer, startupTimer, keepAliveTimer, timeoutTimer},
        LoginServer{std::string(kLoginHost), kLoginPort}};
};

/// The server hello: FLAP version 1.
inline Bytes helloPayload() { return {0, 0, 0, 1}; }

/// A 256-byte login cookie with a recognisable pattern.
inline Bytes testCookie() {
    Bytes cookie(256);
    for (std::size_t i = 0; i < cookie.size(); ++i)
        cookie[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return cookie;
}

/// A successful login reply for the rig's account, pointing at a BOS server.
inline Bytes loginReplyPayload(std::string_view bosAddress = "127.0.0.1:5191") {
    return ByteWriter{}
        .tlv(0x0001, asBytes(kOwnUin))
        .tlv(0x0005, asBytes(bosAddress))
        .tlv(0x0006, testCookie())
        .bytes;
}

/// 01,03 data: the families a classic BOS server lists.
inline Bytes serverFamiliesData() {
    ByteWriter w;
    for (const std::uint16_t family : {0x0001, 0x0002, 0x0003, 0x0004, 0x0013, 0x0015})
        w.u16(family);
    return w.bytes;
}

/// One class record of 01,07 and 01,0A: a generous class whose level is at its maximum.
inline ByteWriter& rateClassRecord(ByteWriter& w, std::uint16_t classId, std::uint32_t current = 6000) {
    // id, window, clear, alert, limit, disconnect, current, max, last time, state
    return w.u16(classId).u32(20).u32(3000).u32(2500).u32(2000).u32(1000).u32(current).u32(6000).u32(0).u8(0);
}

/// 01,07 data listing `classIds`, each with one group mapping 04,06 to the first class.
inline Bytes rateInfoData(std::initializer_list<std::uint16_t> classIds) {
    ByteWriter w;
    w.u16(static_cast<std::uint16_t>(classIds.size()));
    for (const std::uint16_t id : classIds)
        rateClassRecord(w, id);
    if (classIds.size() > 0) w.u16(*classIds.begin()).u16(1).u16(0x0004).u16(0x0006);
    return w.bytes;
}

/// 13,06 data: list version, item count 0, last change time.
inline Bytes emptyServerListData() { return ByteWriter{}.u8(0).u16(0).u32(0).bytes; }

/// The server end of the connection, driven by the test: it injects frames through the
/// socket's read event and the dispatcher, and expects the client's frames one by one in
/// the order the sender wrote them.
class ScriptedPeer {
  public:
    explicit ScriptedPeer(SessionRig& rig) : m_rig(rig) {}

    /// The server accepts the connection the session asked for.
    void accept() { m_rig.session.onConnected(); }

    /// One frame from the server, read and dispatched as a read event and a dispatcher tick would.
    void inject(std::uint8_t channel, const Bytes& payload) {
        Bytes frame{kFlapStartByte,
                    channel,
                    0,
                    0,
                    static_cast<std::uint8_t>(payload.size() >> 8),
                    static_cast<std::uint8_t>(payload.size())};
        frame.insert(frame.end(), payload.begin(), payload.end());
        m_rig.connection.queueIncoming(frame);
        m_rig.session.onReadable();
        m_rig.session.dispatchQueuedFrames();
    }
    void injectSnac(SnacId id, const Bytes& data, std::uint32_t requestId = 0) {
        ByteWriter w;
        w.u16(id.family).u16(id.subtype).u16(0).u32(requestId).raw(data);
        inject(static_cast<std::uint8_t>(FlapChannel::SnacData), w.bytes);
    }

    /// The client's next frame, after the sender has written whatever is queued.
    std::optional<ReceivedFrame> next() {
        drainSender();
        const Bytes written = m_rig.connection.written();
        FlapHeader header;
        const auto rest = std::span(written).subspan(m_consumed);
        if (parseFlapHeader(rest, header) != FlapHeaderStatus::Ok) return std::nullopt;
        if (rest.size() < kFlapHeaderSize + header.payloadLength) return std::nullopt;
        ReceivedFrame frame;
        frame.channel = static_cast<std::uint8_t>(header.channel);
        frame.sequence = header.sequence;
        frame.payload.assign(rest.begin() + kFlapHeaderSize,
                             rest.begin() + kFlapHeaderSize + header.payloadLength);
        m_consumed += kFlapHeaderSize + header.payloadLength;
        return frame;
    }

    /// The client's next frame must be a channel-`channel` frame; its payload, or empty.
    Bytes expectFrame(FlapChannel channel) {
        const auto frame = next();
        if (!frame) {
            ADD_FAILURE() << "expected a channel-" << int(channel) << " frame; the client sent nothing";
            return {};
        }
        EXPECT_EQ(frame->channel, static_cast<std::uint8_t>(channel));
        return frame->payload;
    }
    /// The client's next frame must be the SNAC `id`; its data after the header, or empty.
    Bytes expectSnac(SnacId id, std::uint32_t requestId = 0) {
        const auto frame = next();
        if (!frame) {
            ADD_FAILURE() << "expected SNAC " << std::hex << id.family << "," << id.subtype
                          << "; the client sent nothing";
            return {};
        }
        ByteReader reader(frame->payload);
        const auto header = parseSnacHeader(reader);
        if (frame->channel != static_cast<std::uint8_t>(FlapChannel::SnacData) || !header ||
            header->id != id) {
            ADD_FAILURE() << "expected SNAC " << std::hex << id.family << "," << id.subtype
                          << "; got channel " << int(frame->channel) << " SNAC "
                          << (header ? header->id.family : 0xFFFF) << ","
                          << (header ? header->id.subtype : 0xFFFF);
            return {};
        }
        EXPECT_EQ(header->requestId, requestId);
        return Bytes(frame->payload.begin() + kSnacHeaderSize, frame->payload.end());
    }
    void expectNothing() {
        if (const auto frame = next())
            ADD_FAILURE() << "unexpected channel-" << int(frame->channel) << " frame";
    }

    /// Runs the whole login of the rig's account through to the client-ready packet and
    /// consumes every frame the client sent on the way.
    void signOn() {
        m_rig.session.startSession();
        accept();
        inject(1, helloPayload());
        inject(4, loginReplyPayload());
        accept();
        inject(1, helloPayload());
        injectSnac(kSnac_01_03_ServerFamilies, serverFamiliesData());
        injectSnac(kSnac_01_07_RateInfo, rateInfoData({1, 2, 3, 4, 5}));
        injectSnac(kSnac_13_06_ServerList, emptyServerListData());
        while (next()) {
        }
    }

  private:
    void drainSender() {
        // Every pass sends at least one packet while anything is admitted; a pass that sends
        // nothing leaves the rest for later.
        for (int pass = 0; pass < 100 && m_rig.queue.queuedCount() > 0; ++pass)
            m_rig.sender.runPass();
    }

    SessionRig& m_rig;
    std::size_t m_consumed = 0;
};

} // namespace velmora::test
