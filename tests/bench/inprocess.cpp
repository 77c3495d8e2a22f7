// The real main window built in-process as the Win32 tests build it, its hook
// callback called directly with synthetic events, against the floor that any
// low-level mouse hook pays.
//
//   bench_inprocess.exe hook|change|log|resources|idle|higher|hook-plate|plate
//
// Between two events the message loop runs untimed, as it does between two
// movements of a real mouse, so each event meets the state a real one would.

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/screen_plate.h"
#include "core/screen_plate.h"
#include "core/text_format.h"
#include "core/tracking.h"
#include "floor.h"
#include "framework/handles.h"
#include "framework/tray_icon.h"
#include "measure.h"
#include "support.h"

namespace dorvane::bench {
namespace {

using test::ProgramFixture;
using test::PumpMessages;

LRESULT CALLBACK FloorCallback(int code, WPARAM wParam, LPARAM lParam) {
  return FloorHookBody(app::HookHandle.get(), code, wParam, lParam);
}

using input::MonitorRects;

MSLLHOOKSTRUCT Event(POINT at) {
  MSLLHOOKSTRUCT event{};
  event.pt = at;
  event.time = GetTickCount();
  return event;
}

// A point of `r` that walks along a row as `i` grows, away from the edges so that
// the pointer's 5x5 square stays on the same monitor.
POINT Walk(const RECT& r, int i) {
  const int width = r.right - r.left - 100;
  return POINT{r.left + 50 + i % width, r.top + (r.bottom - r.top) / 2};
}

// Whether the timed call is under way: what must stay out of the hook checks it.
bool inCallback = false;

LONGLONG TimedCall(HOOKPROC callback, WPARAM message, MSLLHOOKSTRUCT& event, LONGLONG* cpuNanoseconds = nullptr) {
  inCallback = true;
  const double cpuStart = cpuNanoseconds != nullptr ? ThreadCpuNanoseconds() : 0;
  const LONGLONG start = Now();
  callback(HC_ACTION, message, reinterpret_cast<LPARAM>(&event));
  const LONGLONG end = Now();
  if (cpuNanoseconds != nullptr) *cpuNanoseconds = static_cast<LONGLONG>(ThreadCpuNanoseconds() - cpuStart);
  inCallback = false;
  return end - start;
}

// The program, shown, with the real system sound and shell; calls of either made
// from inside the callback are counted.
struct ShownProgram {
  // Before the program, which calls the shell once more as it goes.
  int soundsInside = 0;
  int sounds = 0;
  int shellInside = 0;
  int shell = 0;
  ProgramFixture program{test::Settings::Fresh, test::Shell::AsSet};  // the real tray, as users have it
  app::TFrmMain& form = program.Form();

  ShownProgram() {
    app::ScreenChangeSound = [this] {
      soundsInside += inCallback;
      ++sounds;
      MessageBeep(MB_ICONINFORMATION);
    };
    fw::ShellNotifyIcon = [this](DWORD message, NOTIFYICONDATAW& data) {
      shellInside += inCallback;
      ++shell;
      return Shell_NotifyIconW(message, &data);
    };
    form.Show();
    PumpMessages(500);
  }
};

std::wstring WindowTextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string Ratio(double value) { return Format("%.2fx", value); }

// --- 1. hook cost ---------------------------------------------------------------

// Set by the mode "hook-plate": row 1a with the screen plate on.
bool plateOn = false;

int HookCost() {
  SetCursorPos(100, 100);
  ShownProgram shown;
  app::TFrmMain& form = shown.form;
  form.MenuItemShowScreenReached->SetChecked(plateOn);
  const std::vector<RECT> monitors = MonitorRects();
  const RECT area = monitors.at(static_cast<std::size_t>(form.OldMonitorNum()));

  enum Kind { kFloor, kLogOff, kLogOn, kKinds };
  const int kRounds = std::getenv("BENCH_QUICK") ? 2 : 20;
  constexpr int kBlock = 500;
  std::array<Samples, kKinds> samples{Samples(kRounds * kBlock), Samples(kRounds * kBlock), Samples(kRounds * kBlock)};
  std::array<Samples, kKinds> cpu{Samples::Nanoseconds(kRounds * kBlock), Samples::Nanoseconds(kRounds * kBlock),
                                  Samples::Nanoseconds(kRounds * kBlock)};
  const bool cpuClock = ThreadCpuNanoseconds() >= 0;
  int step = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (int k = 0; k < kKinds; ++k) {
      const int kind = (k + round) % kKinds;  // each kind in each place of the round in turn
      form.ToggleSwitchLogMouseAction->SetChecked(kind == kLogOn);
      const HOOKPROC callback = kind == kFloor ? &FloorCallback : &app::LowLevelMouseCallback;
      for (int i = 0; i < kBlock; ++i) {
        PumpMessages(0);
        MSLLHOOKSTRUCT event = Event(Walk(area, step++));
        LONGLONG cpuNanoseconds = 0;
        samples[static_cast<std::size_t>(kind)].Add(TimedCall(callback, WM_MOUSEMOVE, event, &cpuNanoseconds));
        cpu[static_cast<std::size_t>(kind)].Add(cpuNanoseconds);
      }
    }
  }
  PumpMessages(0);
  if (form.OldMonitorNum() < 0 || form.LabelCurrentMousePosition->Caption().empty()) {
    std::fprintf(stderr, "the real callback did not reach the form\n");
    return 1;
  }

  const Samples& floor = samples[kFloor];
  Note(Format("in-process floor (CallNextHookEx + MonitorFromPoint): median %.1f us, p99 %.1f us, max %.0f us",
              floor.Median(), floor.P99(), floor.Max()) +
       ", " + std::to_string(floor.Count()) + " events per kind, blocks of " + std::to_string(kBlock) + " alternated");
  for (const int kind : {kLogOff, kLogOn}) {
    const Samples& real = samples[static_cast<std::size_t>(kind)];
    const std::string name = kind == kLogOff ? "logging off" : "logging on";
    MedianAndP99Rows("1a", "hook, in-process, " + name, real, floor, 1.3, 2.0, "%.2fx (%.1f / %.1f us)");
    // By the wall clock, a thread on a shared machine is pre-empted now and then,
    // the floor's as well: row 1c holds the bound on the callback's own work.
    Row("1a", "hook, in-process, " + name + ": slowest event (wall clock)",
        Format("%.0f us, %.0f over 1 ms (floor: %.0f us, %.0f over 1 ms)", real.Max(),
               static_cast<double>(real.CountOver(1000)), floor.Max(), static_cast<double>(floor.CountOver(1000))),
        "report", "info");
  }
  // The same events by the CPU time of the calling thread, which stands still while
  // the thread is pre-empted: the callback's own work, whatever the machine does.
  if (!cpuClock) {
    std::fprintf(stderr, "no clock of the thread's CPU time\n");
    return 1;
  }
  const Samples& floorCpu = cpu[kFloor];
  Note(std::string("CPU time of the thread that calls the callback, per event (") +
       (UnderWine() ? "Linux's clock of the thread's CPU time, nanoseconds" : "QueryThreadCycleTime") +
       Format("): floor median %.1f us, p99 %.1f us, max %.0f us", floorCpu.Median(), floorCpu.P99(), floorCpu.Max()) +
       "; the Wine server's work for the thread's requests runs in another process and is not counted");
  for (const int kind : {kLogOff, kLogOn}) {
    const Samples& real = cpu[static_cast<std::size_t>(kind)];
    const std::string name = kind == kLogOff ? "logging off" : "logging on";
    MedianAndP99Rows("1c", "hook's own CPU time per event, " + name, real, floorCpu, 1.2, 1.2,
                     "%.2fx (%.1f / %.1f us)");
    // One event in ten thousand: under Wine the clock of a thread's CPU time now and
    // then takes milliseconds that no callback of this size spends, the floor's too,
    // so the larger of two maxima is a coin flip. The note below lists them.
    Row("1c", "hook's own CPU time per event, " + name + ": slowest event",
        Format("%.0f us, %.0f over 1 ms (floor: %.0f us, %.0f over 1 ms)", real.Max(),
               static_cast<double>(real.CountOver(1000)), floorCpu.Max(),
               static_cast<double>(floorCpu.CountOver(1000))),
        "report", "info");
    Note("events over 1 ms of CPU time, " + name + ", by their place among the kind's " + std::to_string(real.Count()) +
         " (blocks of " + std::to_string(kBlock) + "): " + real.ListOver(1000) + "; floor: " + floorCpu.ListOver(1000));
  }
  return 0;
}

// --- 2. change of monitor -------------------------------------------------------

int MonitorChange() {
  const std::vector<RECT> monitors = MonitorRects();
  const int count = static_cast<int>(monitors.size());
  if (count < 2) {
    std::fprintf(stderr, "needs two monitors or more\n");
    return 1;
  }
  SetCursorPos(monitors[0].left + 100, monitors[0].top + 100);
  ShownProgram shown;
  app::TFrmMain& form = shown.form;
  HWND memo = form.Memo2->Handle();

  enum Kind { kSame, kChange, kKinds };
  const int kRounds = std::getenv("BENCH_QUICK") ? 2 : 20;
  constexpr int kBlock = 200;
  std::array<Samples, kKinds> hook{Samples(kRounds * kBlock), Samples(kRounds * kBlock)};
  std::array<Samples, kKinds> whole{Samples(kRounds * kBlock), Samples(kRounds * kBlock)};
  int memoInside = 0;
  int missed = 0;
  int step = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (int k = 0; k < kKinds; ++k) {
      const int kind = (k + round) % kKinds;
      for (int i = 0; i < kBlock; ++i) {
        PumpMessages(0);
        const int current = form.OldMonitorNum();
        const int next = kind == kChange ? (current + 1) % count : current;
        MSLLHOOKSTRUCT event = Event(Walk(monitors[static_cast<std::size_t>(next)], step++));
        const LONGLONG start = Now();
        const LONGLONG inHook = TimedCall(&app::LowLevelMouseCallback, WM_MOUSEMOVE, event);
        PumpMessages(0);
        const LONGLONG end = Now();
        hook[static_cast<std::size_t>(kind)].Add(inHook);
        whole[static_cast<std::size_t>(kind)].Add(end - start);
        if (kind != kChange) continue;
        // The memo after the message loop ran: only then may it show the change.
        const std::wstring after = WindowTextOf(memo);
        const std::wstring expected = L"Current Monitor (mdNearest) : " + std::to_wstring(next);
        if (form.OldMonitorNum() != next || after.compare(0, expected.size(), expected) != 0) ++missed;
      }
    }
  }
  // The memo's text as the hook left it, before the loop ran, on a few changes.
  for (int i = 0; i < 20; ++i) {
    PumpMessages(0);
    const int next = (form.OldMonitorNum() + 1) % count;
    const std::wstring before = WindowTextOf(memo);
    MSLLHOOKSTRUCT event = Event(Walk(monitors[static_cast<std::size_t>(next)], i));
    TimedCall(&app::LowLevelMouseCallback, WM_MOUSEMOVE, event);
    memoInside += WindowTextOf(memo) != before;
  }
  PumpMessages(0);

  // What rewriting the memo costs, against a bare EDIT of the same style, size and
  // font in a plain window, given the same two texts in turn.
  const std::wstring texts[2] = {WindowTextOf(memo), WindowTextOf(memo) + L" "};
  RECT memoRect{};
  GetClientRect(memo, &memoRect);
  HWND host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, monitors[0].left, monitors[0].top,
                              memoRect.right + 40, memoRect.bottom + 40, nullptr, nullptr, nullptr, nullptr);
  HWND bare = CreateWindowExW(static_cast<DWORD>(GetWindowLongPtrW(memo, GWL_EXSTYLE)), L"EDIT", L"",
                              static_cast<DWORD>(GetWindowLongPtrW(memo, GWL_STYLE)), 0, 0, memoRect.right,
                              memoRect.bottom, host, nullptr, nullptr, nullptr);
  SendMessageW(bare, WM_SETFONT, static_cast<WPARAM>(SendMessageW(memo, WM_GETFONT, 0, 0)), FALSE);
  Samples memoSets(40);
  Samples bareSets(40);
  for (int i = 0; i < 40; ++i) {
    PumpMessages(0);
    LONGLONG start = Now();
    form.Memo2->SetText(texts[i % 2]);
    memoSets.Add(Now() - start);
    PumpMessages(0);
    start = Now();
    SetWindowTextW(bare, texts[i % 2].c_str());
    bareSets.Add(Now() - start);
  }
  DestroyWindow(host);
  Note(Format("%.0f monitors: rewriting Memo2 takes %.0f us (median), a bare EDIT of the same style %.0f us", count,
              memoSets.Median(), bareSets.Median()));

  const std::string layout = std::to_string(count) + " monitors";
  const Samples& same = hook[kSame];
  const Samples& change = hook[kChange];
  Row("2", "change vs same-monitor move, " + layout + ", in the hook",
      Ratio(change.Median() / same.Median()) + Format(" (%.1f / %.1f us median)", change.Median(), same.Median()),
      "report", "info");
  Row("2", "change vs same-monitor move, " + layout + ", hook + message loop after it",
      Ratio(whole[kChange].Median() / whole[kSame].Median()) +
          Format(" (%.0f / %.0f us median)", whole[kChange].Median(), whole[kSame].Median()),
      "report", "info");
  const bool clean = shown.shellInside == 0 && shown.soundsInside == 0 && memoInside == 0;
  Row("2", "change, " + layout + ": tray icon, sound, Memo2 run outside the hook",
      Format("inside the hook: shell %.0f, sound %.0f, Memo2 %.0f", shown.shellInside, shown.soundsInside, memoInside) +
          Format("; outside: shell %.0f, sound %.0f; %.0f changes shown late or wrong", shown.shell - shown.shellInside,
                 shown.sounds - shown.soundsInside, missed),
      "0 inside, all shown", Verdict(clean && missed == 0 && shown.shell > 0 && shown.sounds > 0));
  return 0;
}

// --- 3. the log -----------------------------------------------------------------

int Log() {
  SetCursorPos(100, 100);
  ShownProgram shown;
  app::TFrmMain& form = shown.form;
  const RECT area = MonitorRects().at(static_cast<std::size_t>(form.OldMonitorNum()));
  form.ToggleSwitchLogMouseAction->SetChecked(true);
  PumpMessages(100);

  int line = 0;
  // One click makes two lines; each line is appended by its hook event and the
  // message loop that follows, which paints the list.
  const auto append = [&](Samples* samples) {
    const WPARAM message = line % 2 == 0 ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    MSLLHOOKSTRUCT event = Event(Walk(area, line));
    PumpMessages(0);
    const LONGLONG start = Now();
    app::LowLevelMouseCallback(HC_ACTION, message, reinterpret_cast<LPARAM>(&event));
    PumpMessages(0);
    UpdateWindow(form.ListBoxLogAction->Handle());
    const LONGLONG end = Now();
    if (samples != nullptr) samples->Add(end - start);
    ++line;
  };
  // Many lines per pass of the message loop, as a fast burst of clicks would give.
  const auto fill = [&](int upTo) {
    while (line < upTo) {
      const int batch = std::min(upTo - line, 100);
      for (int i = 0; i < batch; ++i, ++line) {
        MSLLHOOKSTRUCT event = Event(Walk(area, line));
        app::LowLevelMouseCallback(HC_ACTION, line % 2 == 0 ? WM_LBUTTONDOWN : WM_LBUTTONUP,
                                   reinterpret_cast<LPARAM>(&event));
      }
      PumpMessages(0);
    }
  };
  // The speed of the machine at each end, from a cost that does not depend on the log.
  const auto reference = [&] {
    Samples s(2000);
    for (int i = 0; i < 2000; ++i) {
      MSLLHOOKSTRUCT event = Event(Walk(area, i));
      s.Add(TimedCall(&FloorCallback, WM_MOUSEMOVE, event));
    }
    return s.Median();
  };

  // Lines 51..150 are timed before the log is filled and again after it has been
  // emptied, so that a drift of the machine's speed during the fill falls on both
  // sides of the lines timed near the capacity.
  constexpr int kWindow = 100;
  Samples early(2 * kWindow);
  Samples late(kWindow);
  Samples beyond(kWindow);
  const double referenceBefore = reference();
  while (line < 50) append(nullptr);
  while (line < 150) append(&early);
  const SIZE_T memoryEarly = PrivateBytes();
  const int linesEarly = form.ListBoxLogAction->Count();
  const int capacity = form.LogCapacity();
  fill(capacity - kWindow);
  const double referenceFull = reference();
  while (line < capacity) append(&late);  // the last hundred lines up to the capacity
  const SIZE_T memoryLate = PrivateBytes();
  const int linesLate = form.ListBoxLogAction->Count();
  while (line < capacity + kWindow) append(&beyond);  // each drops the oldest
  const int linesBeyond = form.ListBoxLogAction->Count();
  form.ListBoxLogAction->Clear();
  PumpMessages(100);
  line = 0;
  while (line < 50) append(nullptr);
  while (line < 150) append(&early);
  const double referenceAfter = reference();

  if (linesEarly != 150 || linesLate != capacity || linesBeyond != capacity || form.ListBoxLogAction->Count() != 150) {
    std::fprintf(stderr, "the log held %d, %d, %d lines\n", linesEarly, linesLate, linesBeyond);
    return 1;
  }
  Note(
      Format("log: a floor event costs %.1f us before the fill, %.1f us with the log full, %.1f us after it was "
             "emptied (machine drift)",
             referenceBefore, referenceFull, referenceAfter));
  const double ratio = late.Median() / early.Median();
  Row("3", "log: append line 100,000 vs line 100",
      Ratio(ratio) + Format(" (%.0f / %.0f us median of lines 99,901-100,000 / 51-150)", late.Median(), early.Median()),
      "<= 1.50x", Verdict(ratio <= 1.5));
  const double ratioBeyond = beyond.Median() / early.Median();
  Row("3", "log: append beyond 100,000 (oldest dropped) vs line 100",
      Ratio(ratioBeyond) + Format(" (%.0f / %.0f us median)", beyond.Median(), early.Median()), "<= 1.50x",
      Verdict(ratioBeyond <= 1.5));
  const double perLine = (static_cast<double>(memoryLate) - static_cast<double>(memoryEarly)) /
                         static_cast<double>(linesLate - linesEarly);
  Row("3", "log: private memory per line",
      Format("%.0f bytes (%.1f MB for %.0f lines)", perLine,
             (static_cast<double>(memoryLate) - static_cast<double>(memoryEarly)) / 1048576.0,
             static_cast<double>(linesLate - linesEarly)),
      "report", "info");
  return 0;
}

// --- 5. resources ---------------------------------------------------------------

int Resources() {
  const std::vector<RECT> monitors = MonitorRects();
  const int count = static_cast<int>(monitors.size());
  if (count < 2) return 1;
  SetCursorPos(monitors[0].left + 100, monitors[0].top + 100);
  ShownProgram shown;
  app::TFrmMain& form = shown.form;
  // Where such a utility spends its days: minimised to the tray, the digit following
  // the pointer.
  SendMessageW(form.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  PumpMessages(200);
  if (IsWindowVisible(form.Handle())) {
    std::fprintf(stderr, "minimising did not hide the window\n");
    return 1;
  }

  const int total = std::getenv("BENCH_QUICK") ? 2000 : 100000;
  Samples perChange(static_cast<std::size_t>(total));
  int done = 0;
  const auto change = [&](int upTo) {
    while (done < upTo) {
      const LONGLONG start = Now();
      const int next = (form.OldMonitorNum() + 1) % count;
      MSLLHOOKSTRUCT event = Event(Walk(monitors[static_cast<std::size_t>(next)], done));
      app::LowLevelMouseCallback(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&event));
      PumpMessages(0);
      perChange.Add(Now() - start);
      if (form.OldMonitorNum() == next)
        ++done;
      else
        return false;
    }
    return true;
  };
  using fw::HandleKind;
  constexpr std::array<std::pair<HandleKind, const char*>, 7> kinds{{{HandleKind::Window, "windows"},
                                                                     {HandleKind::Icon, "icons"},
                                                                     {HandleKind::GdiObject, "GDI objects"},
                                                                     {HandleKind::DeviceContext, "DCs"},
                                                                     {HandleKind::Hook, "hooks"},
                                                                     {HandleKind::Menu, "menus"},
                                                                     {HandleKind::Module, "modules"}}};
  const auto handles = [&] {
    std::array<long, kinds.size()> live{};
    for (std::size_t i = 0; i < kinds.size(); ++i) live[i] = fw::HandleCounts::Live(kinds[i].first);
    return live;
  };
  if (!change(100)) return 1;
  const auto handlesEarly = handles();
  const SIZE_T memoryEarly = PrivateBytes();
  const int shellEarly = shown.shell;
  if (!change(total)) return 1;
  const auto handlesLate = handles();
  const SIZE_T memoryLate = PrivateBytes();

  std::string early;
  std::string late;
  bool same = true;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) early += ", ", late += ", ";
    early += std::to_string(handlesEarly[i]) + " " + kinds[i].second;
    late += std::to_string(handlesLate[i]);
    same = same && handlesEarly[i] == handlesLate[i];
  }
  Note("resources: the window minimised to the tray; " + std::to_string(shown.shell - shellEarly) +
       " tray updates and " + std::to_string(shown.sounds) + " sounds over " + std::to_string(done) +
       Format(" changes of %.1f ms each (median, hook and message loop)", perChange.Median() / 1000.0) +
       "; handles after 100 changes: " + early);
  const std::string changes = total == 100000 ? "100,000" : std::to_string(total);
  Row("5", "handles after " + changes + " monitor changes vs after 100", late + " vs the same after 100", "no growth",
      Verdict(same));
  const double growth = static_cast<double>(memoryLate) - static_cast<double>(memoryEarly);
  Row("5", "private memory after " + changes + " monitor changes vs after 100",
      Format("%+.2f MB (%.1f -> %.1f MB)", growth / 1048576.0, static_cast<double>(memoryEarly) / 1048576.0,
             static_cast<double>(memoryLate) / 1048576.0),
      "< 1 MB growth", Verdict(growth < 1048576.0 && memoryEarly > 0));
  return 0;
}

// --- the user-interface thread waiting for messages ---------------------------------

// The CPU time of the calling thread in milliseconds (nanoseconds under Wine: see
// ThreadCpuNanoseconds). Negative when it cannot be read.
double ThreadCpuMilliseconds() { return ThreadCpuNanoseconds() / 1e6; }

// The process's CPU time in milliseconds, all its threads.
double ProcessCpuMilliseconds() { return ProcessUsageNow().cpuMilliseconds; }

struct RestFigures {
  double seconds = 0;
  double wakes = 0;
  double threadCpu = 0;   // milliseconds, the user-interface thread
  double processCpu = 0;  // milliseconds, in clock ticks
};

// Waits for messages for `milliseconds` and dispatches them, counting the waits that
// ended for a message.
void Rest(int milliseconds, RestFigures& figures) {
  const double threadBefore = ThreadCpuMilliseconds();
  const double processBefore = ProcessCpuMilliseconds();
  const ULONGLONG start = GetTickCount64();
  const ULONGLONG end = start + static_cast<ULONGLONG>(milliseconds);
  for (ULONGLONG now = start; now < end; now = GetTickCount64()) {
    const DWORD woke =
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke != WAIT_OBJECT_0) continue;
    figures.wakes += 1;
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  figures.seconds += static_cast<double>(GetTickCount64() - start) / 1000.0;
  figures.threadCpu += ThreadCpuMilliseconds() - threadBefore;
  figures.processCpu += ProcessCpuMilliseconds() - processBefore;
}

// --- 8. nothing when idle ----------------------------------------------------------
//
// The pointer still, for a block with the window shown and one minimised (to the
// tray for the program): the program, and in this same process its floor, a plain
// window with a low-level mouse hook and a message loop, the least a program of its
// kind holds at rest. Counted: the messages the user-interface thread handled, and
// for the whole process the CPU time and the context switches of all its threads
// (voluntary and not, as row 7 counts them from outside; Wine's own threads count
// alike on both sides).
//
// For information, floors that do less or more: the plain window without a hook,
// and, shown, the plain window with a timer that wakes it once a second, first
// doing nothing, then asking where the pointer is (GetCursorPos): what a hook
// watchdog that looks at intervals would cost at its cheapest. The program has no
// such timer (its watchdog wakes only for input).
//
// A minute's CPU time at rest is a few milliseconds at most, and what the machine
// does meanwhile moves it by as much: the blocks are short and come in rounds, the
// floors and the program taking turns to go first, so that a busy stretch falls
// on both sides alike.

struct IdleFigures {
  double seconds = 0;
  double messages = 0;  // waits of the user-interface thread that ended for a message
  double switches = 0;  // context switches of all the process's threads
  double cpu = 0;       // milliseconds, all the process's threads

  IdleFigures& operator+=(const IdleFigures& other) {
    seconds += other.seconds;
    messages += other.messages;
    switches += other.switches;
    cpu += other.cpu;
    return *this;
  }
};

IdleFigures Idle(int milliseconds) {
  const ProcessUsage before = ProcessUsageNow();
  RestFigures rest;
  Rest(milliseconds, rest);
  const ProcessUsage after = ProcessUsageNow();
  if (before.contextSwitches < 0 || after.contextSwitches < 0) {
    throw std::runtime_error("no count of the process's context switches");
  }
  return {rest.seconds, rest.wakes, after.contextSwitches - before.contextSwitches,
          after.cpuMilliseconds - before.cpuMilliseconds};
}

// Rounds in which the floors and the program take turns to go first, so that a busy
// stretch of the machine falls on both alike.
template <class Round, class Floors, class Program>
void InTurns(std::vector<Round>& rounds, const Floors& measureFloors, const Program& measureProgram) {
  for (std::size_t r = 0; r < rounds.size(); ++r) {
    if (r % 2 == 0) {
      measureFloors(rounds[r]);
      measureProgram(rounds[r]);
    } else {
      measureProgram(rounds[r]);
      measureFloors(rounds[r]);
    }
    PumpMessages(200);
  }
}

// The plain window's timer that asks where the pointer is, and the answers it had.
constexpr UINT_PTR kAskingTimer = 2;
int pointerAnswers = 0;

LRESULT CALLBACK PlainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kAskingTimer) {
    POINT cursor{};
    pointerAnswers += GetCursorPos(&cursor) != FALSE;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int Idleness() {
  SetCursorPos(300, 300);
  const bool quick = std::getenv("BENCH_QUICK") != nullptr;
  // Whole seconds: a block of T s holds T ticks of a 1-s timer, where one of 7.5 s
  // holds 7 or 8 depending on where the timer's phase falls, which reads as 1.07
  // wake-ups a second.
  const int kBlock = quick ? 5000 : 8000;
  const int kRounds = quick ? 1 : 8;
  enum Kind {
    kBareShown,
    kBareMinimised,
    kHookedShown,
    kHookedMinimised,
    kTicking,
    kAsking,
    kProgramShown,
    kProgramMinimised,
    kKinds
  };
  using Round = std::array<IdleFigures, kKinds>;
  std::vector<Round> rounds(static_cast<std::size_t>(kRounds));
  int answers = 0;

  RegisterPlainWindowClass(L"BenchIdleWindow", &PlainWindowProcedure);
  const auto measureFloors = [&](Round& round) {
    fw::UniqueWindow window(CreatePlainWindow(L"BenchIdleWindow", L"Minimal", 100, 100, 640, 480));
    if (!window) throw std::runtime_error("cannot create a window");
    const auto shownThenMinimised = [&](Kind shownKind, Kind minimisedKind) {
      ShowWindow(window.get(), SW_RESTORE);
      UpdateWindow(window.get());
      PumpMessages(500);
      round[shownKind] = Idle(kBlock);
      ShowWindow(window.get(), SW_MINIMIZE);
      PumpMessages(500);
      round[minimisedKind] = Idle(kBlock);
    };
    shownThenMinimised(kBareShown, kBareMinimised);
    // The floor's hook, on the thread of the plain window and its message loop.
    if (!InstallFloorHook()) throw std::runtime_error("cannot install the floor's hook");
    shownThenMinimised(kHookedShown, kHookedMinimised);
    RemoveFloorHook();
    ShowWindow(window.get(), SW_RESTORE);
    constexpr UINT_PTR kTimer = 1;
    SetTimer(window.get(), kTimer, 1000, nullptr);
    PumpMessages(500);
    round[kTicking] = Idle(kBlock);
    KillTimer(window.get(), kTimer);
    SetTimer(window.get(), kAskingTimer, 1000, nullptr);
    PumpMessages(500);
    const int answersBefore = pointerAnswers;
    round[kAsking] = Idle(kBlock);
    answers += pointerAnswers - answersBefore;
    KillTimer(window.get(), kAskingTimer);
    PumpMessages(200);
  };
  const auto measureProgram = [&](Round& round) {
    ShownProgram shown;
    // The watchdog times the hook's silence once after the start, as after any
    // input: the rest begins when that has run out.
    PumpMessages(static_cast<int>(core::kHookWatchTimes.silenceMs) + 1000);
    round[kProgramShown] = Idle(kBlock);
    SendMessageW(shown.form.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PumpMessages(500);
    if (IsWindowVisible(shown.form.Handle())) throw std::runtime_error("minimising did not hide the window");
    round[kProgramMinimised] = Idle(kBlock);
  };
  InTurns(rounds, measureFloors, measureProgram);
  if (answers == 0) throw std::runtime_error("the plain window's timer never learnt where the pointer is");
  const auto total = [&](Kind kind) {
    IdleFigures sum;
    for (const Round& round : rounds) sum += round[kind];
    return sum;
  };
  // A block of a few seconds holds a fraction of a millisecond of CPU time at rest,
  // and a burst of the machine's own (another process, the X server) within one
  // block adds more: the median of the rounds' own ratios, which one disturbed block
  // cannot move, with the ratio of all the rounds together beside it. Both sides
  // near zero, a ratio is still noise: the CPU time is reported, as in row 7.
  const auto cpuRatio = [&](Kind program, Kind floor) {
    std::vector<double> ratios;
    for (const Round& round : rounds) {
      const double floorRate = round[floor].cpu / round[floor].seconds;
      if (floorRate > 0) ratios.push_back((round[program].cpu / round[program].seconds) / floorRate);
    }
    return ratios.empty() ? 0.0 : MedianOf(ratios);
  };
  const IdleFigures ticking = total(kTicking);
  const IdleFigures asking = total(kAsking);
  for (const Kind kind : {kProgramShown, kProgramMinimised}) {
    const bool shown = kind == kProgramShown;
    const IdleFigures p = total(kind);
    const IdleFigures hooked = total(shown ? kHookedShown : kHookedMinimised);
    const IdleFigures bare = total(shown ? kBareShown : kBareMinimised);
    const std::string where = shown ? "window shown" : "minimised (the program: to the tray)";
    const std::string floorName = "a plain window with a low-level hook and a message loop";
    // Nothing periodic: a timer of one a second, or anything more often, adds 1 a
    // second or more; what +0.30 leaves room for is a stray message now and then.
    const double extraMessages = p.messages / p.seconds - hooked.messages / hooked.seconds;
    Row("8", "idle, " + where + ": wake-ups of the user-interface thread (messages handled) a second vs " + floorName,
        Format("%+.2f (%.2f / %.2f over %.0f s each", extraMessages, p.messages / p.seconds,
               hooked.messages / hooked.seconds, p.seconds) +
            Format("); the plain window without a hook: %.2f", bare.messages / bare.seconds),
        "<= +0.30", Verdict(extraMessages <= 0.3));
    // All threads: the hook's thread and any other one wake no less than the first.
    const double extraSwitches = p.switches / p.seconds - hooked.switches / hooked.seconds;
    Row("8", "idle, " + where + ": context switches a second, all threads, vs that window",
        Format("%+.2f (%.2f / %.2f", extraSwitches, p.switches / p.seconds, hooked.switches / hooked.seconds) +
            Format("); the plain window without a hook: %.2f", bare.switches / bare.seconds),
        "<= +0.30", Verdict(extraSwitches <= 0.3));
    // Against the floor `floor`, `rate` saying what its blocks did.
    const auto against = [&](Kind floor, const std::string& name, const std::string& rate) {
      const double ratio = cpuRatio(kind, floor);
      const IdleFigures all = total(floor);
      Row("8", "idle, " + where + ": CPU time, all threads, vs " + name,
          Format("%.2fx, median of %.0f rounds (", ratio, kRounds) +
              Format("all together %.2fx: %.1f / %.1f ms a minute", all.cpu > 0 ? p.cpu / all.cpu : 0.0,
                     p.cpu * 60 / p.seconds, all.cpu * 60 / all.seconds) +
              Format(" over %.0f s each", p.seconds) + rate + ")",
          "report", "info");
    };
    against(shown ? kHookedShown : kHookedMinimised, "that window", "");
    against(shown ? kBareShown : kBareMinimised, "the plain window without a hook", "");
    against(kTicking, "the plain window, shown, woken once a second",
            Format("; %.2f wake-ups and %.2f context switches a second", ticking.messages / ticking.seconds,
                   ticking.switches / ticking.seconds));
    against(kAsking, "the plain window, shown, asking once a second where the pointer is",
            Format("; %.2f wake-ups, %.2f answers of GetCursorPos", asking.messages / asking.seconds,
                   answers / asking.seconds) +
                Format(" and %.2f context switches a second", asking.switches / asking.seconds));
  }
  return 0;
}

// --- 8b. a higher window in front ----------------------------------------------
//
// While a window of a higher integrity level keeps input from the hook, the program
// reads the pointer: ten times a second while it moves, once a second once it has
// rested 5 s. Wine has no levels: another process's window is brought to the front
// and the program's seam calls it higher; the hook hears nothing of the pointer,
// which a thread of the bench moves with SetCursorPos (reaching no hook) along a row
// of the second monitor where no window is: over a window, Wine would turn the X
// server's motion into input that reaches the hook. Counted as in row 8: the
// messages the user-interface thread handled.
//
// Floors in the same process and rounds: a plain window with a timer of one second
// (against the pointer at rest) and one of 100 ms (against the pointer moving), the
// pointer moved alike.

// Moves the pointer back and forth along a row, every 20 ms, while it lives.
class PointerMover {
 public:
  explicit PointerMover(RECT area)
      : thread_([this, area] {
          for (int i = 0; !stop_.load(); ++i) {
            const int span = area.right - area.left;
            SetCursorPos(area.left + (i * 7) % span, (area.top + area.bottom) / 2);
            Sleep(20);
          }
        }) {}
  ~PointerMover() {
    stop_.store(true);
    thread_.join();
  }
  PointerMover(const PointerMover&) = delete;
  PointerMover& operator=(const PointerMover&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

int HigherWindowInFront() {
  const bool quick = std::getenv("BENCH_QUICK") != nullptr;
  const int kBlock = quick ? 5000 : 8000;
  const int kRounds = quick ? 1 : 3;
  const RECT front{100, 800, 500, 1000};
  const RECT path{2000, 300, 3100, 301};
  enum Kind { kFloorSecond, kFloorTenth, kProgramResting, kProgramMoving, kKinds };
  std::vector<std::array<IdleFigures, kKinds>> rounds(static_cast<std::size_t>(kRounds));

  RegisterPlainWindowClass(L"BenchTimerWindow");

  const test::OtherWindow other(front, test::OtherWindow::Place::Front, 900);
  if (other.Window() == nullptr) throw std::runtime_error("other_window.exe showed no window");
  const auto measureFloors = [&](std::array<IdleFigures, kKinds>& round) {
    fw::UniqueWindow window(CreatePlainWindow(L"BenchTimerWindow", L"Timer", 100, 100, 640, 480));
    if (!window) throw std::runtime_error("cannot create a window");
    ShowWindow(window.get(), SW_SHOWNOACTIVATE);
    SetForegroundWindow(other.Window());
    constexpr UINT_PTR kTimer = 1;
    SetCursorPos(path.left, path.top);
    SetTimer(window.get(), kTimer, 1000, nullptr);
    PumpMessages(500);
    round[kFloorSecond] = Idle(kBlock);
    SetTimer(window.get(), kTimer, 100, nullptr);
    {
      const PointerMover mover(path);
      PumpMessages(500);
      round[kFloorTenth] = Idle(kBlock);
    }
    KillTimer(window.get(), kTimer);
    PumpMessages(200);
  };
  const auto measureProgram = [&](std::array<IdleFigures, kKinds>& round) {
    SetCursorPos(path.left, path.top);
    ShownProgram shown;
    // The program's window is activated as it shows, which Wine may finish late.
    PumpMessages(1000);
    SetForegroundWindow(other.Window());
    // The hook's silence, then the reads step down once the pointer has rested.
    PumpMessages(static_cast<int>(core::kHookWatchTimes.silenceMs) + 500,
                 [&] { return shown.form.Watch().LookingUp(); });
    if (!shown.form.Watch().LookingUp()) throw std::runtime_error("the higher window in front was not found");
    PumpMessages(static_cast<int>(core::kHookWatchTimes.restAfterMs) + 1500);
    round[kProgramResting] = Idle(kBlock);
    {
      const PointerMover mover(path);
      PumpMessages(500);
      round[kProgramMoving] = Idle(kBlock);
    }
    if (!shown.form.Watch().LookingUp() || GetForegroundWindow() != other.Window()) {
      throw std::runtime_error("the reads stopped, or the window left the front");
    }
  };
  {
    const test::HigherProcess higher(other);
    InTurns(rounds, measureFloors, measureProgram);
  }
  const auto total = [&](Kind kind) {
    IdleFigures sum;
    for (const auto& round : rounds) sum += round[kind];
    return sum;
  };
  const auto row = [&](Kind program, Kind floor, const std::string& what, const std::string& floorName) {
    const IdleFigures p = total(program);
    const IdleFigures f = total(floor);
    const double extra = p.messages / p.seconds - f.messages / f.seconds;
    Row("8b", "a higher window in front, " + what + ": wake-ups of the user-interface thread a second vs " + floorName,
        Format("%+.2f (%.2f / %.2f over %.0f s each", extra, p.messages / p.seconds, f.messages / f.seconds,
               p.seconds) +
            Format("); context switches, all threads: %.2f / %.2f a second", p.switches / p.seconds,
                   f.switches / f.seconds),
        "<= +0.30", Verdict(extra <= 0.3));
  };
  row(kProgramResting, kFloorSecond, "the pointer at rest", "a plain window with a timer of one second");
  row(kProgramMoving, kFloorTenth, "the pointer moving", "a plain window with a timer of 100 ms");
  return 0;
}

// --- 10. the screen plate ------------------------------------------------------------
//
// The program with its plate on, the system's answers as they are: the time from a
// crossing's hook event to the plate shown; the user-interface thread's CPU time
// over a plate's whole life at its real times, against the same crossings with the
// plate off; the handles and memory after 1,000 plates (their times shortened)
// against after the first; and the rest after the plates against the rest before
// the first, in the same program.

int HookCostWithPlate() {
  plateOn = true;
  RowCondition() = "screen plate on: ";
  return HookCost();
}

int ScreenPlate() {
  const std::vector<RECT> monitors = MonitorRects();
  if (monitors.size() < 2) return 1;
  SetCursorPos(monitors[0].left + 100, monitors[0].top + 100);
  ShownProgram shown;
  app::TFrmMain& form = shown.form;
  app::ScreenPlate& plate = form.Plate();
  const bool quick = std::getenv("BENCH_QUICK") != nullptr;
  int step = 0;
  // One crossing through the hook, onto the monitor the program does not show.
  const auto cross = [&] {
    const std::size_t next = static_cast<std::size_t>((form.OldMonitorNum() + 1) % 2);
    MSLLHOOKSTRUCT event = Event(Walk(monitors[next], step++));
    app::LowLevelMouseCallback(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&event));
  };
  const auto untilGone = [&] {
    PumpMessages(5000, [&] { return !plate.Showing(); });
    PumpMessages(0);
  };
  // As row 8: from 3.5 s after the last input, when the watchdog has timed the
  // hook's silence once, as it does after any input.
  PumpMessages(3500);
  IdleFigures before;
  before += Idle(quick ? 2000 : 8000);

  // The crossing's event to the plate shown.
  form.MenuItemShowScreenReached->SetChecked(true);
  const int shows = quick ? 20 : 300;
  Samples toShown(static_cast<std::size_t>(shows));
  for (int i = 0; i < shows; ++i) {
    plate.Hide();
    PumpMessages(0);
    const LONGLONG start = Now();
    cross();
    while (!plate.Showing() && TicksToMicroseconds(Now() - start) < 2e6) PumpMessages(0);
    if (!plate.Showing()) throw std::runtime_error("a crossing showed no plate");
    toShown.Add(Now() - start);
    PumpMessages(20);
  }
  Row("10", "crossing's hook event to the plate shown (hook, message loop, plate): median",
      Format("%.2f ms", toShown.Median() / 1000.0), "report", "info");
  Row("10", "crossing's hook event to the plate shown: p99", Format("%.2f ms", toShown.P99() / 1000.0), "report",
      "info");
  untilGone();

  // CPU time over a plate's whole life, at its real times, against a crossing without one.
  const int lives = quick ? 3 : 20;
  double withPlate = 0;
  double without = 0;
  for (int i = 0; i < lives; ++i) {
    for (const bool on : {true, false}) {
      form.MenuItemShowScreenReached->SetChecked(on);
      const double cpuBefore = ThreadCpuMilliseconds();
      cross();
      PumpMessages(0);
      untilGone();
      PumpMessages(100);
      (on ? withPlate : without) += ThreadCpuMilliseconds() - cpuBefore;
    }
  }
  Row("10", "user-interface thread's CPU time a crossing, its plate's whole life (about 1.25 s) vs a crossing with "
      "the plate off",
      Format("%.2f vs %.2f ms (%.2f ms for the plate)", withPlate / lives, without / lives,
             (withPlate - without) / lives),
      "report", "info");

  // 1,000 plates, times shortened; one in fifty goes by its timer, the others are
  // replaced while they show, as a hand crossing back and forth replaces them.
  form.MenuItemShowScreenReached->SetChecked(true);
  app::ScreenPlateTimes = core::PlateTimes{0, 0, 1};
  const auto plates = [&](int count) {
    for (int i = 0; i < count; ++i) {
      cross();
      PumpMessages(0);
      if (i % 50 == 49) untilGone();
    }
    untilGone();
  };
  HANDLE process = GetCurrentProcess();
  plates(1);
  const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
  const DWORD user = GetGuiResources(process, GR_USEROBJECTS);
  const long ownGdi = fw::HandleCounts::Live(fw::HandleKind::GdiObject);
  const long ownWindows = fw::HandleCounts::Live(fw::HandleKind::Window);
  const SIZE_T memory = PrivateBytes();
  plates(1000);
  const DWORD gdiAfter = GetGuiResources(process, GR_GDIOBJECTS);
  const DWORD userAfter = GetGuiResources(process, GR_USEROBJECTS);
  const bool same = gdiAfter == gdi && userAfter == user &&
                    fw::HandleCounts::Live(fw::HandleKind::GdiObject) == ownGdi &&
                    fw::HandleCounts::Live(fw::HandleKind::Window) == ownWindows;
  Row("10", "GDI and USER objects (GetGuiResources; the framework's own counts) after 1,000 plates vs after the first",
      "GDI " + std::to_string(gdiAfter) + " vs " + std::to_string(gdi) + ", USER " + std::to_string(userAfter) +
          " vs " + std::to_string(user) + "; own GDI " +
          std::to_string(fw::HandleCounts::Live(fw::HandleKind::GdiObject)) + " vs " + std::to_string(ownGdi) +
          ", windows " + std::to_string(fw::HandleCounts::Live(fw::HandleKind::Window)) + " vs " +
          std::to_string(ownWindows),
      "no growth", Verdict(same));
  const double growth = static_cast<double>(PrivateBytes()) - static_cast<double>(memory);
  Row("10", "private memory after 1,000 plates vs after the first", Format("%+.2f MB", growth / 1048576.0),
      "<= 0.5 MB", Verdict(growth <= 0.5 * 1048576.0 && memory > 0));
  app::ScreenPlateTimes = core::PlateTimes{};

  // The rest after the plates: nothing left to wake the program.
  PumpMessages(3500);
  IdleFigures after;
  after += Idle(quick ? 2000 : 8000);
  const double rateBefore = before.messages / before.seconds;
  const double rateAfter = after.messages / after.seconds;
  Row("10", "at rest after the plates have gone vs at rest before the first: wake-ups a second",
      Format("%+.2f (%.2f / %.2f)", rateAfter - rateBefore, rateAfter, rateBefore), "<= +0.30",
      Verdict(rateAfter - rateBefore <= 0.3));
  return 0;
}

}  // namespace
}  // namespace dorvane::bench

int main(int argc, char** argv) {
  using namespace dorvane::bench;
  return RunMode("bench_inprocess", argc, argv,
                 {{"hook", &HookCost},
                  {"change", &MonitorChange},
                  {"log", &Log},
                  {"resources", &Resources},
                  {"idle", &Idleness},
                  {"higher", &HigherWindowInFront},
                  {"hook-plate", &HookCostWithPlate},
                  {"plate", &ScreenPlate}});
}
