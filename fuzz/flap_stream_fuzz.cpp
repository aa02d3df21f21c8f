// SPDX-License-Identifier: GPL-3.0-or-later
// FrameAssembler over a received byte stream cut into reads of any size. The first input
// byte chooses how the rest is cut into reads and how much a resynchronisation drops; the
// rest is the stream. Every frame cut must re-serialise to exactly the stream bytes it was
// cut from, in order; a bad start byte must really sit at the front; "need more" must
// really lack bytes; nothing is ever held that was not appended.
#include "oscar/frame_assembler.h"
#include "oscar/wire/flap.h"

#include "fuzz_support.h"

#include <algorithm>
#include <span>

namespace {

using velmora::fuzz::require;

/// A small generator of read and discard sizes, fixed by the first input byte.
class CutPlan {
  public:
    explicit CutPlan(std::uint8_t key) : m_state(0x9E3779B9U ^ key), m_maxRead(std::size_t{key} + 1) {}

    /// Key 0 reads byte by byte, key 255 takes up to 256 bytes per read.
    std::size_t nextRead() { return 1 + next() % m_maxRead; }
    /// A resynchronisation drops 1 to 16 bytes at a time.
    std::size_t nextDiscard() { return 1 + next() % 16; }

  private:
    std::uint32_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    std::uint32_t m_state;
    std::size_t m_maxRead;
};

/// Checks one frame against the stream bytes at `offset`; returns the bytes it spans.
std::size_t checkFrame(const velmora::ReceivedFrame& frame, std::span<const std::uint8_t> stream,
                       std::size_t offset) {
    const std::size_t size = velmora::kFlapHeaderSize + frame.payload.size();
    require(frame.payload.size() <= 0xFFFF, "payload fits a 16-bit length");
    require(offset + size <= stream.size(), "a frame never reaches past the bytes appended");
    const auto wire = stream.subspan(offset, size);
    const std::uint8_t header[] = {velmora::kFlapStartByte,
                                   frame.channel,
                                   static_cast<std::uint8_t>(frame.sequence >> 8),
                                   static_cast<std::uint8_t>(frame.sequence),
                                   static_cast<std::uint8_t>(frame.payload.size() >> 8),
                                   static_cast<std::uint8_t>(frame.payload.size())};
    require(std::equal(std::begin(header), std::end(header), wire.begin()), "header re-serialises");
    require(std::equal(frame.payload.begin(), frame.payload.end(), wire.begin() + velmora::kFlapHeaderSize),
            "payload is the stream's bytes");
    return size;
}

/// "Need more" is honest: the held bytes end inside a header or a payload.
void checkNeedMore(std::span<const std::uint8_t> held) {
    if (held.size() < velmora::kFlapHeaderSize) return;
    const std::size_t length = (std::size_t{held[4]} << 8) | held[5];
    require(held.size() < velmora::kFlapHeaderSize + length, "need more only when the frame is incomplete");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    if (size == 0) return 0;
    CutPlan plan(data[0]);
    const std::span<const std::uint8_t> stream(data + 1, size - 1);

    FrameAssembler assembler;
    std::size_t appended = 0;
    std::size_t offset = 0; // stream bytes cut into frames or discarded so far
    ReceivedFrame frame;
    while (appended < stream.size()) {
        const std::size_t read = std::min(plan.nextRead(), stream.size() - appended);
        assembler.append(stream.subspan(appended, read));
        appended += read;
        // Each pass cuts a frame or drops at least one byte, so this ends.
        for (bool more = true; more;) {
            require(assembler.buffered() == appended - offset, "holds exactly what was not consumed");
            const auto held = stream.subspan(offset, appended - offset);
            switch (assembler.next(frame)) {
            case AssemblyStatus::Frame:
                offset += checkFrame(frame, stream, offset);
                break;
            case AssemblyStatus::NeedMore:
                require(held.empty() || held[0] == kFlapStartByte, "need more only in step");
                checkNeedMore(held);
                more = false;
                break;
            case AssemblyStatus::BadStartByte:
                require(!held.empty() && held[0] != kFlapStartByte, "a bad start byte is at the front");
                offset += assembler.discard(plan.nextDiscard());
                break;
            }
        }
    }
    return 0;
}
