#pragma once
// A list of listeners to one kind of event: Subscribe returns the subscription,
// whose destruction (or Unsubscribe) takes the listener off the list; Notify calls
// the listeners in the order they subscribed.
//
// A listener may subscribe or unsubscribe others, or itself, while it is called,
// and a notification may start inside another (a menu's or a message box's loop
// runs inside a window's message): a listener taken off is not called afterwards,
// not even by a notification already under way, and one added is called from the
// next notification on. Each listener runs from a copy of itself, so taking it off
// while it runs destroys nothing it still uses. A subscription may outlive its
// list. One thread only.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace dorvane::core {

namespace listeners_detail {

class Registry {
 public:
  virtual ~Registry() = default;
  virtual void Remove(std::uint64_t id) noexcept = 0;
};

}  // namespace listeners_detail

// The token of one listener on one list; empty once it unsubscribed, when it was
// moved from, or when it was made without a list.
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<listeners_detail::Registry> list, std::uint64_t id) : list_(std::move(list)), id_(id) {}
  ~Subscription() { Unsubscribe(); }
  Subscription(Subscription&& other) noexcept : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Unsubscribe();
      list_ = std::move(other.list_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  void Unsubscribe() noexcept {
    if (id_ == 0) return;
    if (const auto list = list_.lock()) list->Remove(id_);
    list_.reset();
    id_ = 0;
  }
  bool Subscribed() const { return id_ != 0; }

 private:
  std::weak_ptr<listeners_detail::Registry> list_;
  std::uint64_t id_ = 0;
};

template <typename Signature>
class Listeners;

template <typename Result, typename... Args>
class Listeners<Result(Args...)> {
 public:
  using Listener = std::function<Result(Args...)>;

  Listeners() = default;
  Listeners(const Listeners&) = delete;
  Listeners& operator=(const Listeners&) = delete;

  [[nodiscard]] Subscription Subscribe(Listener listener) {
    const std::uint64_t id = ++state_->lastId;
    state_->entries.push_back({id, std::move(listener)});
    return Subscription(state_, id);
  }

  // Calls every listener; their results, if any, are dropped.
  void Notify(Args... args) {
    NotifyUntil([](auto&&...) { return false; }, args...);
  }

  // Calls the listeners in turn until one returns true, and says whether one did.
  bool NotifyUntilHandled(Args... args) requires std::same_as<Result, bool> {
    return NotifyUntil([](bool handled) { return handled; }, args...);
  }

  bool Empty() const {
    return std::none_of(state_->entries.begin(), state_->entries.end(), [](const Entry& e) { return e.id != 0; });
  }

 private:
  struct Entry {
    std::uint64_t id;  // 0 once taken off during a notification
    Listener listener;
  };

  struct State : listeners_detail::Registry {
    std::vector<Entry> entries;
    std::uint64_t lastId = 0;
    int depth = 0;  // notifications under way

    void Remove(std::uint64_t id) noexcept override {
      const auto found = std::find_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
      if (found == entries.end()) return;
      // A notification under way walks the list by index: the entry stays, marked,
      // until the outermost one ends.
      if (depth > 0) {
        found->id = 0;
      } else {
        entries.erase(found);
      }
    }
  };

  // Ends a notification, including one a listener left by an exception.
  class Walk {
   public:
    explicit Walk(State& state) : state_(state) { ++state_.depth; }
    ~Walk() {
      if (--state_.depth == 0) std::erase_if(state_.entries, [](const Entry& e) { return e.id == 0; });
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

   private:
    State& state_;
  };

  template <typename Stop>
  bool NotifyUntil(Stop stop, Args&... args) {
    // The state lives on if a listener destroys the list itself.
    const std::shared_ptr<State> state = state_;
    const Walk walk(*state);
    const std::size_t count = state->entries.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (state->entries[i].id == 0) continue;
      const Listener listener = state->entries[i].listener;
      if constexpr (std::is_void_v<Result>) {
        listener(args...);
      } else if (stop(listener(args...))) {
        return true;
      }
    }
    return false;
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace dorvane::core
