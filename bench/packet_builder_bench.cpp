// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/packet_builder.h"
#include "oscar/wire/request_ids.h"
#include "oscar/wire/snac_ids.h"
#include "oscar/wire/tlv.h"
#include "rate/packet_sink.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {
namespace {

/// Takes packets and keeps nothing, so the figures are the builder's own cost.
class NullSink : public PacketSink {
  public:
    // Both overrides only touch the bytes. The connection, recipient and request id are ignored.
    void enqueuePacket(std::span<const std::uint8_t> bytes, Connection*) override { touch(bytes); }
    void enqueueMessagePacket(std::span<const std::uint8_t> bytes, Connection*, std::string_view,
                              std::uint32_t) override {
        touch(bytes);
    }

  private:
    // The compiler could otherwise treat the unread packet as dead and skip building it.
    // DoNotOptimize on the pointer plus ClobberMemory keep every byte write in the timing.
    static void touch(std::span<const std::uint8_t> bytes) {
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
};

// A chat line as the relay sends it: 8-byte cookie, channel 1, recipient, TLV 2 with a 100-byte text.
void BM_BuildInstantMessage(benchmark::State& state) {
    NullSink sink;
    PacketBuilder builder(sink);
    MessageRequestIdCounter requestIds;
    const std::string recipient = "123456789";
    const std::string text(100, 'x');
    const auto textLength = static_cast<std::uint16_t>(text.size());
    for (auto _ : state) {
        auto packet = builder.beginPacket(FlapChannel::SnacData);
        // A request id is taken each iteration, so the counter's cost is part of the figure.
        const std::uint32_t requestId = requestIds.take();
        packet.putSnacHeader(kSnac_04_06_SendMessage, requestId);
        // The two 32-bit writes make up the 8-byte cookie. It is fixed, so only the request id
        // changes between iterations.
        packet.putU32(0x4014D2E0);
        packet.putU32(0xEA097EEB);
        packet.putU16(1);
        packet.putU8(static_cast<std::uint8_t>(recipient.size()));
        packet.putBytes(recipient);
        packet.putU16(2);
        // The TLV 2 length counts 13 bytes of inner headers plus the text. The headers are
        // 2+2+1+2+2+2+2 bytes from the puts that follow, so a 100-byte text gives 113.
        packet.putU16(static_cast<std::uint16_t>(textLength + 13));
        packet.putU16(0x0501);
        packet.putU16(1);
        packet.putU8(1);
        packet.putU16(0x0101);
        // The inner block length covers the two zero u16 fields plus the text: 104 for 100 bytes.
        packet.putU16(static_cast<std::uint16_t>(textLength + 4));
        packet.putU16(0);
        packet.putU16(0);
        packet.putBytes(text);
        benchmark::DoNotOptimize(packet.sendMessagePacket(nullptr, recipient, requestId));
    }
    // One item is one finished message, so items per second equals messages built per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildInstantMessage);

// A login reply: UIN, BOS address, 256-byte cookie, URL; walked whole, then the cookie looked up.
void BM_ParseTlvRun(benchmark::State& state) {
    std::vector<std::uint8_t> reply;
    // Each TLV header is big-endian: type, then length, two bytes each, followed by length bytes
    // of fill.
    auto addTlv = [&](std::uint16_t type, std::size_t length, std::uint8_t fill) {
        reply.push_back(static_cast<std::uint8_t>(type >> 8));
        reply.push_back(static_cast<std::uint8_t>(type));
        reply.push_back(static_cast<std::uint8_t>(length >> 8));
        reply.push_back(static_cast<std::uint8_t>(length));
        reply.insert(reply.end(), length, fill);
    };
    // The reply comes to four 4-byte headers plus 9+17+256+40 value bytes, 338 bytes in all.
    addTlv(0x0001, 9, '1');
    addTlv(0x0005, 17, '2');
    addTlv(0x0006, 256, 0xC0);
    addTlv(0x0004, 40, 'u');
    for (auto _ : state) {
        TlvRun run{ByteReader(reply)};
        std::size_t valueBytes = 0;
        // Walking every TLV adds up 322 value bytes. The cookie lookup comes after the walk, on
        // the same run object.
        while (const auto tlv = run.next())
            valueBytes += tlv->value.size();
        const auto cookie = run.find(0x0006);
        benchmark::DoNotOptimize(valueBytes);
        benchmark::DoNotOptimize(cookie);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseTlvRun);

} // namespace
} // namespace velmora
