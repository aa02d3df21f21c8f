// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/flap.h"
#include "tools/oscar_server/misbehaviour.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

class FlapLink;

/// What a connection does after a fault was injected.
enum class AfterFault {
    Continue, ///< the connection goes on as usual
    Closed,   ///< the connection is being closed
    Stalled,  ///< nothing more is written on the connection
};

/// Sends the frame-level fault `mode` (BadStartByte, TruncatedFrame, HugeLength or Flood) in
/// place of the frame (`channel`, `payload`) that would have gone next; a flood sends
/// `floodFrames` empty channel-5 frames and then the frame itself. Other modes send the frame
/// unchanged.
AfterFault injectFault(FlapLink& link, Misbehaviour mode, FlapChannel channel,
                       std::span<const std::uint8_t> payload, std::size_t floodFrames);

/// The text of the `number`th message of a message flood (from 1): "flood " and the number.
[[nodiscard]] std::string floodMessageText(std::size_t number);

/// Sends `count` plain-text messages (04,07) from `sender`, numbered from 1, in one write.
void injectMessageFlood(FlapLink& link, std::string_view sender, std::uint32_t signOnTime, std::size_t count);

} // namespace velmora
