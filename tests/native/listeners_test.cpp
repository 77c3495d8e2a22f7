/*
 * Exercises a listener list whose members may subscribe, unsubscribe, notify again or throw while
 * a notification is under way. Subscribe hands back a token that owns the subscription: destroying
 * it, assigning over it or calling Unsubscribe takes the listener off. Board wraps one list and
 * records the order of calls as a string of letters, so each scenario reduces to comparing two
 * strings. The remaining tests use the list directly, to cover stopping at the first answer and
 * the lifetime of tokens.
 */
#include "core/listeners.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dorvane::core {
namespace {

// Listeners named by a letter, each writing its letter when called, in a list of
// the order they subscribed.
class Board {
 public:
  explicit Board(std::string names) {
    for (const char name : names) Add(name);
  }
  void Add(char name) {
    // Storing the token keeps the listener subscribed. Adding a letter that is already present
    // replaces its token, which ends the earlier subscription.
    tokens_[name] = list_.Subscribe([this, name] {
      called_ += name;
      if (const auto action = actions_.find(name); action != actions_.end()) {
        // The action is moved out and erased before it runs. A nested notification that reaches
        // the same listener then finds nothing to repeat, an action that throws is still used up,
        // and the action may itself call OnCall.
        const std::function<void(Board&)> once = std::move(action->second);
        actions_.erase(action);
        once(*this);
      }
    });
  }
  // Runs once, inside the listener's next call.
  void OnCall(char name, std::function<void(Board&)> action) { actions_[name] = std::move(action); }
  void Remove(char name) { tokens_[name].Unsubscribe(); }
  std::string Notify() {
    // Letters from an earlier notification are dropped here, so code that notifies from inside a
    // listener goes through List() to keep those already recorded.
    called_.clear();
    list_.Notify();
    return called_;
  }
  Listeners<void()>& List() { return list_; }
  // Gives access to the letters when a listener throws and Notify cannot return them.
  std::string& Called() { return called_; }

 private:
  Listeners<void()> list_;
  std::map<char, Subscription> tokens_;
  std::map<char, std::function<void(Board&)>> actions_;
  std::string called_;
};

TEST(Listeners, ChangesMadeDuringANotificationTakeEffectAtOnceForRemovalsAndNextTimeForAdditions) {
  // bDoes runs inside B's first call. The string first holds the letters of that notification, and
  // second those of the next one, when B has no action left.
  struct Case {
    const char* what;
    std::function<void(Board&)> bDoes;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"nothing", [](Board&) {}, "ABC", "ABC"},
      {"B leaves: C is not skipped", [](Board& b) { b.Remove('B'); }, "ABC", "AC"},
      {"B takes C off before its turn", [](Board& b) { b.Remove('C'); }, "AB", "AB"},
      {"B takes A off after its turn", [](Board& b) { b.Remove('A'); }, "ABC", "BC"},
      {"B adds D: heard from the next time on", [](Board& b) { b.Add('D'); }, "ABC", "ABCD"},
      {"B takes every listener off", [](Board& b) { b.Remove('A'), b.Remove('B'), b.Remove('C'); }, "AB", ""},
      {"B leaves and joins again: at the end, next time", [](Board& b) { b.Remove('B'), b.Add('B'); }, "ABC", "ACB"},
      // A menu's loop inside a message: the notification within takes C off, and
      // the one outside, under way, does not call it either.
      {"C taken off in a notification inside B's",
       [](Board& b) {
         // The outer walk has recorded AB when the inner one starts. The inner one calls A, which
         // removes C, and then B, giving ABAB; C is then skipped by both walks.
         b.OnCall('A', [](Board& inner) { inner.Remove('C'); });
         b.List().Notify();
       },
       "ABAB", "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board("ABC");
    board.OnCall('B', c.bDoes);
    EXPECT_EQ(board.Notify(), c.first);
    EXPECT_EQ(board.Notify(), c.second);
    // The list counts as empty only once every listener is off, so entries removed during a walk
    // must not linger in it.
    EXPECT_EQ(board.List().Empty(), std::string(c.second).empty());
  }
}

TEST(Listeners, AListenerThatThrowsLeavesTheListWhole) {
  Board board("ABC");
  board.OnCall('B', [](Board& b) {
    // A removal is made before the throw so that the list has a change outstanding when the
    // exception ends the walk.
    b.Remove('A');
    throw std::runtime_error("B failed");
  });
  EXPECT_THROW(board.Notify(), std::runtime_error);
  EXPECT_EQ(board.Called(), "AB");
  EXPECT_EQ(board.Notify(), "BC") << "A stays off and the walk's mark is gone";
  board.Remove('B');
  EXPECT_EQ(board.Notify(), "C") << "removals outside a notification still work";
}

TEST(Listeners, NotifyUntilHandledStopsAtTheFirstListenerThatAnswers) {
  struct Case {
    int answeredBy;  // -1: none
    const char* called;
    bool handled;
  };
  // With listener 1 answering message 4, listener 0 declines, 1 sets the result to 4 * 10 + 1 =
  // 41, and 2 is not asked, so the record is 01.
  const Case cases[] = {{-1, "012", false}, {0, "0", true}, {1, "01", true}, {2, "012", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answeredBy);
    Listeners<bool(int, int&)> list;
    std::string called;
    std::vector<Subscription> tokens;
    for (int i = 0; i < 3; ++i) {
      // The tokens must be kept for the whole case; a discarded one would take its listener off at
      // once.
      tokens.push_back(list.Subscribe([&called, &c, i](int message, int& result) {
        called += static_cast<char>('0' + i);
        if (i != c.answeredBy) return false;
        result = message * 10 + i;
        return true;
      }));
    }
    int result = -1;
    // When nobody answers, the result keeps its starting -1.
    EXPECT_EQ(list.NotifyUntilHandled(4, result), c.handled);
    EXPECT_EQ(called, c.called);
    EXPECT_EQ(result, c.handled ? 40 + c.answeredBy : -1) << "the answer reaches the caller through the reference";
    called.clear();
    list.Notify(4, result);
    EXPECT_EQ(called, "012") << "a plain notification asks every listener";
  }
}

TEST(Subscription, EndsWithItsOwnerMovesWithItAndMayOutliveTheList) {
  Listeners<void(int)> list;
  int heard = 0;
  {
    const Subscription scoped = list.Subscribe([&heard](int n) { heard += n; });
    list.Notify(1);
  }
  // Nobody is subscribed now, so the 10 is not added.
  list.Notify(10);
  EXPECT_EQ(heard, 1) << "the destroyed subscription took its listener off";

  Subscription first = list.Subscribe([&heard](int n) { heard += n; });
  Subscription moved = std::move(first);
  EXPECT_FALSE(first.Subscribed());  // NOLINT(bugprone-use-after-move): moved-from is defined as empty
  first.Unsubscribe();
  list.Notify(100);
  EXPECT_EQ(heard, 101) << "unsubscribing the moved-from token takes nothing off";

  // The new listener adds 2 * 1000 to 101, giving 2101. Had the replaced one stayed subscribed,
  // the sum would be 3101.
  moved = list.Subscribe([&heard](int n) { heard += 2 * n; });
  list.Notify(1000);
  EXPECT_EQ(heard, 2101) << "assigning a subscription ends the one it replaces";

  // The optional lets the list be destroyed at a chosen point, while its subscription is still in
  // scope.
  std::optional<Listeners<void(int)>> shortLived(std::in_place);
  Subscription outliving = shortLived->Subscribe([](int) {});
  shortLived.reset();
  outliving.Unsubscribe();  // must not touch the destroyed list
  EXPECT_FALSE(outliving.Subscribed());
}

}  // namespace
}  // namespace dorvane::core
