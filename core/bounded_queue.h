#pragma once
// A fixed-size queue between threads that never waits: a push into a full queue and
// a pop from an empty one fail at once instead. Any number of threads may push and
// pop. Each cell carries a sequence number that says whose turn it is (a pusher's
// or a popper's, and of which round), so a thread claims a cell with one
// compare-and-swap on the shared position and hands it over with one release
// store; no thread ever holds a lock that another must wait for.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace dorvane::core {

template <typename T, std::size_t Capacity>
class BoundedQueue {
  static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "the capacity is a power of two");
  static_assert(std::is_trivially_copyable_v<T>, "values are copied in and out of shared cells");

 public:
  BoundedQueue() noexcept {
    for (std::size_t i = 0; i < Capacity; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
  }
  BoundedQueue(const BoundedQueue&) = delete;
  BoundedQueue& operator=(const BoundedQueue&) = delete;

  static constexpr std::size_t capacity() { return Capacity; }

  // False when the queue is full; the value is then not queued.
  bool TryPush(const T& value) noexcept {
    std::size_t position = pushAt_.load(std::memory_order_relaxed);
    for (;;) {
      Cell& cell = cells_[position & kMask];
      const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
      const auto lead = static_cast<std::intptr_t>(sequence) - static_cast<std::intptr_t>(position);
      if (lead == 0) {
        // The cell is free in this round: claim it, unless another pusher was first.
        if (pushAt_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
          cell.value = value;
          cell.sequence.store(position + 1, std::memory_order_release);
          return true;
        }
      } else if (lead < 0) {
        return false;  // the cell still holds a value of the previous round: full
      } else {
        position = pushAt_.load(std::memory_order_relaxed);
      }
    }
  }

  // False when the queue is empty (or the oldest value is still being written).
  bool TryPop(T& out) noexcept {
    std::size_t position = popAt_.load(std::memory_order_relaxed);
    for (;;) {
      Cell& cell = cells_[position & kMask];
      const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
      const auto lead = static_cast<std::intptr_t>(sequence) - static_cast<std::intptr_t>(position + 1);
      if (lead == 0) {
        if (popAt_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
          out = cell.value;
          // Free for the push of the next round.
          cell.sequence.store(position + Capacity, std::memory_order_release);
          return true;
        }
      } else if (lead < 0) {
        return false;
      } else {
        position = popAt_.load(std::memory_order_relaxed);
      }
    }
  }

 private:
  static constexpr std::size_t kMask = Capacity - 1;
  // Apart, so that pushers and poppers do not share a cache line.
  static constexpr std::size_t kLine = 64;
  struct Cell {
    std::atomic<std::size_t> sequence;
    T value;
  };
  std::array<Cell, Capacity> cells_;
  alignas(kLine) std::atomic<std::size_t> pushAt_{0};
  alignas(kLine) std::atomic<std::size_t> popAt_{0};
};

}  // namespace dorvane::core
