// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/chat_bench/chat_members.h"

#include "bench/chat_bench/event_wait.h"

#include <algorithm>

namespace velmora {
namespace {

// Each account gets ten seconds to sign on; only channel-1 messages from the bot are kept as plain
// text.
constexpr std::chrono::milliseconds kLoginTimeout{10'000};
constexpr std::uint16_t kPlainTextChannel = 1;

} // namespace

ChatMembers::ChatMembers(std::string botUin) : m_botUin(std::move(botUin)) {}

ChatMembers::~ChatMembers() { signOff(); }

// Signs each account on over loopback at the given port, naming the members Member1, Member2 and
// so on by count. The first failure stops the loop with a message; members signed on before it
// stay in the list until signOff or the destructor.
std::optional<std::string> ChatMembers::signOn(const std::vector<LocalAccount>& accounts,
                                               std::uint16_t port) {
    for (const LocalAccount& account : accounts) {
        auto member = std::make_unique<Member>();
        member->user = std::make_unique<ScriptedUser>(account.uin, account.password);
        member->nick = "Member" + std::to_string(m_members.size() + 1);
        Member* const self = member.get();
        // self stays valid after the unique_ptr moves into m_members, because the Member itself
        // stays where it was allocated. Only plain-text messages from the bot are kept, each with
        // the time it arrived.
        member->user->setMessageHandler([this, self](const ReceivedMessage& message) {
            if (message.sender == m_botUin && message.channel == kPlainTextChannel)
                self->fromBot.push_back({message.text, std::chrono::steady_clock::now()});
        });
        const LoginResult login = member->user->login("127.0.0.1", port, kLoginTimeout);
        if (login.status != LoginStatus::SignedOn) return account.uin + " could not sign on: " + login.detail;
        m_members.push_back(std::move(member));
    }
    return std::nullopt;
}

// Clears what each member has heard, so any later message from the bot counts as its greeting,
// then waits until every member holds at least one.
std::optional<std::string> ChatMembers::join(std::chrono::milliseconds timeout) {
    for (const auto& member : m_members) {
        member->fromBot.clear();
        if (!member->user->sendMessage(m_botUin, "/in " + member->nick))
            return member->nick + " could not send /in";
    }
    // The bot greets every member who joins.
    const bool greeted = runEventsUntil(
        [this] {
            return std::all_of(m_members.begin(), m_members.end(),
                               [](const auto& member) { return !member->fromBot.empty(); });
        },
        timeout);
    if (!greeted) return "not every member was greeted within " + std::to_string(timeout.count()) + " ms";
    return std::nullopt;
}

// Returns the time from sending until the last other member saw the line, or nothing when sending
// failed or not every member but the sender got it in time. With four members, three receivers are
// needed.
std::optional<std::chrono::microseconds> ChatMembers::relayLine(std::size_t sender, const std::string& text,
                                                                std::chrono::milliseconds timeout) {
    const auto line = send(sender, text);
    if (!line) return std::nullopt;
    const Delivery delivery = awaitDelivery(*line, timeout);
    if (delivery.receivers + 1 < m_members.size()) return std::nullopt;
    return delivery.latency;
}

// Records how many bot messages each member holds now, so only later ones are matched; the clock
// is read before sending. at() throws for a sender index past the list.
std::optional<ChatMembers::SentLine> ChatMembers::send(std::size_t sender, const std::string& text) {
    SentLine line;
    line.sender = sender;
    // A relayed line reads "[hh:mm:ss] Nick: text".
    line.suffix = ": " + text;
    for (const auto& member : m_members)
        line.earlier.push_back(member->fromBot.size());
    line.sentAt = std::chrono::steady_clock::now();
    if (!m_members.at(sender)->user->sendMessage(m_botUin, text)) return std::nullopt;
    return line;
}

// The predicate recounts receivers from scratch on each pass and moves last forward to the latest
// arrival. On a timeout the count is short and latency covers only those who got the line; if
// nobody did, it is zero.
ChatMembers::Delivery ChatMembers::awaitDelivery(const SentLine& line, std::chrono::milliseconds timeout) {
    Delivery delivery;
    TimePoint last = line.sentAt;
    static_cast<void>(runEventsUntil(
        [&] {
            delivery.receivers = 0;
            for (std::size_t i = 0; i < m_members.size(); ++i) {
                if (i == line.sender) continue;
                const auto at = arrivalOf(*m_members[i], line.suffix, line.earlier[i]);
                if (!at) continue;
                ++delivery.receivers;
                last = std::max(last, *at);
            }
            return delivery.receivers + 1 == m_members.size();
        },
        timeout));
    delivery.latency = std::chrono::duration_cast<std::chrono::microseconds>(last - line.sentAt);
    return delivery;
}

// Waits up to two seconds for every connection to close, then drops the members. A second call, as
// from the destructor, finds the list empty and returns at once, since none_of holds on an empty
// range.
void ChatMembers::signOff() {
    for (const auto& member : m_members)
        member->user->signOff();
    // Lets the sign-off frames leave before the sockets go.
    static_cast<void>(runEventsUntil(
        [this] {
            return std::none_of(m_members.begin(), m_members.end(),
                                [](const auto& member) { return member->user->isConnected(); });
        },
        std::chrono::milliseconds(2000)));
    m_members.clear();
}

// Returns the arrival time of the first message at or after index from whose text ends with
// suffix, or nothing if none does yet.
std::optional<ChatMembers::TimePoint> ChatMembers::arrivalOf(const Member& member, const std::string& suffix,
                                                             std::size_t from) {
    for (std::size_t i = from; i < member.fromBot.size(); ++i) {
        if (member.fromBot[i].text.ends_with(suffix)) return member.fromBot[i].at;
    }
    return std::nullopt;
}

} // namespace velmora
