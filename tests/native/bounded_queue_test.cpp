/*
 * Tests the queue first on one thread, where each answer of TryPush and TryPop can be foretold,
 * then with two pushing threads and one popping. Both calls answer false when the queue is full or
 * empty, so the threaded test retries them, yielding in between. The popping thread checks the
 * order as values arrive, and the totals are read after the threads are joined.
 */
#include "core/bounded_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace dorvane::core {
namespace {

TEST(BoundedQueue, FirstInFirstOutUpToItsCapacityRoundAfterRound) {
  BoundedQueue<int, 4> queue;
  int out = -1;
  EXPECT_FALSE(queue.TryPop(out));
  for (int round = 0; round < 3; ++round) {
    // The three rounds pass 12 values through 4 cells, and each round has its own tens, so a value
    // left from an earlier round would be noticed.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(queue.TryPush(round * 10 + i));
    EXPECT_FALSE(queue.TryPush(99)) << "full";
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(queue.TryPop(out));
      EXPECT_EQ(out, round * 10 + i);
    }
    EXPECT_FALSE(queue.TryPop(out)) << "empty";
  }
  // Interleaved: one cell freed lets one more in.
  for (int i = 0; i < 4; ++i) queue.TryPush(i);
  ASSERT_TRUE(queue.TryPop(out));
  EXPECT_TRUE(queue.TryPush(4));
  EXPECT_FALSE(queue.TryPush(5));
  for (int expected = 1; expected <= 4; ++expected) {
    ASSERT_TRUE(queue.TryPop(out));
    EXPECT_EQ(out, expected);
  }
}

// Two threads push while a third pops, through a queue much smaller than what
// passes: nothing is lost or doubled, and each pusher's values keep their order.
TEST(BoundedQueue, ThreadsPushingAndPoppingLoseNothingAndKeepEachPushersOrder) {
  struct Item {
    std::uint32_t producer;
    std::uint32_t sequence;
  };
  constexpr std::uint32_t kPerProducer = 100000;
  BoundedQueue<Item, 64> queue;
  std::vector<std::uint32_t> next(2, 0);
  std::uint64_t received = 0;
  bool ordered = true;
  std::thread consumer([&] {
    Item item{};
    while (received < 2 * kPerProducer) {
      if (!queue.TryPop(item)) {
        std::this_thread::yield();
        continue;
      }
      // next holds the sequence awaited from each producer: after 0 and 1 it is 2, so a repeated 1
      // or an early 3 clears ordered.
      ordered = ordered && item.producer < 2 && item.sequence == next[item.producer];
      if (item.producer < 2) next[item.producer] = item.sequence + 1;
      ++received;
    }
  });
  std::vector<std::thread> producers;
  for (std::uint32_t p = 0; p < 2; ++p) {
    producers.emplace_back([&queue, p] {
      for (std::uint32_t i = 0; i < kPerProducer; ++i) {
        while (!queue.TryPush(Item{p, i})) std::this_thread::yield();
      }
    });
  }
  for (std::thread& t : producers) t.join();
  // The join makes the consumer's writes to these plain variables visible to the checks below.
  consumer.join();
  EXPECT_TRUE(ordered);
  EXPECT_EQ(next[0], kPerProducer);
  EXPECT_EQ(next[1], kPerProducer);
  Item rest{};
  EXPECT_FALSE(queue.TryPop(rest));
}

}  // namespace
}  // namespace dorvane::core
