// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/chat_bench/local_chat.h"
#include "tools/scripted_user/scripted_user.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// Scripted chat members in this process, on its Qt event loop: they sign on, join the bot's
/// chat and time how long a line takes to reach the others.
class ChatMembers {
  public:
    /// Members message `botUin`.
    explicit ChatMembers(std::string botUin);
    ~ChatMembers();
    ChatMembers(const ChatMembers&) = delete;
    ChatMembers& operator=(const ChatMembers&) = delete;

    /// Signs every account on at 127.0.0.1:`port`; returns what went wrong, or nothing.
    [[nodiscard]] std::optional<std::string> signOn(const std::vector<LocalAccount>& accounts,
                                                    std::uint16_t port);
    /// Every member sends "/in <nick>" and waits for the bot's answer; returns what went wrong, or nothing.
    [[nodiscard]] std::optional<std::string> join(std::chrono::milliseconds timeout);
    /// Member `sender` sends `text` (ASCII, unique per call); the time until the last other member
    /// has received the relayed line, or nothing when `timeout` passes first.
    [[nodiscard]] std::optional<std::chrono::microseconds>
    relayLine(std::size_t sender, const std::string& text, std::chrono::milliseconds timeout);

    /// A line on its way: who sent it, and how many messages each member had before.
    struct SentLine {
        std::size_t sender = 0;
        std::string suffix; ///< what the relayed line ends with
        std::vector<std::size_t> earlier;
        std::chrono::steady_clock::time_point sentAt;
    };
    /// What became of a sent line by the end of a wait.
    struct Delivery {
        std::size_t receivers = 0;            ///< other members that have it
        std::chrono::microseconds latency{0}; ///< until the last of them had it
    };
    /// Member `sender` sends `text` (ASCII, unique per call); nothing when it could not be sent.
    [[nodiscard]] std::optional<SentLine> send(std::size_t sender, const std::string& text);
    /// Waits until every other member has `line` or `timeout` passes.
    [[nodiscard]] Delivery awaitDelivery(const SentLine& line, std::chrono::milliseconds timeout);
    [[nodiscard]] std::size_t size() const { return m_members.size(); }
    void signOff();

  private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Arrival {
        std::string text;
        TimePoint at;
    };
    struct Member {
        std::unique_ptr<ScriptedUser> user;
        std::string nick;
        std::vector<Arrival> fromBot; ///< plain-text messages from the bot, in order of arrival
    };

    /// When `member` received a message from the bot ending in `suffix` after its `from`-th one.
    [[nodiscard]] static std::optional<TimePoint> arrivalOf(const Member& member, const std::string& suffix,
                                                            std::size_t from);

    std::string m_botUin;
    std::vector<std::unique_ptr<Member>> m_members; ///< stable addresses for the message handlers
};

} // namespace velmora
