// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/oscar_server/fault_injection.h"

#include "oscar/wire/icbm_format.h"
#include "tools/link/flap_link.h"
#include "tools/link/payload_writer.h"
#include "tools/oscar_server/icbm_relay.h"

#include <algorithm>

namespace velmora {
namespace {

constexpr std::uint8_t kWrongStartByte = 0x2B;
/// Payload bytes sent behind an announced length of 65535 before the stall.
constexpr std::size_t kHugeFrameBytesSent = 4;

} // namespace

AfterFault injectFault(FlapLink& link, Misbehaviour mode, FlapChannel channel,
                       std::span<const std::uint8_t> payload, std::size_t floodFrames) {
    std::vector<std::uint8_t> frame = encodeFlapFrame(channel, 0, payload);
    switch (mode) {
    case Misbehaviour::BadStartByte:
        frame[0] = kWrongStartByte;
        link.sendRaw(frame);
        return AfterFault::Continue;
    case Misbehaviour::TruncatedFrame:
        // Header complete, payload cut: the peer has to notice the missing rest.
        frame.resize(kFlapHeaderSize + payload.size() / 2);
        link.sendRaw(frame);
        link.closeAfterWrites();
        return AfterFault::Closed;
    case Misbehaviour::HugeLength: {
        PayloadWriter huge;
        huge.putU8(kFlapStartByte);
        huge.putU8(static_cast<std::uint8_t>(channel));
        huge.putU16(0);
        huge.putU16(static_cast<std::uint16_t>(kMaxFlapPayload));
        huge.putBytes(payload.first(std::min(payload.size(), kHugeFrameBytesSent)));
        link.sendRaw(huge.data());
        link.stall();
        return AfterFault::Stalled;
    }
    case Misbehaviour::Flood: {
        // Built once and written in one go: a flood must not hold the event loop for long.
        const std::vector<std::uint8_t> keepAlive = encodeFlapFrame(FlapChannel::KeepAlive, 0, {});
        std::vector<std::uint8_t> flood;
        flood.reserve(keepAlive.size() * floodFrames);
        for (std::size_t i = 0; i < floodFrames; ++i)
            flood.insert(flood.end(), keepAlive.begin(), keepAlive.end());
        link.sendRaw(flood);
        break;
    }
    default:
        break;
    }
    (void)link.sendFrame(channel, payload);
    return AfterFault::Continue;
}

std::string floodMessageText(std::size_t number) { return "flood " + std::to_string(number); }

void injectMessageFlood(FlapLink& link, std::string_view sender, std::uint32_t signOnTime,
                        std::size_t count) {
    std::vector<std::uint8_t> flood;
    for (std::size_t number = 1; number <= count; ++number) {
        const std::string text = floodMessageText(number);
        PayloadWriter fragments;
        fragments.putU16(kFragmentCapabilities);
        fragments.putU16(1);
        fragments.putU8(1);
        fragments.putU16(kFragmentText);
        fragments.putU16(static_cast<std::uint16_t>(kTextFragmentHeaderSize + text.size()));
        fragments.putU16(0); // character set: bytes as they are
        fragments.putU16(0);
        fragments.putBytes(text);
        OutgoingIcbm message;
        message.channel = kIcbmChannelPlainText;
        message.messageTlvType = kIcbmTlvMessageData;
        message.message = fragments.data();
        const auto incoming = encodeIncomingIcbm(message, sender, signOnTime);
        if (!incoming) continue;
        const std::vector<std::uint8_t> frame = encodeFlapFrame(FlapChannel::SnacData, 0, *incoming);
        flood.insert(flood.end(), frame.begin(), frame.end());
    }
    // One write: the flood arrives as fast as the socket takes it.
    link.sendRaw(flood);
}

} // namespace velmora
