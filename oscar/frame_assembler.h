// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/received_frame.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

/// Outcome of asking the assembler for the next frame.
enum class AssemblyStatus {
    NeedMore,     ///< the bytes so far end inside a header or payload; nothing is wrong yet
    Frame,        ///< a complete frame was cut off the front
    BadStartByte, ///< the next byte is not 0x2A: the stream is out of step
};

/// Cuts a received byte stream into FLAP frames. Bytes are kept across reads until their
/// frame is complete, however many reads it takes and however long they are apart. It holds
/// at most one unfinished frame (a header's length caps a payload at 65535 bytes) plus the
/// bytes appended since.
class FrameAssembler {
  public:
    /// Adds bytes received after everything appended so far.
    void append(std::span<const std::uint8_t> bytes);
    /// Cuts the next frame into `frame` (only on Frame). On BadStartByte nothing is consumed:
    /// the caller decides how much to `discard`.
    [[nodiscard]] AssemblyStatus next(ReceivedFrame& frame);
    /// Drops up to `maxBytes` from the front; returns how many were dropped.
    std::size_t discard(std::size_t maxBytes);
    /// Forgets everything, for a new connection.
    void clear();
    /// Bytes held that are not yet part of a cut frame.
    [[nodiscard]] std::size_t buffered() const { return m_bytes.size() - m_consumed; }

  private:
    std::vector<std::uint8_t> m_bytes;
    /// Bytes at the front already cut or discarded; dropped on the next append, so cutting
    /// many small frames out of one read does not move the rest each time.
    std::size_t m_consumed = 0;
};

} // namespace velmora
