// The hook's own thread, the watchdog that installs a lost hook again, and the
// detection after a rebuilt monitor list, in-process on the two-monitor desktop of
// the test session: 1920x1080 primary at the origin, 1280x1024 to its right.
// Real input goes through the installed hook; every wait has a deadline.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/text_format.h"
#include "framework/handles.h"
#include "framework/mouse_hook_thread.h"
#include "framework/screen.h"
#include "support.h"

namespace dorvane::test {
namespace {

namespace mm = core::mouse_message;

using input::MonitorNumberAt;
using input::MonitorRects;

LONGLONG Ticks() {
  LARGE_INTEGER t{};
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

double Microseconds(LONGLONG ticks) {
  LARGE_INTEGER f{};
  QueryPerformanceFrequency(&f);
  return static_cast<double>(ticks) * 1e6 / static_cast<double>(f.QuadPart);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One absolute move of real input onto `to`, timed from the call of SendInput to
// its return: Wine returns only once every low-level hook has answered.
double TimedMove(POINT to) {
  INPUT input = input::AbsoluteMove(to);
  const LONGLONG start = Ticks();
  SendInput(1, &input, sizeof input);
  return Microseconds(Ticks() - start);
}

// X's pointer onto the pixel too, reaching no hook: after a while without input,
// Wine reads the pointer's position back from X. SetCursorPos moves X's pointer
// only when the position changes, hence the step through a neighbour pixel.
void SettlePointer(POINT at) {
  SetCursorPos(at.x, at.y + (at.y > 0 ? -1 : 1));
  SetCursorPos(at.x, at.y);
}

std::wstring CurrentMonitorLine(int monitor) { return L"Current Monitor (mdNearest) : " + std::to_wstring(monitor); }

class HookTestBase : public TwoMonitorTest {
 protected:
  void SetUp() override {
    TwoMonitorTest::SetUp();
    SetCursorPos(100, 100);
  }
  static bool Shows(app::TFrmMain& form, int monitor) {
    const std::vector<std::wstring> memo = form.Memo2->Lines();
    return form.OldMonitorNum() == monitor && form.JvTrayIcon->IconIndex() == monitor && !memo.empty() &&
           memo[0] == CurrentMonitorLine(monitor);
  }
};

class HookThreadTest : public HookTestBase {};

// The user-interface thread retrieves no message for five seconds while real input
// crosses the monitors and clicks: the hook answers as fast as with a free thread,
// and once the thread is free it shows it all, with one sound per crossing.
TEST_F(HookThreadTest, AnswersTheMouseAtTheUsualSpeedWhileTheWindowIsBusy) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  form.ToggleSwitchLogMouseAction->SetChecked(true);
  PumpMessages(100);

  // The usual speed: moves on the left monitor while the thread retrieves messages.
  std::vector<double> free;
  std::atomic<bool> sent{false};
  std::thread idleSender([&] {
    for (int i = 0; i < 60; ++i) {
      free.push_back(TimedMove(POINT{200 + i, 300}));
      Sleep(2);
    }
    sent = true;
  });
  PumpMessages(10000, [&] { return sent.load(); });
  idleSender.join();
  SettlePointer(POINT{259, 300});
  PumpMessages(3000, [&] { return !form.HookEventsPending(); });
  ASSERT_EQ(form.LabelCurrentMousePosition->Caption(), L"X: 259  Y: 300") << "the hook saw the moves";
  const int soundsBefore = program.Sounds();

  // Busy: this thread only waits, for five seconds, while another one sends.
  std::vector<double> busy;
  const std::vector<POINT> path = {{300, 400},  {2000, 400}, {2100, 420}, {600, 500},
                                   {2200, 500}, {2210, 510}, {700, 600},  {2300, 700}};
  int crossings = 0;
  for (std::size_t i = 1; i < path.size(); ++i) {
    crossings += MonitorNumberAt(path[i].x, path[i].y) != MonitorNumberAt(path[i - 1].x, path[i - 1].y);
  }
  const ULONGLONG busyUntil = GetTickCount64() + 5000;
  std::thread busySender([&] {
    for (const POINT& p : path) {
      for (int i = 0; i < 8; ++i) {  // a few moves at each stop, as a hand makes them
        busy.push_back(TimedMove(POINT{p.x + i, p.y}));
        Sleep(2);
      }
    }
    SettlePointer(POINT{path.back().x + 7, path.back().y});
    INPUT click[2]{};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    for (INPUT& input : click) {
      const LONGLONG start = Ticks();
      SendInput(1, &input, sizeof input);
      busy.push_back(Microseconds(Ticks() - start));
    }
  });
  busySender.join();
  EXPECT_LT(GetTickCount64(), busyUntil) << "the input was all answered while the thread was busy";
  while (GetTickCount64() < busyUntil) Sleep(50);
  EXPECT_EQ(form.LabelCurrentMousePosition->Caption(), L"X: 259  Y: 300") << "nothing was shown while busy";

  const double usual = Median(free);
  const double slowest = *std::max_element(busy.begin(), busy.end());
  // Two milliseconds of slack: the two medians are taken a few seconds apart, and
  // other Wine sessions of the test command start and stop meanwhile (seen: 2457 us
  // against a free median of 643). A hook that waited for the busy thread would
  // take Wine's two seconds an event.
  EXPECT_LE(Median(busy), 2 * usual + 2000) << "median free " << usual << " us, busy " << Median(busy) << " us";
  // A hook on the busy thread would hold each event for Wine's two-second time-out.
  EXPECT_LT(slowest, 1000000) << "an event waited for the busy thread";

  // Free again: everything the hook saw is shown.
  PumpMessages(3000, [&] { return !form.HookEventsPending(); });
  const POINT last{path.back().x + 7, path.back().y};
  const int lastMonitor = MonitorNumberAt(last.x, last.y);
  EXPECT_TRUE(Shows(form, lastMonitor));
  EXPECT_EQ(form.LabelCurrentMousePosition->Caption(), fw::Widen(core::PositionText(last.x, last.y)));
  EXPECT_EQ(program.Sounds() - soundsBefore, crossings);
  const std::wstring at = L"(" + std::to_wstring(last.x) + L", " + std::to_wstring(last.y) + L")";
  ASSERT_EQ(form.ListBoxLogAction->Count(), 2);
  EXPECT_EQ(form.ListBoxLogAction->Item(0), L"pressed left button " + at);
  EXPECT_EQ(form.ListBoxLogAction->Item(1), L"released left button " + at);
  EXPECT_EQ(form.ListBoxLogAction->ItemIndex(), 1);
  EXPECT_TRUE(program.Reports().empty());
}

// The owner of the thread and its hook on its own, with a procedure that counts.
std::atomic<int> countedEvents{0};
LRESULT CALLBACK CountingProcedure(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0) ++countedEvents;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(HookThreadTest, TheOwnerInstallsAnswersReinstallsAndRemovesOnItsThread) {
  const long hooks = fw::HandleCounts::Live(fw::HandleKind::Hook);
  fw::MouseHookThread owner;
  EXPECT_FALSE(owner.Reinstall()) << "nothing to reinstall before the start";
  owner.Start(&CountingProcedure);
  ASSERT_TRUE(owner);
  EXPECT_NE(owner.ThreadId(), GetCurrentThreadId());
  EXPECT_EQ(owner.Installs(), 1);
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::Hook), hooks + 1);
  // This thread retrieves no message while it sends: the hook answers from its own.
  const int before = countedEvents;
  TimedMove(POINT{500, 500});
  EXPECT_EQ(countedEvents - before, 1);

  EXPECT_TRUE(owner.Reinstall());
  EXPECT_EQ(owner.Installs(), 2);
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::Hook), hooks + 1) << "the first hook went";
  TimedMove(POINT{510, 500});
  EXPECT_EQ(countedEvents - before, 2);

  owner.Stop();
  EXPECT_FALSE(owner);
  EXPECT_FALSE(owner.Running());
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::Hook), hooks);
  TimedMove(POINT{520, 500});
  EXPECT_EQ(countedEvents - before, 2) << "no hook after the stop";
  SetCursorPos(100, 100);
}

// The form begins the thread and goes on making its windows; the owner may be
// stopped or asked to reinstall before the thread first answered, and must then
// neither hang nor leave a hook or a thread behind.
TEST_F(HookThreadTest, TheOwnerCanBeStoppedOrReinstalledBeforeItsThreadFirstAnswered) {
  const long hooks = fw::HandleCounts::Live(fw::HandleKind::Hook);
  for (int round = 0; round < 10; ++round) {
    fw::MouseHookThread owner;
    owner.Begin(&CountingProcedure);
    owner.Stop();
    EXPECT_FALSE(owner.Running());
    EXPECT_FALSE(owner);
  }
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::Hook), hooks);

  fw::MouseHookThread owner;
  owner.Begin(&CountingProcedure);
  EXPECT_TRUE(owner.Reinstall());
  EXPECT_EQ(owner.Installs(), 2) << "the first installation, then the asked one";
  owner.Begin(&CountingProcedure);  // a running thread is stopped first
  owner.AwaitStarted();
  EXPECT_TRUE(owner);
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::Hook), hooks + 1);
  const int before = countedEvents;
  TimedMove(POINT{500, 500});
  EXPECT_EQ(countedEvents - before, 1);
  owner.Stop();
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::Hook), hooks);
  SetCursorPos(100, 100);
}

TEST_F(HookThreadTest, ABurstOfCrossingsBeforeTheLoopRunsPlaysASoundForEach) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  ASSERT_TRUE(Shows(form, left_));
  MSLLHOOKSTRUCT event{};
  const std::vector<POINT> burst = {{2000, 10}, {10, 10}, {1919, 10}, {1917, 10}, {1918, 10}, {3000, 900}, {3100, 900}};
  for (const POINT& p : burst) {
    event.pt = p;
    form.MouseEvent(mm::kMove, event);
  }
  EXPECT_EQ(program.Sounds(), 0) << "nothing before the loop runs";
  PumpMessages(1000, [&] { return !form.HookEventsPending(); });
  // 1918 and 1919 already count for the right monitor: five crossings.
  EXPECT_EQ(program.Sounds(), 5);
  EXPECT_TRUE(Shows(form, right_));

  form.ToggleSwitchMakeSoundOnScreenChange->SetChecked(false);
  for (const POINT& p : {POINT{10, 10}, POINT{2000, 10}, POINT{10, 10}}) {
    event.pt = p;
    form.MouseEvent(mm::kMove, event);
  }
  PumpMessages(1000, [&] { return !form.HookEventsPending(); });
  EXPECT_EQ(program.Sounds(), 5) << "silent with the option off";
  EXPECT_TRUE(Shows(form, left_));
}

// The link's shell request blocks until the test lets it go, as a browser that takes
// seconds to start: the window goes on answering meanwhile.
TEST_F(HookThreadTest, TheLinkOpensWithoutHoldingTheWindow) {
  const fw::UniqueKernelObject release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(release);
  std::atomic<int> opened{0};
  const ScopedOverride<decltype(app::ShellOpen)> shellOpen(app::ShellOpen, [&](const wchar_t*) {
    WaitForSingleObject(release.get(), 10000);
    ++opened;
  });
  {
    ProgramFixture program;
    app::TFrmMain& form = program.Form();
    const core::Rect& link = form.Label2->BoundsRect();
    const LPARAM at = MAKELPARAM(link.left + 2, link.top + 2);
    const ULONGLONG start = GetTickCount64();
    SendMessageW(form.Label2->Parent()->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(form.Label2->Parent()->Handle(), WM_LBUTTONUP, 0, at);
    EXPECT_LT(GetTickCount64() - start, 1000u) << "the click waited for the shell";
    // The window still answers: a hook event is shown meanwhile.
    MSLLHOOKSTRUCT event{};
    event.pt = POINT{12, 34};
    form.MouseEvent(mm::kLeftDown, event);
    PumpMessages(1000, [&] { return !form.HookEventsPending(); });
    EXPECT_EQ(form.LabelCurrentMousePosition->Caption(), L"X: 12  Y: 34");
    EXPECT_EQ(opened.load(), 0);
    SetEvent(release.get());
    PumpMessages(3000, [&] { return opened.load() == 1; });
    EXPECT_EQ(opened.load(), 1);
  }
}

core::HookWatchTimes ShortSilence() {
  core::HookWatchTimes times;
  times.silenceMs = 600;
  return times;
}

// The hook's silence is shortened: nothing these tests check depends on its length,
// and each of them waits it out several times.
class WatchdogTest : public HookTestBase {
 protected:
  ScopedOverride<core::HookWatchTimes> times_{app::WatchTimes, ShortSilence()};
};

// Waits, retrieving messages, until the hook has been silent long enough for the
// program to listen to raw input.
bool AwaitListening(app::TFrmMain& form) {
  PumpMessages(static_cast<int>(app::WatchTimes.silenceMs) + 2000, [&] { return form.Watch().ListeningForRawInput(); });
  return form.Watch().ListeningForRawInput();
}

// At rest no timer of the program runs and no raw input is asked for until the
// hook has been silent; a move ends the listening at once.
TEST_F(WatchdogTest, ListensToRawInputOnlyAfterTheHooksSilenceAndStopsAtTheNextMove) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  SendMoveTo(300, 300);
  PumpMessages(1000, [&] { return form.LabelCurrentMousePosition->Caption() == L"X: 300  Y: 300"; });
  EXPECT_FALSE(form.Watch().ListeningForRawInput()) << "listening while the hook is heard";
  const ULONGLONG moved = GetTickCount64();
  ASSERT_TRUE(AwaitListening(form));
  EXPECT_GE(GetTickCount64() - moved, app::WatchTimes.silenceMs - 100);

  SendMoveTo(400, 300);
  PumpMessages(1000, [&] { return !form.Watch().ListeningForRawInput(); });
  EXPECT_FALSE(form.Watch().ListeningForRawInput());
  EXPECT_EQ(form.LabelCurrentMousePosition->Caption(), L"X: 400  Y: 300");
  EXPECT_EQ(form.Watch().Losses(), 0);
  // Then nothing at all while the pointer rests: no message for the window.
  ASSERT_TRUE(AwaitListening(form));
  MSG message{};
  const ULONGLONG restStart = GetTickCount64();
  int messages = 0;
  while (GetTickCount64() - restStart < 3000) {
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) continue;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      messages += message.hwnd == form.Handle() || message.hwnd == form.Watch().Handle();
      DispatchMessageW(&message);
    }
  }
  EXPECT_EQ(messages, 0) << "the window woke at rest";
}

// The hook is removed behind the program's back, as Windows does to a hook that
// answered too late, once the pointer has rested: the next move, onto the other
// monitor, brings the hook back once and is shown within a second, silently.
TEST_F(WatchdogTest, AHookRemovedAtRestIsInstalledAgainOnceAtTheNextMove) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  const int installs = app::HookHandle.Installs();
  SendMoveTo(300, 300);
  PumpMessages(3000, [&] { return form.LabelCurrentMousePosition->Caption() == L"X: 300  Y: 300"; });
  ASSERT_EQ(form.LabelCurrentMousePosition->Caption(), L"X: 300  Y: 300") << "the hook works at first";
  ASSERT_TRUE(AwaitListening(form));
  EXPECT_EQ(form.Watch().Losses(), 0);

  ASSERT_TRUE(UnhookWindowsHookEx(app::HookHandle.get()));
  SendMoveTo(2500, 300);
  const ULONGLONG moved = GetTickCount64();
  PumpMessages(3000, [&] { return Shows(form, right_); });
  const ULONGLONG shownAfter = GetTickCount64() - moved;
  EXPECT_TRUE(Shows(form, right_));
  EXPECT_LE(shownAfter, 1000u);
  EXPECT_EQ(form.Watch().Losses(), 1);
  EXPECT_EQ(app::HookHandle.Installs(), installs + 1);
  EXPECT_EQ(program.Sounds(), 0) << "a move the hook missed plays no sound";
  EXPECT_EQ(form.LabelCurrentMousePosition->Caption(), L"X: 300  Y: 300") << "the missed move was not seen";
  EXPECT_FALSE(form.Watch().ListeningForRawInput());

  SendMoveTo(400, 500);
  PumpMessages(3000, [&] { return Shows(form, left_); });
  EXPECT_TRUE(Shows(form, left_));
  EXPECT_EQ(form.LabelCurrentMousePosition->Caption(), L"X: 400  Y: 500") << "the new hook sees the moves";
  EXPECT_EQ(program.Sounds(), 1);
  PumpMessages(500);
  EXPECT_EQ(form.Watch().Losses(), 1);
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::Hook), 1);
}

// Moves by SetCursorPos reach no hook and no raw input, on Windows as under Wine:
// they never count as a lost hook, and the next real move shows its monitor.
// (Where the pointer rests when a silence ends is shown then, which a test of its
// own checks.)
TEST_F(WatchdogTest, MovesByAnotherProgramInstallNothing) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  const int installs = app::HookHandle.Installs();
  for (int i = 0; i < 20; ++i) {
    SetCursorPos(i % 2 == 0 ? 2500 : 300, 200 + 20 * i);
    PumpMessages(200);  // listening starts in the middle of them
  }
  EXPECT_TRUE(AwaitListening(form));
  PumpMessages(500);
  EXPECT_EQ(app::HookHandle.Installs(), installs);
  EXPECT_EQ(form.Watch().Losses(), 0);
  SendMoveTo(2700, 600);
  PumpMessages(1500, [&] { return Shows(form, right_); });
  EXPECT_TRUE(Shows(form, right_));
  EXPECT_EQ(app::HookHandle.Installs(), installs);
}

// Ten thousand moves of real input, across the monitors and along them, with rests
// between runs long enough for the program to listen to raw input: the hook is
// never taken for lost.
TEST_F(WatchdogTest, NeverReinstallsAWorkingHookDuringTenThousandEvents) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  const int installs = app::HookHandle.Installs();
  constexpr int kEvents = 10000;
  constexpr int kRun = 2000;
  const std::uint64_t eventsBefore = form.HookEvents();
  std::atomic<int> sent{0};
  std::atomic<bool> resting{false};
  std::atomic<bool> stop{false};
  POINT last{};
  std::thread sender([&] {
    constexpr int kBatch = 10;
    for (int i = 0; i < kEvents && !stop; i += kBatch) {
      // Back and forth over both monitors, in steps a fast hand makes, ten moves to
      // a call as a mouse reports them between two looks of the system.
      INPUT moves[kBatch];
      for (int k = 0; k < kBatch; ++k) {
        const int n = i + k;
        last = POINT{40 + (n * 37) % 3120, 100 + (n * 13) % 900};
        moves[k] = input::AbsoluteMove(last);
      }
      SendInput(kBatch, moves, sizeof moves[0]);
      sent += kBatch;
      if ((i + kBatch) % kRun == 0) {
        resting = true;
        // The pointer rests past the silence: the next run starts with raw input on.
        Sleep(static_cast<DWORD>(app::WatchTimes.silenceMs) + 300);
        resting = false;
      }
    }
  });
  // About twenty-five seconds on a quiet machine; the deadline only bounds a hang.
  PumpMessages(120000, [&] { return sent.load() == kEvents && !resting.load(); });
  stop = true;
  sender.join();
  ASSERT_EQ(sent.load(), kEvents) << "the input took too long";
  PumpMessages(3000, [&] { return !form.HookEventsPending(); });
  PumpMessages(static_cast<int>(app::WatchTimes.graceMs) * 2);
  EXPECT_GE(form.HookEvents() - eventsBefore, static_cast<std::uint64_t>(kEvents))
      << "every move went through the hook";
  EXPECT_EQ(form.Watch().Losses(), 0);
  EXPECT_EQ(app::HookHandle.Installs(), installs);
  EXPECT_EQ(form.LabelCurrentMousePosition->Caption(), fw::Widen(core::PositionText(last.x, last.y)));
  EXPECT_TRUE(Shows(form, MonitorNumberAt(last.x, last.y)));
}

// After sleep the pointer may have moved unseen: it is looked up, silently. The
// hook is not installed again: the next input tells whether it survived.
TEST_F(WatchdogTest, AResumeFromSleepDetectsSilentlyAndLeavesTheHookToTheWatchdog) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  ASSERT_TRUE(Shows(form, left_));
  const int installs = app::HookHandle.Installs();
  SetCursorPos(2500, 500);  // moved while asleep: no hook saw it
  SendMessageW(form.Handle(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  EXPECT_TRUE(Shows(form, right_));
  EXPECT_EQ(program.Sounds(), 0);
  EXPECT_EQ(app::HookHandle.Installs(), installs);
  SetCursorPos(300, 500);
  SendMessageW(form.Handle(), WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0);
  EXPECT_TRUE(Shows(form, right_)) << "only a resume looks again";
}

// The system enumerates the monitors in the other order, as after a change of the
// layout; the list keeps the old numbers until it is rebuilt.
class ReversedEnumeration {
 public:
  ReversedEnumeration() : saved_(fw::EnumerateMonitors) {
    fw::EnumerateMonitors = [saved = saved_] {
      std::vector<HMONITOR> monitors = saved();
      std::reverse(monitors.begin(), monitors.end());
      return monitors;
    };
  }
  ~ReversedEnumeration() { fw::EnumerateMonitors = saved_; }
  ReversedEnumeration(const ReversedEnumeration&) = delete;
  ReversedEnumeration& operator=(const ReversedEnumeration&) = delete;

 private:
  std::function<std::vector<HMONITOR>()> saved_;
};

class MonitorRebuildTest : public HookTestBase {};

TEST_F(MonitorRebuildTest, AfterARebuildTheMonitorIsDetectedAgainAndSoundsOnlyWhenItChanged) {
  enum class Rebuild { SessionChange, LookupMiss };
  struct Case {
    const char* what;
    Rebuild rebuild;
    POINT pointerAtRebuild;  // moved there unseen by the hook, or left where it was
    int sounds;
  };
  const Case cases[] = {
      {"unlocked, pointer where it was", Rebuild::SessionChange, {100, 100}, 0},
      {"unlocked, pointer moved unseen", Rebuild::SessionChange, {2500, 500}, 1},
      {"a lookup missed, pointer where it was", Rebuild::LookupMiss, {100, 100}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCursorPos(100, 100);
    ProgramFixture program;
    app::TFrmMain& form = program.Form();
    ASSERT_TRUE(Shows(form, left_));
    const int installs = app::HookHandle.Installs();
    const int builds = fw::Screen->Builds();
    ReversedEnumeration reversed;
    SetCursorPos(c.pointerAtRebuild.x, c.pointerAtRebuild.y);
    if (c.rebuild == Rebuild::SessionChange) {
      SendMessageW(fw::Application->Handle(), WM_WTSSESSION_CHANGE, 8 /* WTS_SESSION_UNLOCK */, 1);
    } else {
      fw::Screen->FindMonitor(reinterpret_cast<HMONITOR>(static_cast<std::intptr_t>(0x7654321)));
    }
    ASSERT_EQ(fw::Screen->Builds(), builds + 1);
    const int expected = 1 - MonitorNumberAt(c.pointerAtRebuild.x, c.pointerAtRebuild.y);  // the reversed number
    PumpMessages(1000, [&] { return Shows(form, expected); });
    EXPECT_TRUE(Shows(form, expected));
    EXPECT_EQ(program.Sounds(), c.sounds);
    EXPECT_EQ(app::HookHandle.Installs(), installs) << "the watchdog, not the session change, checks the hook";
    // The blocks of Memo2 follow the new order too: block 0 is the right monitor now.
    const std::vector<std::wstring> memo = form.Memo2->Lines();
    ASSERT_EQ(memo.size(), 17u);
    EXPECT_EQ(memo[6], L"Left : " + std::to_wstring(MonitorRects().back().left));

    // The next crossing the hook sees is a real one, with its sound.
    MSLLHOOKSTRUCT event{};
    event.pt = c.pointerAtRebuild.x < 1920 ? POINT{2500, 500} : POINT{100, 100};
    form.MouseEvent(mm::kMove, event);
    PumpMessages(1000, [&] { return !form.HookEventsPending(); });
    EXPECT_TRUE(Shows(form, 1 - MonitorNumberAt(event.pt.x, event.pt.y)));
    EXPECT_EQ(program.Sounds(), c.sounds + 1);
  }
  SetCursorPos(100, 100);
}

// Windows says the display changed (a dock renumbers the monitors, an undock takes
// one away, a new resolution keeps both): within a second the list of monitors and
// Memo2 are written anew (over text a user typed), the digit follows the
// pointer's monitor, and no sound plays, since the pointer did not cross.
TEST_F(MonitorRebuildTest, ADisplayChangeRewritesBothMemosAndShowsThePointersMonitorSilently) {
  enum class Change { Renumbered, MonitorGone, SameMonitors };
  struct Case {
    const char* what;
    Change change;
    POINT pointer;
    int detectedLines;
  };
  const Case cases[] = {
      {"docked: renumbered", Change::Renumbered, {2500, 500}, 2},
      {"undocked: the second monitor gone", Change::MonitorGone, {100, 100}, 1},
      {"a new resolution: the same monitors", Change::SameMonitors, {2500, 500}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCursorPos(c.pointer.x, c.pointer.y);
    ProgramFixture program;
    app::TFrmMain& form = program.Form();
    const int before = MonitorNumberAt(c.pointer.x, c.pointer.y);
    ASSERT_TRUE(Shows(form, before));
    form.MemoDetectedScreen->SetText(L"typed");
    form.Memo2->SetText(L"stale");
    std::optional<ReversedEnumeration> reversed;
    std::optional<ScopedOverride<decltype(fw::EnumerateMonitors)>> primaryOnly;
    int expected = before;
    if (c.change == Change::Renumbered) {
      reversed.emplace();
      expected = 1 - before;
    } else if (c.change == Change::MonitorGone) {
      primaryOnly.emplace(fw::EnumerateMonitors, [] {
        return std::vector<HMONITOR>{MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)};
      });
      expected = 0;
    }
    const ULONGLONG sent = GetTickCount64();
    SendMessageW(fw::Application->Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(3200, 1080));
    PumpMessages(1000, [&] { return Shows(form, expected); });
    const ULONGLONG took = GetTickCount64() - sent;
    EXPECT_TRUE(Shows(form, expected));
    EXPECT_LT(took, 1000u);
    EXPECT_EQ(program.Sounds(), 0);
    const std::vector<std::wstring> detected = form.MemoDetectedScreen->Lines();
    ASSERT_EQ(detected.size(), static_cast<std::size_t>(c.detectedLines));
    const std::wstring first = c.change == Change::Renumbered ? L"Monitor 0 : 1280x1024" : L"Monitor 0 : 1920x1080";
    EXPECT_EQ(detected[0].rfind(first, 0), 0u) << fw::Narrow(detected[0]);
    EXPECT_EQ(form.Memo2->Lines().size(), 1u + 8u * static_cast<std::size_t>(c.detectedLines));
    std::cout << c.what << ": shown after " << took << " ms\n";
  }
  SetCursorPos(100, 100);
}

}  // namespace
}  // namespace dorvane::test
