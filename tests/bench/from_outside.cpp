// Measures the real Dorvane.exe from outside, against small programs that do the
// least a program of its kind must do.
//
//   bench_outside.exe hook|change|startup|rest|executable
//
// Environment: DORVANE_EXE (the program), BENCH_FLOOR_HOOK (bench_floor_hook.exe),
// BENCH_MINIMAL_WINDOW (bench_minimal_window.exe), BENCH_LIKE_PROGRAM
// (bench_like_program.exe), as Unix or Windows paths.

#include <windows.h>
// After windows.h, which it needs.
#include <winternl.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "driver.h"
#include "framework/system.h"
#include "measure.h"

namespace dorvane::bench {
namespace {

using e2e::Program;

std::wstring WindowsPath(const char* variable) {
  const char* path = std::getenv(variable);
  if (path == nullptr || *path == '\0') throw std::runtime_error(std::string(variable) + " is not set");
  std::wstring windows = *path == '/' ? L"Z:" : L"";
  for (const char* p = path; *p != '\0'; ++p) windows += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
  return windows;
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (const wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

class ChildProcess {
 public:
  explicit ChildProcess(const std::wstring& commandLine) {
    std::wstring command = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info_)) {
      throw std::runtime_error("cannot start " + Narrow(commandLine));
    }
  }
  ~ChildProcess() {
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info_.hProcess, 99);
      WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  HANDLE Process() const { return info_.hProcess; }
  DWORD ProcessId() const { return info_.dwProcessId; }
  DWORD ThreadId() const { return info_.dwThreadId; }
  // Ends the program through its message loop; its exit code, or nothing.
  std::optional<DWORD> Quit() {
    PostThreadMessageW(info_.dwThreadId, WM_QUIT, 0, 0);
    if (WaitForSingleObject(info_.hProcess, 10000) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION info_{};
};

class Event {
 public:
  explicit Event(const wchar_t* name) : handle_(CreateEventW(nullptr, TRUE, FALSE, name)) {
    if (handle_ == nullptr) throw std::runtime_error("cannot create an event");
  }
  ~Event() { CloseHandle(handle_); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

struct FindShown {
  DWORD processId;
  HWND found;
};

HWND ShownWindowOf(DWORD processId) {
  FindShown find{processId, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* f = reinterpret_cast<FindShown*>(data);
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        RECT r{};
        if (pid == f->processId && IsWindowVisible(window) && GetWindowRect(window, &r) && r.right > r.left) {
          f->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// The first visible top-level window of `child`, polled about every millisecond.
HWND AwaitShownWindow(const ChildProcess& child) {
  const LONGLONG start = Now();
  HWND window = nullptr;
  while ((window = ShownWindowOf(child.ProcessId())) == nullptr) {
    if (WaitForSingleObject(child.Process(), 1) != WAIT_TIMEOUT) throw std::runtime_error("a program ended early");
    if (TicksToMicroseconds(Now() - start) > 30e6) throw std::runtime_error("no window within 30 s");
  }
  return window;
}

// Asks `window` to close and waits for `child` to end; its exit code.
DWORD CloseAndWait(HWND window, const ChildProcess& child) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(child.Process(), 15000) != WAIT_OBJECT_0) throw std::runtime_error("a program did not close");
  DWORD code = 0;
  GetExitCodeProcess(child.Process(), &code);
  return code;
}

// bench_like_program.exe running, its window shown where `place` says (the rows keep
// off the program's window, so they keep off this one too); it shows its window once
// its hook is in place.
class LikeProgram {
 public:
  LikeProgram(const std::wstring& executable, const RECT& place)
      : child_(L"\"" + executable + L"\""), window_(AwaitShownWindow(child_)) {
    SetWindowPos(window_, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    Sleep(500);
  }
  DWORD ProcessId() const { return child_.ProcessId(); }
  // Closes the window; throws unless its hook saw at least `moves` events.
  void CloseAndCheck(int moves) {
    const DWORD seen = CloseAndWait(window_, child_);
    // A crash ends it with a status whose high bit is set, larger than any count.
    if (seen >= 0x80000000u) throw std::runtime_error("the like program failed");
    if (seen < static_cast<DWORD>(moves)) {
      throw std::runtime_error("the like program's hook saw " + std::to_string(seen) + " of " +
                               std::to_string(moves) + " events");
    }
  }

 private:
  ChildProcess child_;
  HWND window_;
};

// --- 1. the hook, end to end -----------------------------------------------------
//
// Wine calls a low-level hook in the hooking thread while the thread that called
// SendInput waits for the hook's answer: SendInput returns only after every hook
// has returned. So the time from the call of SendInput to its return is the
// latency the hook adds to the event, seen by the sender, with the hook process's
// own scheduling and its message loop included. The driver checks this at the
// start: a floor hook that spins for 2 ms must add about 2 ms to that time.
// The events are absolute moves along a row of the right-hand monitor, where no
// window lies, about one a millisecond as a fast mouse sends them.

// The pointer is put on kRowStart; the moves go to the pixels right of it.
constexpr POINT kRowStart{2300, 900};
constexpr int kRowLength = 600;

// Sends `count` moves and records how long each SendInput took; the last point.
POINT SendMoves(int count, Samples& samples, int& step) {
  POINT p{};
  for (int i = 0; i < count; ++i) {
    p = POINT{kRowStart.x + 1 + step % kRowLength, kRowStart.y};  // never where the pointer is put
    ++step;
    INPUT input = input::AbsoluteMove(p);
    const LONGLONG start = Now();
    const UINT sent = SendInput(1, &input, sizeof input);
    const LONGLONG end = Now();
    if (sent != 1) throw std::runtime_error("SendInput refused a move");
    samples.Add(end - start);
    Sleep(1);
  }
  return p;
}

// The CPU time the threads of a running process have used so far, in milliseconds,
// from the system's list of processes and their threads. (Under Wine
// GetProcessTimes answers with the calling process's own times whatever process it
// is asked about; the list holds each thread's times from Linux, in steps of its
// 10 ms clock tick.) A thread that ends takes its time out of the list; the
// programs' threads all live through a block of moves.
double ProcessCpuMilliseconds(DWORD processId) {
  // The documented layout of an entry of the list that follows each process's own.
  struct ThreadEntry {
    LARGE_INTEGER kernelTime, userTime, createTime;
    ULONG waitTime;
    PVOID startAddress;
    CLIENT_ID clientId;
    LONG priority, basePriority;
    ULONG contextSwitches, threadState, waitReason;
  };
  using Query = NTSTATUS(WINAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);
  static const auto query = fw::SystemProc<Query>(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation");
  if (query == nullptr) throw std::runtime_error("no NtQuerySystemInformation");
  constexpr auto kLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
  std::vector<std::uint64_t> buffer(1 << 16);  // 8-byte aligned, as the entries need
  NTSTATUS status = 0;
  ULONG needed = 0;
  while ((status = query(SystemProcessInformation, buffer.data(),
                         static_cast<ULONG>(buffer.size() * sizeof buffer[0]), &needed)) == kLengthMismatch) {
    buffer.resize(buffer.size() * 2);
  }
  if (status < 0) throw std::runtime_error("cannot list the processes");
  const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
  for (;;) {
    const auto* process = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(bytes);
    if (static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(process->UniqueProcessId)) == processId) {
      const auto* threads = reinterpret_cast<const ThreadEntry*>(process + 1);
      double total = 0;
      for (ULONG i = 0; i < process->NumberOfThreads; ++i) {
        total += static_cast<double>(threads[i].kernelTime.QuadPart + threads[i].userTime.QuadPart) / 1e4;
      }
      return total;
    }
    if (process->NextEntryOffset == 0) throw std::runtime_error("the process is not in the list");
    bytes += process->NextEntryOffset;
  }
}

// Microseconds of CPU time per move: `milliseconds` spent on the moves in `moves`.
double CpuPerMove(double milliseconds, std::size_t moves) {
  return moves == 0 ? 0.0 : 1000.0 * milliseconds / static_cast<double>(moves);
}

// SendMoves through a hook in the program `hooker` runs; when `cpu` is given, adds to
// it the CPU time that program used meanwhile (its hook and whatever its other
// threads do with the moves).
POINT SendMovesThrough(DWORD hooker, int count, Samples& samples, int& step, double* cpu) {
  if (cpu == nullptr) return SendMoves(count, samples, step);
  const double before = ProcessCpuMilliseconds(hooker);
  const POINT last = SendMoves(count, samples, step);
  *cpu += ProcessCpuMilliseconds(hooker) - before;
  return last;
}

// Runs `body` while the floor hook, spinning `spinMicroseconds` in it, is installed
// in a process of its own (its id handed to `body`); how many events the hook saw.
DWORD WithFloorHook(const std::wstring& floorExe, const std::function<void(DWORD)>& body,
                    int spinMicroseconds = 0) {
  const wchar_t* readyName = L"DorvaneBenchFloorReady";
  Event ready(readyName);
  std::wstring command = L"\"" + floorExe + L"\" " + readyName;
  if (spinMicroseconds > 0) command += L" " + std::to_wstring(spinMicroseconds);
  ChildProcess floor(command);
  HANDLE waits[2] = {ready.get(), floor.Process()};
  if (WaitForMultipleObjects(2, waits, FALSE, 10000) != WAIT_OBJECT_0) {
    throw std::runtime_error("the floor hook did not start");
  }
  Sleep(300);
  body(floor.ProcessId());
  const std::optional<DWORD> seen = floor.Quit();
  if (!seen) throw std::runtime_error("the floor hook did not end");
  return *seen;
}

// A block of moves through the floor hook; how many events the hook saw. The block
// functions below add the hooking process's CPU time to `cpu` when it is given.
DWORD FloorBlock(const std::wstring& floorExe, int count, Samples& samples, int& step, int spinMicroseconds = 0,
                 double* cpu = nullptr) {
  const DWORD seen = WithFloorHook(
      floorExe, [&](DWORD floor) { SendMovesThrough(floor, count, samples, step, cpu); }, spinMicroseconds);
  if (seen < static_cast<DWORD>(count)) {
    throw std::runtime_error("the floor hook saw " + std::to_string(seen) + " of " + std::to_string(count) +
                             " events");
  }
  return seen;
}

// A block of moves through the like program's hook, its window at `place`.
void LikeBlock(const std::wstring& likeExe, const RECT& place, int count, Samples& samples, int& step, double* cpu) {
  LikeProgram like(likeExe, place);
  SetCursorPos(kRowStart.x, kRowStart.y);
  Sleep(300);
  SendMovesThrough(like.ProcessId(), count, samples, step, cpu);
  like.CloseAndCheck(count);
}

// Where the program puts its window, from a start of its own.
RECT ProgramWindowPlace() {
  RECT window{};
  Program program;
  GetWindowRect(program.MainWindow(), &window);
  if (program.CloseAndWait() != 0) throw std::runtime_error("the program did not end cleanly");
  return window;
}

// Whether the program starts with its screen plate on (the modes "hook-plate" and
// "change-plate"): its settings file then says so, and nothing else.
bool plateOn = false;

e2e::Settings ProgramSettings() {
  if (!plateOn) return e2e::Settings::Fresh;
  const std::string file = "[FrmMain]\r\nMenuItemShowScreenReached_Checked=TRUE\r\n\r\n";
  if (!files::WriteFileBytes(e2e::SettingsFilePath(), file)) throw std::runtime_error("cannot write the settings");
  return e2e::Settings::Keep;
}

// A block of moves through the real program's hook, with logging on or off.
void RealBlock(bool logging, int count, Samples& samples, int& step, double* cpu) {
  Program program(ProgramSettings());
  HWND log = program.LogList();
  HWND panel = program.PositionPanel();
  if (log == nullptr || panel == nullptr) throw std::runtime_error("the main window lacks its log or position");
  if (logging) e2e::ClickWindow(program.LogSwitch());
  SetCursorPos(kRowStart.x, kRowStart.y);
  Sleep(300);
  const POINT last = SendMovesThrough(program.ProcessId(), count, samples, step, cpu);
  // Every move reached the hook: the label shows the last one.
  const std::wstring text = L"X: " + std::to_wstring(last.x) + L"  Y: " + std::to_wstring(last.y);
  if (!e2e::WaitFor(5000, [&] { return e2e::ShowsText(panel, POINT{9, 5}, text); })) {
    throw std::runtime_error("the program's position label did not follow the moves");
  }
  // The switch did what the block says.
  if (e2e::LogsAClick(program) != logging) throw std::runtime_error("logging was not as the block needs");
  if (program.CloseAndWait() != 0) throw std::runtime_error("the program did not end cleanly");
}

int HookEndToEnd() {
  const std::wstring floorExe = WindowsPath("BENCH_FLOOR_HOOK");
  const std::wstring likeExe = WindowsPath("BENCH_LIKE_PROGRAM");
  const RECT place = ProgramWindowPlace();
  SetCursorPos(kRowStart.x, kRowStart.y);
  int step = 0;

  // The method check: time spent inside a hook shows up in what is measured.
  constexpr int kSpin = 2000;
  Samples plain(300);
  Samples spinning(300);
  double plainCpu = 0;
  double spinningCpu = 0;
  DWORD seen = 0;
  for (int i = 0; i < 3; ++i) {
    seen += FloorBlock(floorExe, 100, plain, step, 0, &plainCpu);
    seen += FloorBlock(floorExe, 100, spinning, step, kSpin, &spinningCpu);
  }
  const double added = spinning.Median() - plain.Median();
  const bool methodHolds = added >= 0.9 * kSpin && added <= 1.5 * kSpin;
  // The same for the CPU time of the hooking process: the spin must show in it.
  const double cpuAdded = CpuPerMove(spinningCpu, spinning.Count()) - CpuPerMove(plainCpu, plain.Count());
  const bool cpuMethodHolds = cpuAdded >= 0.9 * kSpin && cpuAdded <= 1.5 * kSpin;
  Note(Format("end-to-end method check: a hook spinning %.0f us adds %.0f us to the median SendInput (%.0f -> %.0f us)",
              kSpin, added, plain.Median(), spinning.Median()) +
       Format(" and %.0f us to its process's CPU time per move", cpuAdded) +
       Format("; the hook saw %.0f events for %.0f moves", seen, static_cast<double>(plain.Count() + spinning.Count())));

  // The like program runs as two kinds, each its own blocks: together they are its
  // figure, and how far apart they come out shows how far one run can tell two
  // programs apart at all.
  enum Kind { kNone, kFloor, kLike, kLikeAgain, kLogOff, kLogOn, kKinds };
  // Twelve rounds, each kind following every other equally often (BalancedOrder).
  const int kRounds = std::getenv("BENCH_QUICK") ? 1 : 12;
  const int kBlock = std::getenv("BENCH_QUICK") ? 100 : 250;
  std::array<Samples, kKinds> samples{Samples(kRounds * kBlock), Samples(kRounds * kBlock), Samples(kRounds * kBlock),
                                      Samples(kRounds * kBlock), Samples(kRounds * kBlock), Samples(kRounds * kBlock)};
  std::array<double, kKinds> cpu{};  // milliseconds the hooking process used, all blocks
  for (int round = 0; round < kRounds; ++round) {
    for (const int kind : BalancedOrder(kKinds, round)) {
      Samples& s = samples[static_cast<std::size_t>(kind)];
      double* used = &cpu[static_cast<std::size_t>(kind)];
      switch (kind) {
        case kNone:
          Sleep(300);
          SendMoves(kBlock, s, step);
          break;
        case kFloor: FloorBlock(floorExe, kBlock, s, step, 0, used); break;
        case kLike:
        case kLikeAgain: LikeBlock(likeExe, place, kBlock, s, step, used); break;
        default: RealBlock(kind == kLogOn, kBlock, s, step, used); break;
      }
    }
  }

  const Samples& none = samples[kNone];
  const Samples& floor = samples[kFloor];
  const Samples& like = samples[kLike];
  const Samples& likeAgain = samples[kLikeAgain];
  Note(Format("end-to-end SendInput: no hook median %.0f us; floor hook median %.0f us, p99 %.0f us, max %.0f us",
              none.Median(), floor.Median(), floor.P99(), floor.Max()) +
       Format(", %.0f events over 1 ms; %.0f events per kind in blocks of %.0f", static_cast<double>(floor.CountOver(1000)),
              static_cast<double>(floor.Count()), kBlock) +
       Format("; 1 ms is %.2fx the floor's median, so the count over it is mostly the spread of Wine's own path",
              1000.0 / floor.Median()));
  const std::string method = methodHolds ? "" : " (method check failed)";
  const auto cpuPerMove = [&](int kind) {
    const auto k = static_cast<std::size_t>(kind);
    return CpuPerMove(cpu[k], samples[k].Count());
  };
  // The like program's figures: both its kinds together, per as many moves as one kind has.
  const auto likeCount = static_cast<double>(like.CountOver(1000));
  const auto likeAgainCount = static_cast<double>(likeAgain.CountOver(1000));
  const double likeOver = (likeCount + likeAgainCount) / 2;
  const double likeCpuPerMove = CpuPerMove(cpu[kLike] + cpu[kLikeAgain], like.Count() + likeAgain.Count());
  // Two copies of one program, in their own blocks of the same run: how far apart
  // the count comes out when nothing differs but the blocks' turns.
  Row("1b", "hook, end-to-end: events over 1 ms, the two copies of the program that shows the position as it moves",
      Format("%.0f and %.0f of %.0f each: %.2fx apart", likeCount, likeAgainCount, static_cast<double>(like.Count()),
             TimesApart(likeCount, likeAgainCount)),
      "report", "info");
  for (const int kind : {kLogOff, kLogOn}) {
    const Samples& real = samples[static_cast<std::size_t>(kind)];
    const std::string name = kind == kLogOff ? "logging off" : "logging on";
    MedianAndP99Rows("1b", "hook, end-to-end, " + name, real, floor, 1.3, 2.0, "%.2fx (%.0f / %.0f us)", method,
                     methodHolds);
    // The floor hook draws nothing, so its count of slow events is Wine's path alone:
    // for information. The slowest single event is one draw of the machine's load.
    const auto realOver = static_cast<double>(real.CountOver(1000));
    Row("1b", "hook, end-to-end, " + name + ": events over 1 ms vs floor, and the slowest event",
        Format("%.0f of %.0f (floor: %.0f); slowest %.0f us", realOver, static_cast<double>(real.Count()),
               static_cast<double>(floor.CountOver(1000)), real.Max()),
        "report", "info");
    // A program that shows where the pointer is redraws a label about as often as the
    // screen refreshes while it moves, as this one does: the count is held against
    // that program's in the same run. A count's spread from chance alone is about its
    // square root: under kFewSlowEvents each, two counts of one program come out 1.5x
    // apart too often to judge, and the counts are reported.
    constexpr double kFewSlowEvents = 30;
    const bool few = realOver < kFewSlowEvents && likeOver < kFewSlowEvents;
    Row("1b", "hook, end-to-end, " + name + ": events over 1 ms vs a program that shows the position as it moves",
        Format("%.0f of %.0f (that program: %.0f, its two copies' mean)", realOver, static_cast<double>(real.Count()),
               likeOver) +
            (few ? Format("; both under %.0f: reported", kFewSlowEvents) : std::string()),
        Format("<= 1.50x its count, both under %.0f: report", kFewSlowEvents),
        few ? "info" : Verdict(methodHolds && realOver <= 1.5 * likeOver));
    // The count above swings with the load on the machine from block to block; the
    // CPU time each process spends on the moves does not, and it is what a program
    // adds to every event's path on a shared machine.
    const double cpuRatio = likeCpuPerMove > 0 ? cpuPerMove(kind) / likeCpuPerMove : 0;
    Row("1b", "hook, end-to-end, " + name + ": CPU time of the process per move vs a program that shows the position as it moves",
        Format("%.2fx (%.0f / %.0f us)", cpuRatio, cpuPerMove(kind), likeCpuPerMove) +
            (cpuMethodHolds ? "" : " (method check failed)"),
        "<= 1.20x", Verdict(cpuMethodHolds && likeCpuPerMove > 0 && cpuRatio <= 1.2));
  }
  Note(Format("end-to-end SendInput through the like program (its hook on a thread of its own, the position label "
              "redrawn every 15 ms while the pointer moves), its first copy: median %.0f us, p99 %.0f us, %.0f events over 1 ms",
              like.Median(), like.P99(), likeCount) +
       Format("; CPU time of the hooking process per move: %.0f us for the floor hook, %.0f us for the like program",
              cpuPerMove(kFloor), likeCpuPerMove));
  return 0;
}

// --- 2b. a move right after a change of monitor, end to end -------------------------
//
// A change of monitor gives the program's user-interface thread milliseconds of
// work (the tray icon, the sound, Memo2); the hook answers from a thread of its
// own. So a move made right after a change should cost what a move right after a
// move on the same monitor costs. Each pair is an untimed move (onto the next
// monitor, or along the same one) and, at once, a timed move beside it. The same
// pairs through a bare hook in a process of its own, in alternated blocks, show
// what a jump onto another monitor costs the next move before any program's work.

// A row of pixels of one monitor that the moves walk along, away from the program's
// window (as in row 1b, no move goes over a window of the program).
struct Walk {
  int left;
  int width;
  int y;
  POINT At(int i) const { return POINT{left + i % width, y}; }
};

// For each monitor, the longest piece of a row near its bottom or top edge that
// keeps 10 pixels off `window`.
std::vector<Walk> WalksBeside(const std::vector<RECT>& monitors, const RECT& window) {
  std::vector<Walk> rows;
  for (const RECT& r : monitors) {
    Walk best{0, 0, 0};
    for (const int y : {static_cast<int>(r.bottom) - 14, static_cast<int>(r.top) + 14}) {
      const int left = r.left + 20;
      const int right = r.right - 20;
      const bool crosses = y >= window.top - 10 && y <= window.bottom + 10;
      const int pieces[2][2] = {{left, crosses ? std::min<int>(right, window.left - 10) : right},
                                {crosses ? std::max<int>(left, window.right + 10) : right, right}};
      for (const auto& piece : pieces) {
        if (piece[1] - piece[0] > best.width) best = Walk{piece[0], piece[1] - piece[0], y};
      }
    }
    if (best.width < 50) throw std::runtime_error("no row of a monitor keeps off the program's window");
    rows.push_back(best);
  }
  return rows;
}

// The time SendInput takes for one move: the hooks' answer included.
LONGLONG SendTimedMove(POINT to) {
  INPUT input = input::AbsoluteMove(to);
  const LONGLONG start = Now();
  if (SendInput(1, &input, sizeof input) != 1) throw std::runtime_error("SendInput refused a move");
  return Now() - start;
}

enum PairKind { kSamePair, kChangePair, kPairKinds };
using PairSamples = std::array<Samples, kPairKinds>;

// `pairs` pairs of each kind through whatever hooks are installed. The kinds take
// turns pair by pair, each first in every other turn, so that the load of a shared
// machine falls on both alike. `monitor` is where the pointer is, and stays so.
void MovePairs(int pairs, const std::vector<Walk>& rows, int& monitor, int& step, PairSamples& after) {
  // Longer than the program's work after a change (tens of milliseconds under Wine),
  // so that each pair starts from a program at rest.
  constexpr DWORD kPause = 80;
  const int count = static_cast<int>(rows.size());
  for (int turn = 0; turn < pairs; ++turn) {
    for (int k = 0; k < kPairKinds; ++k) {
      const int kind = (k + turn) % kPairKinds;
      if (kind == kChangePair) monitor = (monitor + 1) % count;
      const Walk& row = rows[static_cast<std::size_t>(monitor)];
      SendTimedMove(row.At(step++));
      after[static_cast<std::size_t>(kind)].Add(SendTimedMove(row.At(step++)));
      Sleep(kPause);
    }
  }
}

int ChangeEndToEnd() {
  const std::wstring floorExe = WindowsPath("BENCH_FLOOR_HOOK");
  const std::wstring likeExe = WindowsPath("BENCH_LIKE_PROGRAM");
  const std::vector<RECT> monitors = input::MonitorRects();
  const int count = static_cast<int>(monitors.size());
  if (count < 2) throw std::runtime_error("needs two monitors or more");
  const bool quick = std::getenv("BENCH_QUICK") != nullptr;
  // Eight rounds, each hook following each other equally often (BalancedOrder).
  const int kRounds = quick ? 1 : 8;
  const int kPairs = quick ? 50 : 63;  // of each kind, per block
  const auto capacity = static_cast<std::size_t>(kRounds * kPairs);
  PairSamples real{Samples(capacity), Samples(capacity)};
  PairSamples floor{Samples(capacity), Samples(capacity)};
  // The like program runs as two kinds, each in blocks of its own: together they are
  // its figure, and how far apart their medians and p99s come out is what one run can
  // tell apart.
  std::array<PairSamples, 2> likeCopies{PairSamples{Samples(capacity), Samples(capacity)},
                                        PairSamples{Samples(capacity), Samples(capacity)}};
  const RECT window = ProgramWindowPlace();
  const std::vector<Walk> rows = WalksBeside(monitors, window);
  int monitor = 0;
  int step = 1;
  const POINT start = rows[0].At(0);
  SetCursorPos(start.x, start.y);
  for (int round = 0; round < kRounds; ++round) {
    enum Hook { kBare, kLikeProgram, kLikeAgain, kProgram, kHooks };
    for (const int hook : BalancedOrder(kHooks, round)) {
      if (hook == kBare) {
        // The floor: what a jump onto another monitor costs the next move whatever the
        // hook does (Wine's own path, the X server).
        WithFloorHook(floorExe, [&](DWORD) { MovePairs(kPairs, rows, monitor, step, floor); });
        continue;
      }
      if (hook == kLikeProgram || hook == kLikeAgain) {
        // What showing a change costs the next move when it is done at the least
        // cost: the tray icon, the sound and the monitors' text.
        LikeProgram program(likeExe, window);
        MovePairs(kPairs, rows, monitor, step, likeCopies[hook == kLikeProgram ? 0 : 1]);
        program.CloseAndCheck(2 * kPairKinds * kPairs);  // two moves a pair
        continue;
      }
      Program program(ProgramSettings());
      const HWND memo = program.Memo2();
      if (memo == nullptr) throw std::runtime_error("the main window lacks Memo2");
      RECT now{};
      GetWindowRect(program.MainWindow(), &now);
      if (!EqualRect(&now, &window)) throw std::runtime_error("the window is not where it was at the first start");
      Sleep(500);
      MovePairs(kPairs, rows, monitor, step, real);
      // The program followed: Memo2 names the monitor of the last move.
      const std::wstring expected = L"Current Monitor (mdNearest) : " + std::to_wstring(monitor);
      if (!e2e::WaitFor(5000, [&] { return e2e::WindowText(memo).rfind(expected, 0) == 0; })) {
        throw std::runtime_error("Memo2 did not follow the changes of monitor");
      }
      if (program.CloseAndWait() != 0) throw std::runtime_error("the program did not end cleanly");
    }
  }

  PairSamples like{Samples(2 * capacity), Samples(2 * capacity)};
  for (const PairSamples& copy : likeCopies) {
    for (int k = 0; k < kPairKinds; ++k) like[static_cast<std::size_t>(k)].AddAll(copy[static_cast<std::size_t>(k)]);
  }

  const std::string layout = std::to_string(count) + " monitors";
  const auto ratio = [](const PairSamples& s, double q) {
    return s[kChangePair].Quantile(q) / s[kSamePair].Quantile(q);
  };
  // A move after a same-monitor move follows no change to show: what showing one
  // costs the next move is reported here and judged against the like program below.
  for (const double q : {0.5, 0.99}) {
    const char* name = q == 0.5 ? "median" : "p99";
    const double program = ratio(real, q);
    const double bare = ratio(floor, q);
    Row("2b", std::string("move right after a change vs after a same-monitor move, ") + layout + ", end to end: " + name,
        Format("%.2fx (%.0f / %.0f us)", program, real[kChangePair].Quantile(q), real[kSamePair].Quantile(q)) +
            Format("; a bare hook: %.2fx (%.0f / %.0f us)", bare, floor[kChangePair].Quantile(q),
                   floor[kSamePair].Quantile(q)),
        "report", "info");
  }
  // Two copies of one program in the same run: the resolution of the rows below.
  for (const double q : {0.5, 0.99}) {
    const double first = likeCopies[0][kChangePair].Quantile(q);
    const double second = likeCopies[1][kChangePair].Quantile(q);
    Row("2b",
        std::string("move right after a change through the two copies of the program that shows the change at the least cost, ") +
            layout + ": " + (q == 0.5 ? "median" : "p99"),
        Format("%.0f and %.0f us: %.2fx apart", first, second, TimesApart(first, second)),
        "report", "info");
  }
  // The program against the like program, move by kind of move: both show the change
  // on their user-interface threads while their hooks answer from threads of their
  // own. The median allows what the run's two copies of the like program come apart
  // by; the p99, a tail of a few events per thousand, more.
  for (const double q : {0.5, 0.99}) {
    const char* name = q == 0.5 ? "median" : "p99";
    const double limit = q == 0.5 ? 1.1 : 1.3;
    const double after = real[kChangePair].Quantile(q) / like[kChangePair].Quantile(q);
    Row("2b",
        std::string("move right after a change vs the same through a program that shows the change at the least cost, ") +
            layout + ": " + name,
        Format("%.2fx (%.0f / %.0f us)", after, real[kChangePair].Quantile(q), like[kChangePair].Quantile(q)) +
            Format("; that program after a change vs after a same-monitor move: %.2fx", ratio(like, q)),
        Format("<= %.2fx", limit), Verdict(after <= limit));
  }
  Note(Format("move after a change, %.0f monitors: %.0f pairs of each kind through the program and as many through "
              "the bare hook and each copy of the like program, 80 ms apart; slowest after a change %.0f us",
              count, static_cast<double>(real[kChangePair].Count()), real[kChangePair].Max()) +
       Format(", after a same-monitor move %.0f us", real[kSamePair].Max()));
  return 0;
}

// --- 4. start-up -------------------------------------------------------------------

struct Start {
  double milliseconds;  // from the call that creates the process to its window shown
  double privateBytes;  // the private memory of the running program, its window shown
};

// From the call that creates the process to its first visible top-level window,
// polled about every millisecond; half a second later its private memory is read;
// then the window is closed and the process waited for.
Start StartUp(const std::wstring& executable) {
  const LONGLONG start = Now();
  ChildProcess child(L"\"" + executable + L"\"");
  const HWND window = AwaitShownWindow(child);
  const LONGLONG shown = Now();
  Sleep(500);
  const auto privateBytes = static_cast<double>(PrivateBytes(child.Process()));
  CloseAndWait(window, child);
  return {TicksToMicroseconds(shown - start) / 1000.0, privateBytes};
}

int StartUpTime() {
  const std::wstring program = e2e::ExecutableWindowsPath();
  const std::wstring minimal = WindowsPath("BENCH_MINIMAL_WINDOW");
  const std::wstring like = WindowsPath("BENCH_LIKE_PROGRAM");
  const std::wstring settings = e2e::SettingsFilePath();
  // The program starts as at log-on, with the settings file its previous run left
  // (the first start below writes it); for information, also as on its very first
  // day, without one.
  const auto firstStart = [&] {
    DeleteFileW(settings.c_str());
    return StartUp(program);
  };
  // One start of each warms the caches; then they alternate. The like program runs
  // twice in each round, as two kinds: taken together they are its figures, and how
  // far apart their two medians come out is how finely a run can tell two programs
  // apart at all.
  firstStart();
  StartUp(minimal);
  StartUp(like);
  // Three times ten rounds, each kind following every other equally often
  // (BalancedOrder): a first start's close writes a new settings file, which slows
  // whatever starts next.
  const int kStarts = std::getenv("BENCH_QUICK") ? 3 : 30;
  enum Kind { kProgram, kMinimal, kLike, kFirst, kLikeAgain, kKinds };
  std::array<std::vector<double>, kKinds> times;
  std::array<std::vector<double>, kKinds> memory;
  for (int i = 0; i < kStarts; ++i) {
    for (const int kind : BalancedOrder(kKinds, i)) {
      Start s{};
      switch (kind) {
        case kProgram: s = StartUp(program); break;
        case kMinimal: s = StartUp(minimal); break;
        case kLike:
        case kLikeAgain: s = StartUp(like); break;
        default: s = firstStart(); break;
      }
      times[static_cast<std::size_t>(kind)].push_back(s.milliseconds);
      memory[static_cast<std::size_t>(kind)].push_back(s.privateBytes);
    }
  }
  if (GetFileAttributesW(settings.c_str()) == INVALID_FILE_ATTRIBUTES) {
    throw std::runtime_error("the program left no settings file");
  }
  const auto bothLikeCopies = [](const std::vector<double>& one, const std::vector<double>& other) {
    std::vector<double> both = one;
    both.insert(both.end(), other.begin(), other.end());
    return MedianOf(std::move(both));
  };
  const double real = MedianOf(times[kProgram]);
  const double floor = MedianOf(times[kMinimal]);
  const double likeFloor = bothLikeCopies(times[kLike], times[kLikeAgain]);
  const double ratio = real / floor;
  const double likeRatio = real / likeFloor;
  // The minimal window does less than any program of this kind must before its
  // window shows: for information.
  Row("4", "start-up to main window shown (settings file of the previous run) vs minimal window program",
      Format("%.2fx (%.0f / %.0f ms median of %.0f alternated starts)", ratio, real, floor, kStarts), "report",
      "info");
  // The like program does what any program of this kind must before its window shows;
  // the program also shows its own window definition (more controls, panels,
  // switches), restores its place and options, and reads its settings: up to 1.3x.
  Row("4", "start-up vs a program that also has the manifest, an EDIT, a LISTBOX, a label, the shell folder, icons, a tray icon and a hook thread",
      Format("%.2fx (%.0f / %.0f ms, its two copies' starts together); that program vs the minimal one: %.2fx",
             likeRatio, real, likeFloor, likeFloor / floor),
      "<= 1.30x", Verdict(likeRatio <= 1.3));
  const double likeFirst = MedianOf(times[kLike]);
  const double likeAgain = MedianOf(times[kLikeAgain]);
  Row("4", "start-up of the like program's two copies, each a kind of its own in the same rounds (the run's resolution)",
      Format("%.0f and %.0f ms: %.2fx apart", likeFirst, likeAgain, TimesApart(likeFirst, likeAgain)), "report", "info");
  Row("4", "start-up without a settings file (the first start ever) vs minimal window program",
      Format("%.2fx (%.0f / %.0f ms)", MedianOf(times[kFirst]) / floor, MedianOf(times[kFirst]), floor), "report",
      "info");

  const double megabyte = 1048576.0;
  const double realMemory = MedianOf(memory[kProgram]);
  const double floorMemory = MedianOf(memory[kMinimal]);
  const double likeMemory = bothLikeCopies(memory[kLike], memory[kLikeAgain]);
  const double memoryRatio = realMemory / floorMemory;
  Row("9", "private memory, window shown, vs minimal window program",
      Format("%.2fx (%.1f / %.1f MB median of %.0f starts)", memoryRatio, realMemory / megabyte,
             floorMemory / megabyte, kStarts) +
          Format("; the program with the manifest, the controls, the tray icon and a hook thread: %.1f MB", likeMemory / megabyte),
      "report", "info");
  // Under Wine the minimal program's figure is mostly Wine's own, and it holds none of
  // what a program of this kind must (a second thread alone is about 1 MB): the target
  // is against the like program, which holds it, and leaves Dorvane a tenth for its own.
  const double likeMemoryRatio = realMemory / likeMemory;
  Row("9", "private memory, window shown, vs the program with the manifest, the controls, the tray icon and a hook thread",
      Format("%.2fx (%.1f / %.1f MB)", likeMemoryRatio, realMemory / megabyte, likeMemory / megabyte), "<= 1.10x",
      Verdict(likeMemory > 0 && likeMemoryRatio <= 1.1));
  Note(Format("private memory half a second after the window shows: %.1f MB for the minimal window program, "
              "%.1f MB more for the program with the manifest, the controls, the shell folder, the tray icon and a hook thread, "
              "%.1f MB more for Dorvane",
              floorMemory / megabyte, (likeMemory - floorMemory) / megabyte, (realMemory - likeMemory) / megabyte) +
       (UnderWine() ? " (Wine's figure: the process's resident anonymous memory, Wine's own included)" : ""));
  return 0;
}

// --- 6. the executable ---------------------------------------------------------------

template <typename T>
T ReadAt(const std::vector<char>& file, std::size_t offset) {
  if (offset + sizeof(T) > file.size()) throw std::runtime_error("the executable is cut short");
  T value{};
  std::memcpy(&value, file.data() + offset, sizeof(T));
  return value;
}

std::string StringAt(const std::vector<char>& file, std::size_t offset) {
  std::string s;
  while (offset < file.size() && file[offset] != '\0') s += file[offset++];
  return s;
}

IMAGE_NT_HEADERS64 NtHeaders(const std::vector<char>& file, std::size_t& sections) {
  const auto dos = ReadAt<IMAGE_DOS_HEADER>(file, 0);
  if (dos.e_magic != IMAGE_DOS_SIGNATURE) throw std::runtime_error("not an executable");
  const auto nt = ReadAt<IMAGE_NT_HEADERS64>(file, static_cast<std::size_t>(dos.e_lfanew));
  if (nt.Signature != IMAGE_NT_SIGNATURE || nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
    throw std::runtime_error("not a 64-bit PE file");
  }
  sections = static_cast<std::size_t>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
             nt.FileHeader.SizeOfOptionalHeader;
  return nt;
}

// The bytes of the file up to the end of its last section that is not debugging
// information: what is left once the debugging information is stripped.
std::size_t SizeWithoutDebugInformation(const std::vector<char>& file) {
  std::size_t sections = 0;
  const IMAGE_NT_HEADERS64 nt = NtHeaders(file, sections);
  // Names longer than eight characters are "/offset" into the COFF string table.
  const std::size_t strings = nt.FileHeader.PointerToSymbolTable + nt.FileHeader.NumberOfSymbols * 18u;
  std::size_t end = nt.OptionalHeader.SizeOfHeaders;
  for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
    const auto s = ReadAt<IMAGE_SECTION_HEADER>(file, sections + i * sizeof(IMAGE_SECTION_HEADER));
    const char* raw = reinterpret_cast<const char*>(s.Name);
    std::string name(raw, std::find(raw, raw + IMAGE_SIZEOF_SHORT_NAME, '\0'));
    if (!name.empty() && name[0] == '/' && nt.FileHeader.PointerToSymbolTable != 0) {
      name = StringAt(file, strings + std::strtoul(name.c_str() + 1, nullptr, 10));
    }
    if (name.rfind(".debug", 0) == 0) continue;
    end = std::max<std::size_t>(end, s.PointerToRawData + s.SizeOfRawData);
  }
  return end;
}

// The names of the DLLs that the PE file imports, delay-loaded ones included.
std::vector<std::string> ImportedDlls(const std::vector<char>& file) {
  std::size_t sections = 0;
  const IMAGE_NT_HEADERS64 nt = NtHeaders(file, sections);
  const auto fileOffset = [&](DWORD rva) -> std::size_t {
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
      const auto s = ReadAt<IMAGE_SECTION_HEADER>(file, sections + i * sizeof(IMAGE_SECTION_HEADER));
      const DWORD size = std::max(s.Misc.VirtualSize, s.SizeOfRawData);
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + size) return rva - s.VirtualAddress + s.PointerToRawData;
    }
    throw std::runtime_error("an address outside every section");
  };
  std::vector<std::string> names;
  const IMAGE_DATA_DIRECTORY imports = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress != 0) {
    for (std::size_t at = fileOffset(imports.VirtualAddress);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
      const auto d = ReadAt<IMAGE_IMPORT_DESCRIPTOR>(file, at);
      if (d.Name == 0) break;
      names.push_back(StringAt(file, fileOffset(d.Name)));
    }
  }
  const IMAGE_DATA_DIRECTORY delayed = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT];
  if (delayed.VirtualAddress != 0) {
    for (std::size_t at = fileOffset(delayed.VirtualAddress);; at += sizeof(IMAGE_DELAYLOAD_DESCRIPTOR)) {
      const auto d = ReadAt<IMAGE_DELAYLOAD_DESCRIPTOR>(file, at);
      if (d.DllNameRVA == 0) break;
      names.push_back(StringAt(file, fileOffset(d.DllNameRVA)) + " (delayed)");
    }
  }
  return names;
}

int Executable() {
  const std::wstring path = e2e::ExecutableWindowsPath();
  std::ifstream in(path.c_str(), std::ios::binary);
  const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (file.empty()) throw std::runtime_error("cannot read the executable");
  const std::size_t stripped = SizeWithoutDebugInformation(file);
  Row("6", "executable size",
      Format("%.0f KiB without debugging information (the file: %.0f KiB)",
             static_cast<double>(stripped) / 1024.0, static_cast<double>(file.size()) / 1024.0),
      "report", "info");

  // A system DLL is one that the system folder holds: Wine's mirrors Windows's.
  wchar_t folder[MAX_PATH]{};
  GetSystemDirectoryW(folder, MAX_PATH);
  std::string list;
  std::string foreign;
  for (const std::string& name : ImportedDlls(file)) {
    const std::string dll = name.substr(0, name.find(' '));
    const std::wstring where = std::wstring(folder) + L"\\" + std::wstring(dll.begin(), dll.end());
    if (GetFileAttributesW(where.c_str()) == INVALID_FILE_ATTRIBUTES) foreign += (foreign.empty() ? "" : ", ") + dll;
    list += (list.empty() ? "" : ", ") + name;
  }
  Row("6", "imported DLLs", list.empty() ? std::string("none") : list, "system DLLs only",
      foreign.empty() && !list.empty() ? "PASS" : "FAIL (" + foreign + ")");
  return 0;
}

// --- 7. the program at rest ---------------------------------------------------------
//
// The pointer still for a minute, as the system sees the program from outside:
// the context switches of all its threads (Linux's count for each of the Wine
// process's threads: each one a wait that ended, or a thread pre-empted) and its
// CPU time, window shown, then hidden in the tray. Beside it, over the same
// seconds, the floor: a program with a window, a low-level mouse hook and a
// message loop, its window shown and then hidden alike. Both had the same input
// before the rest, so both hooks were heard, and whatever the program arms when
// input stops has had its chance to run out.

// A pattern for pgrep that matches the command line Wine shows for a program
// started from the file `path` (Unix or Windows, as the environment gives it),
// whatever its separators, and not the command line of a shell that holds the
// pattern itself. The whole path tells this run's programs from the same programs
// of other sessions on the machine.
std::string CommandLinePattern(const char* variable) {
  const char* path = std::getenv(variable);
  if (path == nullptr || *path == '\0') throw std::runtime_error(std::string(variable) + " is not set");
  std::string pattern = path;
  if (pattern.size() > 2 && pattern[1] == ':') pattern.erase(0, 2);
  while (!pattern.empty() && (pattern[0] == '/' || pattern[0] == '\\')) pattern.erase(0, 1);
  for (char& c : pattern) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '.';
  }
  if (pattern.empty()) throw std::runtime_error(std::string(variable) + " names no file");
  return "[" + pattern.substr(0, 1) + "]" + pattern.substr(1);
}

// The context switches so far of every thread of each Wine process whose command
// line matches `patterns[i]`, summed per pattern, read on the Unix side. (The Wine
// processes' own /proc entries other than their threads' status cannot be read;
// no double quote: the command travels inside one.)
std::vector<double> ContextSwitches(const std::vector<std::string>& patterns) {
  const std::string file = "/tmp/dorvane-bench-switches-" + std::to_string(GetCurrentProcessId());
  // A Unix program started from Wine sees Wine's PATH.
  std::string command = "PATH=/usr/bin:/bin; : >" + file + ".part;";
  for (const std::string& pattern : patterns) {
    command += " n=0; for p in $(pgrep -f '" + pattern + "'); do"
               " for t in /proc/$p/task/*/status; do"
               " n=$((n + $(awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {print s + 0}' $t)));"
               " done; done; echo $n >>" + file + ".part;";
  }
  // Wine does not wait for a Unix program it started: the counts appear whole, in one step.
  command += " mv " + file + ".part " + file;
  std::string windowsFile = "Z:" + file;
  std::replace(windowsFile.begin(), windowsFile.end(), '/', '\\');
  DeleteFileA(windowsFile.c_str());
  if (e2e::RunUnixShell(command) != 0) throw std::runtime_error("cannot count context switches");
  if (!e2e::WaitFor(10000, [&] { return GetFileAttributesA(windowsFile.c_str()) != INVALID_FILE_ATTRIBUTES; })) {
    throw std::runtime_error("the context switches were not counted");
  }
  std::ifstream in(windowsFile);
  std::vector<double> counts;
  double count = 0;
  while (in >> count) counts.push_back(count);
  in.close();
  DeleteFileA(windowsFile.c_str());
  if (counts.size() != patterns.size()) throw std::runtime_error("the context switches could not be read");
  return counts;
}

struct RestBlock {
  double seconds = 0;
  std::array<double, 2> switches{};  // the program, the floor
  std::array<double, 2> cpu{};       // milliseconds
};

RestBlock RestFor(int milliseconds, DWORD program, DWORD floor) {
  static const std::vector<std::string> patterns = {CommandLinePattern("DORVANE_EXE"),
                                                    CommandLinePattern("BENCH_FLOOR_HOOK")};
  RestBlock block;
  const std::vector<double> before = ContextSwitches(patterns);
  // A running process has switched context before: none counted is none found.
  if (before[0] <= 0 || before[1] <= 0) throw std::runtime_error("a program's threads were not found");
  const std::array<double, 2> cpuBefore{ProcessCpuMilliseconds(program), ProcessCpuMilliseconds(floor)};
  const ULONGLONG start = GetTickCount64();
  Sleep(static_cast<DWORD>(milliseconds));
  const std::vector<double> after = ContextSwitches(patterns);
  block.seconds = static_cast<double>(GetTickCount64() - start) / 1000.0;
  for (std::size_t i = 0; i < 2; ++i) {
    block.switches[i] = after[i] - before[i];
    block.cpu[i] = (i == 0 ? ProcessCpuMilliseconds(program) : ProcessCpuMilliseconds(floor)) - cpuBefore[i];
  }
  return block;
}

int AtRest() {
  const bool quick = std::getenv("BENCH_QUICK") != nullptr;
  const int kQuietBefore = quick ? 5000 : 60000;
  const int kBlock = quick ? 10000 : 60000;
  const std::wstring floorExe = WindowsPath("BENCH_FLOOR_HOOK");
  SetCursorPos(kRowStart.x, kRowStart.y);

  const wchar_t* readyName = L"DorvaneBenchFloorReady";
  Event ready(readyName);
  ChildProcess floor(L"\"" + floorExe + L"\" " + readyName + L" window");
  HANDLE waits[2] = {ready.get(), floor.Process()};
  if (WaitForMultipleObjects(2, waits, FALSE, 10000) != WAIT_OBJECT_0) {
    throw std::runtime_error("the floor hook did not start");
  }
  const HWND floorWindow = AwaitShownWindow(floor);
  Program program;
  HWND main = program.MainWindow();
  Sleep(1000);
  // The same last input for both: moves that both hooks see, then nothing.
  for (int i = 1; i <= 20; ++i) {
    INPUT input = input::AbsoluteMove(POINT{kRowStart.x + i * 10, kRowStart.y});
    SendInput(1, &input, sizeof input);
    Sleep(10);
  }
  const auto installs = [&] { return reinterpret_cast<std::uintptr_t>(GetPropW(main, L"Dorvane.HookInstalls")); };
  const std::uintptr_t installsBefore = installs();
  Sleep(static_cast<DWORD>(kQuietBefore));
  const RestBlock shown = RestFor(kBlock, program.ProcessId(), floor.ProcessId());

  // Hiding is no input: the rest goes on.
  PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ShowWindow(floorWindow, SW_HIDE);
  Sleep(3000);
  if (IsWindowVisible(main)) throw std::runtime_error("minimising did not hide the window");
  const RestBlock hidden = RestFor(kBlock, program.ProcessId(), floor.ProcessId());
  if (installs() != installsBefore) throw std::runtime_error("the hook was installed again at rest");
  if (program.CloseAndWait() != 0) throw std::runtime_error("the program did not end cleanly");
  if (!floor.Quit()) throw std::runtime_error("the floor hook did not end");

  const std::string after = Format("from %.0f s after the last input", kQuietBefore / 1000.0);
  const auto report = [&](const std::string& where, const RestBlock& block) {
    const double programRate = block.switches[0] / block.seconds;
    const double floorRate = block.switches[1] / block.seconds;
    Row("7", "at rest, " + where + ", " + after +
                 ": context switches a second, all threads, vs a program with a window, a low-level hook and a "
                 "message loop",
        Format("%+.2f (%.2f / %.2f, over %.0f s)", programRate - floorRate, programRate, floorRate, block.seconds),
        "<= +0.30", Verdict(programRate - floorRate <= 0.3));
    Row("7", "at rest, " + where + ": CPU time a minute, all threads, vs that program",
        Format("%.0f vs %.0f ms (in 10 ms clock ticks)", block.cpu[0] * 60 / block.seconds,
               block.cpu[1] * 60 / block.seconds),
        "report", "info");
  };
  report("window shown", shown);
  report("hidden in the tray", hidden);
  return 0;
}

// A mode again with the program's screen plate on; its rows say so.
template <int (*Mode)()>
int WithPlate() {
  plateOn = true;
  RowCondition() = "screen plate on: ";
  return Mode();
}

}  // namespace
}  // namespace dorvane::bench

int main(int argc, char** argv) {
  using namespace dorvane::bench;
  return RunMode("bench_outside", argc, argv,
                 {{"hook", &HookEndToEnd},
                  {"change", &ChangeEndToEnd},
                  {"hook-plate", &WithPlate<&HookEndToEnd>},
                  {"change-plate", &WithPlate<&ChangeEndToEnd>},
                  {"startup", &StartUpTime},
                  {"rest", &AtRest},
                  {"executable", &Executable}});
}
