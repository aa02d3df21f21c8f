// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/frame_assembler.h"

#include "oscar/wire/flap.h"

#include <algorithm>

namespace velmora {

// Cuts whole FLAP frames out of a growing byte buffer. append drops the bytes already handed out
// and adds new ones; next reads a header at the consumed mark and copies out one frame once its
// payload is complete; discard skips bytes after a bad start byte; clear empties the buffer and
// the mark.
void FrameAssembler::append(std::span<const std::uint8_t> bytes) {
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_consumed));
    m_consumed = 0;
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

// On NeedMore or BadStartByte the mark stays put, so the same call gives the same status until
// append or discard.
AssemblyStatus FrameAssembler::next(ReceivedFrame& frame) {
    const std::span<const std::uint8_t> pending = std::span(m_bytes).subspan(m_consumed);
    FlapHeader header;
    switch (parseFlapHeader(pending, header)) {
    case FlapHeaderStatus::NeedMore:
        return AssemblyStatus::NeedMore;
    case FlapHeaderStatus::BadStartByte:
        return AssemblyStatus::BadStartByte;
    case FlapHeaderStatus::Ok:
        break;
    }
    // The payload must have arrived whole; a part of it waits for the next append.
    const std::size_t frameSize = kFlapHeaderSize + header.payloadLength;
    if (pending.size() < frameSize) return AssemblyStatus::NeedMore;
    const auto payload = pending.subspan(kFlapHeaderSize, header.payloadLength);
    frame.channel = static_cast<std::uint8_t>(header.channel);
    frame.sequence = header.sequence;
    frame.payload.assign(payload.begin(), payload.end());
    m_consumed += frameSize;
    return AssemblyStatus::Frame;
}

// Skipped bytes are only counted here; the next append erases them.
std::size_t FrameAssembler::discard(std::size_t maxBytes) {
    const std::size_t dropped = std::min(maxBytes, buffered());
    m_consumed += dropped;
    return dropped;
}

void FrameAssembler::clear() {
    m_bytes.clear();
    m_consumed = 0;
}

} // namespace velmora
