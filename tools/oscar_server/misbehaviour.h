// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

/// Deliberate faults for testing how a client copes with a broken server.
enum class Misbehaviour {
    None,
    BadStartByte,      ///< sends a frame whose first byte is not 0x2A, then goes on as usual
    TruncatedFrame,    ///< sends the first part of a frame, then closes
    BytePauses,        ///< sends every byte on its own with a pause after it, from the first byte on
    HugeLength,        ///< announces a payload of 65535 bytes, sends a few, then writes nothing more
    Flood,             ///< sends a flood of empty keep-alive frames (channel 5), then goes on as usual
    NoKeepAliveAnswer, ///< never answers the keep-alive probe 02,02 (BOS only)
    Silent,            ///< accepts the connection and never sends a byte
    MessageFlood,      ///< sends a flood of numbered text messages from `floodSender` (BOS only)
    Reset,             ///< resets the connection (TCP RST) instead of closing it (BOS only)
};

/// Which connection misbehaves. On the login connection the fault takes the place of the hello
/// (a flood comes before it). On the BOS connection it comes when the client reports ready
/// (01,02), so that a signed-on session sees it; Silent and BytePauses act from the connect on.
enum class MisbehaviourStage { Login, Bos };

struct MisbehaviourPlan {
    Misbehaviour mode = Misbehaviour::None;
    MisbehaviourStage stage = MisbehaviourStage::Login;
    std::chrono::milliseconds bytePause{50};
    std::size_t floodFrames = 100'000;
    /// The UIN a message flood comes from.
    std::string floodSender = "10003";

    /// True when `mode` is the plan's fault on a connection of `stage`.
    [[nodiscard]] bool applies(Misbehaviour fault, MisbehaviourStage where) const {
        return mode == fault && stage == where;
    }
};

/// "bad-start-byte", "truncated-frame", "byte-pauses", "huge-length", "flood", "no-keepalive",
/// "silent", "message-flood", "reset" or "none"; nothing for any other name.
[[nodiscard]] std::optional<Misbehaviour> parseMisbehaviour(std::string_view name);
/// "login" or "bos"; nothing for any other name.
[[nodiscard]] std::optional<MisbehaviourStage> parseMisbehaviourStage(std::string_view name);
[[nodiscard]] std::string_view misbehaviourName(Misbehaviour mode);

} // namespace velmora
