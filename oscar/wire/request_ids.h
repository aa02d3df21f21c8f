// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>

namespace velmora {

// SNAC request ids. Every command uses a fixed id except 04,06 (the message counter below) and
// 13,08 for a contact (the new item's id). Replies are matched to requests in two places only:
// 13,0E results count only for request id 8, and a 04,01 error is traced through the message id.

/// Every command not named below.
inline constexpr std::uint32_t kRequestIdDefault = 0;
/// 13,08 adding a group; also the only id whose 13,0E result is acted on.
inline constexpr std::uint32_t kRequestId_13_08_AddGroup = 8;
/// 13,09 updating a group.
inline constexpr std::uint32_t kRequestId_13_09_UpdateGroup = 9;
inline constexpr std::uint32_t kRequestId_13_11_BeginEdit = 11;
inline constexpr std::uint32_t kRequestId_13_12_EndEdit = 12;
/// 13,1A granted automatically in answer to a 13,19 request.
inline constexpr std::uint32_t kRequestId_13_1A_GrantOnRequest = 23;
/// 13,1A granted by the chat engine or the operator.
inline constexpr std::uint32_t kRequestId_13_1A_Grant = 100;

/// Request ids of outgoing instant messages (04,06): 0 first, one more for every message
/// built, never reset for the life of the session's owner. Safe to use from several threads.
class MessageRequestIdCounter {
  public:
    /// The id for the message being built; the next call returns one more (modulo 2^32).
    /// Call it only once the packet has been begun, so a skipped message uses no id.
    [[nodiscard]] std::uint32_t take() { return m_next.fetch_add(1, std::memory_order_relaxed); }

  private:
    std::atomic<std::uint32_t> m_next{0};
};

} // namespace velmora
