// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/wire/request_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace velmora {
namespace {

// A new counter hands out 0 first, and each take() after that returns one more.
TEST(MessageRequestIdCounter, StartsAtZeroAndCountsUp) {
    MessageRequestIdCounter counter;
    EXPECT_EQ(counter.take(), 0U);
    EXPECT_EQ(counter.take(), 1U);
    EXPECT_EQ(counter.take(), 2U);
}

// Each of two threads takes 2000 ids. The jthreads join at the end of the inner block, so both
// vectors are complete before they are read. Sorted, the 4000 ids must be exactly 0 to 3999, with
// no repeats and no gaps.
TEST(MessageRequestIdCounter, ThreadsNeverShareAnId) {
    constexpr std::uint32_t kPerThread = 2000;
    MessageRequestIdCounter counter;
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> second;
    {
        std::jthread a([&] {
            for (std::uint32_t i = 0; i < kPerThread; ++i)
                first.push_back(counter.take());
        });
        std::jthread b([&] {
            for (std::uint32_t i = 0; i < kPerThread; ++i)
                second.push_back(counter.take());
        });
    }
    std::vector<std::uint32_t> all = first;
    all.insert(all.end(), second.begin(), second.end());
    std::ranges::sort(all);
    for (std::uint32_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], i);
}

} // namespace
} // namespace velmora
