// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/binary_lock.h"
#include "rate/packet_sink.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class Clock;
class RateLimiter;

/// One packet waiting to be sent, with its own copy of the bytes.
struct QueuedPacket {
    std::vector<std::uint8_t> bytes; ///< the whole FLAP frame: payload length + 6 bytes
    Connection* connection = nullptr;
    /// A chat message: sent only if `destination` is still in the chat when it leaves.
    bool checkMember = false;
    std::string destination;            ///< the recipient as the packet's screen-name field has it
    std::int32_t destinationNumber = 0; ///< the caller's recipient UIN as a number; 0 if not numeric
    std::uint32_t requestId = 0;        ///< the SNAC request id, to trace a server refusal back
};

/// The packets of one sending pass, written to one connection in one piece.
struct Burst {
    std::vector<std::uint8_t> bytes;
    Connection* connection = nullptr;
    /// Handed to the connection: its sequence numbers are on the wire and stay used.
    bool written = false;
};

/// The outgoing FIFO queue. Any thread may enqueue; one sender takes packets off the head as
/// the rate classes admit them, joins them into a burst and stamps their FLAP sequence
/// numbers in sending order.
///
/// Lock order: `queueLock` is taken after the packet builder's locks and before the class
/// lock of the RateLimiter; it is held only for in-memory work, never across the member
/// check, a socket write or a sleep, so every wait for it is short.
class SendQueue : public PacketSink {
  public:
    /// Whether a UIN is in the chat now. Called by the sender thread without any of this
    /// queue's locks held.
    using MemberCheck = std::function<bool(std::string_view uin)>;

    /// The first sequence number is the low 16 bits of the tick at creation.
    SendQueue(RateLimiter& limiter, const Clock& clock, MemberCheck isInChat);

    /// Queues a copy of a FLAP frame. A frame without a connection, shorter than its header
    /// or shorter than its header's payload length is dropped: it could not be sent intact.
    void enqueuePacket(std::span<const std::uint8_t> bytes, Connection* connection) override;
    /// Queues a chat message for `recipientUin`; it is dropped unsent if the recipient in the
    /// packet's screen-name field has left the chat by the time it reaches the head.
    void enqueueMessagePacket(std::span<const std::uint8_t> bytes, Connection* connection,
                              std::string_view recipientUin, std::uint32_t requestId) override;
    /// Drops every queued packet; a burst on its way is not touched.
    void clearQueue();
    /// The recipient number of the oldest of the last 30 chat messages sent with
    /// `requestId`; 0 when none of them has it.
    [[nodiscard]] std::int32_t lookupSentMessage(std::uint32_t requestId) const;
    [[nodiscard]] std::size_t queuedCount() const;

    /// Starts a burst with the head packet if its class admits it; false when a burst
    /// exists, the queue is empty (after dropping messages for members who left) or the
    /// head must wait.
    [[nodiscard]] bool takeFirst();
    /// Adds up to `burstLimit` - 1 further admitted packets for the burst's connection.
    void addFollowers(std::uint16_t burstLimit);
    /// Writes the burst to its connection; false when there is none (it was abandoned).
    [[nodiscard]] bool writeBurst();
    /// Discards the written burst once its levels are committed.
    void finishBurst();
    /// Gives up the burst of a stuck sender pass. A burst not yet written is discarded and
    /// its sequence numbers are handed out again; a written one is left to finish, since
    /// its numbers are already on the wire.
    void abandonBurst();

    [[nodiscard]] bool hasBurst() const;
    [[nodiscard]] std::uint16_t flapSequence() const;
    /// The class of each packet of the current or last burst, in sending order.
    [[nodiscard]] std::vector<std::uint16_t> sentClasses() const;
    /// Packets in the current or last burst.
    [[nodiscard]] std::uint16_t burstCount() const;

  private:
    struct SentMessage {
        std::int32_t destinationNumber;
        std::uint32_t requestId;
    };
    enum class HeadCheck {
        InChat,  ///< the head's recipient is a member: it may go
        Dropped, ///< the recipient left: the head was dropped
        Cleared, ///< the queue was cleared meanwhile: look at the head again
    };

    void append(QueuedPacket packet);
    /// Asks about the head's recipient with `lock` released; the lock is held again on return.
    [[nodiscard]] HeadCheck checkHeadRecipient(std::unique_lock<BinaryLock>& lock);
    /// Stamps the head, records a chat message and moves the head's bytes into the burst.
    void moveHeadIntoBurst(std::uint16_t classId);

    RateLimiter& m_limiter;
    MemberCheck m_isInChat;
    mutable BinaryLock m_queueLock; ///< guards every member below
    std::deque<QueuedPacket> m_queue;
    /// Counts `clearQueue` calls, so a pass that released the lock knows whether its head is gone.
    std::uint64_t m_clearGeneration = 0;
    std::optional<Burst> m_burst;
    std::uint16_t m_burstCount = 0;
    std::uint16_t m_flapSequence;
    std::vector<std::uint16_t> m_sentClasses;
    std::deque<SentMessage> m_sentMessages;
};

} // namespace velmora
