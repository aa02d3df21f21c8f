// SPDX-License-Identifier: GPL-3.0-or-later
#include "rate/send_queue.h"

#include "common/clock.h"
#include "common/connection.h"
#include "oscar/wire/byte_order.h"
#include "oscar/wire/byte_reader.h"
#include "oscar/wire/flap.h"
#include "oscar/wire/icbm_format.h"
#include "oscar/wire/wire_text.h"
#include "rate/rate_limiter.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace velmora {

namespace {

constexpr std::size_t kSentMessagesKept = 30;

/// A copy of the frame as long as its header says, or nothing when it is not whole.
std::optional<QueuedPacket> copyFrame(std::span<const std::uint8_t> bytes, Connection* connection) {
    if (connection == nullptr || bytes.size() < kFlapHeaderSize) return std::nullopt;
    const std::size_t length = kFlapHeaderSize + readU16Be(bytes.subspan<kFlapLengthOffset, 2>());
    // The header's length must fit in what the caller handed over.
    if (length > bytes.size()) return std::nullopt;
    QueuedPacket packet;
    packet.bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    packet.connection = connection;
    return packet;
}

/// The screen-name field, or empty when the frame does not hold all of it.
std::string recipientField(const std::vector<std::uint8_t>& bytes) {
    ByteReader reader(bytes);
    if (!reader.skip(kIcbmRecipientLengthOffset)) return {};
    const auto name = reader.readU8Prefixed();
    return name ? std::string(asText(*name)) : std::string();
}

/// The value of the leading decimal digits, saturating instead of overflowing; 0 if none.
std::int32_t leadingNumber(std::string_view text) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        const int digit = c - '0';
        if (value > (kMax - digit) / 10) return kMax;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

SendQueue::SendQueue(RateLimiter& limiter, const Clock& clock, MemberCheck isInChat)
    : m_limiter(limiter), m_isInChat(std::move(isInChat)),
      m_flapSequence(static_cast<std::uint16_t>(clock.tickMs())) {}

void SendQueue::enqueuePacket(std::span<const std::uint8_t> bytes, Connection* connection) {
    if (auto packet = copyFrame(bytes, connection)) append(std::move(*packet));
}

void SendQueue::enqueueMessagePacket(std::span<const std::uint8_t> bytes, Connection* connection,
                                     std::string_view recipientUin, std::uint32_t requestId) {
    auto packet = copyFrame(bytes, connection);
    if (!packet) return;
    packet->checkMember = true;
    packet->destination = recipientField(packet->bytes);
    packet->destinationNumber = leadingNumber(recipientUin);
    packet->requestId = requestId;
    append(std::move(*packet));
}

void SendQueue::append(QueuedPacket packet) {
    std::lock_guard lock(m_queueLock);
    m_queue.push_back(std::move(packet));
}

void SendQueue::clearQueue() {
    std::lock_guard lock(m_queueLock);
    m_queue.clear();
    ++m_clearGeneration;
}

std::int32_t SendQueue::lookupSentMessage(std::uint32_t requestId) const {
    std::lock_guard lock(m_queueLock);
    const auto found = std::find_if(m_sentMessages.begin(), m_sentMessages.end(),
                                    [requestId](const SentMessage& m) { return m.requestId == requestId; });
    return found == m_sentMessages.end() ? 0 : found->destinationNumber;
}

std::size_t SendQueue::queuedCount() const {
    std::lock_guard lock(m_queueLock);
    return m_queue.size();
}

bool SendQueue::takeFirst() {
    std::unique_lock lock(m_queueLock);
    if (m_burst) return false;
    while (!m_queue.empty() && m_queue.front().checkMember) {
        if (checkHeadRecipient(lock) == HeadCheck::InChat) break;
    }
    if (m_queue.empty()) return false;
    const std::uint16_t classId = m_limiter.classOfPacket(m_queue.front().bytes);
    if (classId != 0) {
        m_limiter.resetProjection(classId);
        if (m_limiter.sendAllowance(classId) == 0) return false; // the head waits for a later tick
    }
    m_burst.emplace();
    m_burst->connection = m_queue.front().connection;
    m_sentClasses.clear();
    m_burstCount = 0;
    moveHeadIntoBurst(classId);
    return true;
}

void SendQueue::addFollowers(std::uint16_t burstLimit) {
    std::unique_lock lock(m_queueLock);
    // The burst is checked on every pass: a stuck pass may have lost it to abandonBurst.
    while (m_burst && m_burstCount < burstLimit && !m_queue.empty() &&
           m_queue.front().connection == m_burst->connection) {
        if (m_queue.front().checkMember) {
            // While the lock was released the burst may have been abandoned: the loop test sees it.
            if (checkHeadRecipient(lock) != HeadCheck::InChat || !m_burst) continue;
        }
        // No projection reset here: each follower sees the level its predecessors left.
        const std::uint16_t classId = m_limiter.classOfPacket(m_queue.front().bytes);
        if (classId != 0 && m_limiter.sendAllowance(classId) == 0) return;
        moveHeadIntoBurst(classId);
    }
}

SendQueue::HeadCheck SendQueue::checkHeadRecipient(std::unique_lock<BinaryLock>& lock) {
    const std::string destination = m_queue.front().destination;
    const std::uint64_t generation = m_clearGeneration;
    // The contact list is foreign code: asking it under this lock could deadlock with a
    // caller that holds its own lock while enqueueing, and would block abandonBurst.
    lock.unlock();
    const bool inChat = m_isInChat(destination);
    lock.lock();
    // Only this pass removes single packets, so the head is unchanged unless the queue was cleared.
    if (generation != m_clearGeneration) return HeadCheck::Cleared;
    if (inChat) return HeadCheck::InChat;
    m_queue.pop_front();
    return HeadCheck::Dropped;
}

void SendQueue::moveHeadIntoBurst(std::uint16_t classId) {
    QueuedPacket& head = m_queue.front();
    writeU16Be(std::span(head.bytes).subspan<kFlapSequenceOffset, 2>(), m_flapSequence);
    ++m_flapSequence; // wraps from 65535 to 0
    if (head.checkMember) {
        m_sentMessages.push_back({head.destinationNumber, head.requestId});
        if (m_sentMessages.size() > kSentMessagesKept) m_sentMessages.pop_front();
    }
    m_burst->bytes.insert(m_burst->bytes.end(), head.bytes.begin(), head.bytes.end());
    m_sentClasses.push_back(classId);
    ++m_burstCount;
    m_queue.pop_front();
}

bool SendQueue::writeBurst() {
    std::unique_lock lock(m_queueLock);
    if (!m_burst) return false;
    m_burst->written = true;
    // Safe to read without the lock: only this pass changes or discards a written burst.
    const Burst& burst = *m_burst;
    lock.unlock();
    burst.connection->write(burst.bytes);
    return true;
}

void SendQueue::finishBurst() {
    std::lock_guard lock(m_queueLock);
    m_burst.reset();
}

void SendQueue::abandonBurst() {
    std::lock_guard lock(m_queueLock);
    if (!m_burst || m_burst->written) return;
    m_flapSequence = static_cast<std::uint16_t>(m_flapSequence - m_burstCount);
    m_burst.reset();
}

bool SendQueue::hasBurst() const {
    std::lock_guard lock(m_queueLock);
    return m_burst.has_value();
}

std::uint16_t SendQueue::flapSequence() const {
    std::lock_guard lock(m_queueLock);
    return m_flapSequence;
}

std::vector<std::uint16_t> SendQueue::sentClasses() const {
    std::lock_guard lock(m_queueLock);
    return m_sentClasses;
}

std::uint16_t SendQueue::burstCount() const {
    std::lock_guard lock(m_queueLock);
    return m_burstCount;
}

} // namespace velmora
