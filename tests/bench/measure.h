#pragma once
// Timing, statistics and the result lines shared by the benchmark programs.
//
// Every program prints its results as tab-separated lines that scripts/bench
// gathers into one table:
//   ROW <id> <what> <measured> <target> <PASS|FAIL|info>
//   NOTE <text>

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvane::bench {

// The order in which `kinds` kinds take their turns in round `round`, balanced for
// what one leaves behind for the next: a process's end (a file flushed, the shell's
// icon removed) slows what starts after it, so a fixed rotation, where each kind
// always follows the same other kind, favours the kinds that follow a light one.
// Rows of a Williams square: over `kinds` rounds (twice as many for an odd number
// of kinds) each kind takes every place and follows every other kind equally often.
inline std::vector<int> BalancedOrder(int kinds, int round) {
  std::vector<int> order(static_cast<std::size_t>(kinds));
  const int row = round % kinds;
  for (int j = 0; j < kinds; ++j) {
    const int base = j == 0 ? 0 : (j % 2 == 1 ? (j + 1) / 2 : kinds - j / 2);
    order[static_cast<std::size_t>(j)] = (base + row) % kinds;
  }
  if (kinds % 2 == 1 && (round / kinds) % 2 == 1) std::reverse(order.begin(), order.end());
  return order;
}

inline LONGLONG Now() {
  LARGE_INTEGER t{};
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

inline double TicksToMicroseconds(LONGLONG ticks) {
  static const double frequency = [] {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  return static_cast<double>(ticks) * 1e6 / frequency;
}

// Durations, stored into room reserved up front so that recording allocates
// nothing between two measurements: performance-counter ticks, or nanoseconds of
// CPU time for samples made with Samples::Nanoseconds.
class Samples {
 public:
  explicit Samples(std::size_t capacity) { values_.reserve(capacity); }
  static Samples Nanoseconds(std::size_t capacity) {
    Samples samples(capacity);
    samples.nanoseconds_ = true;
    return samples;
  }
  void Add(LONGLONG value) {
    if (values_.size() < values_.capacity()) values_.push_back(value);
  }
  // Every value of `other`, which must hold the same unit, as far as the room allows.
  void AddAll(const Samples& other) {
    for (const LONGLONG value : other.values_) Add(value);
  }
  std::size_t Count() const { return values_.size(); }
  // The q-quantile (0..1) in microseconds, nearest rank.
  double Quantile(double q) const {
    if (values_.empty()) return 0;
    std::vector<LONGLONG> sorted = values_;
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(rank), sorted.end());
    return Microseconds(sorted[rank]);
  }
  double Median() const { return Quantile(0.5); }
  double P99() const { return Quantile(0.99); }
  double Max() const { return values_.empty() ? 0 : Microseconds(*std::max_element(values_.begin(), values_.end())); }
  std::size_t CountOver(double microseconds) const {
    std::size_t n = 0;
    for (LONGLONG v : values_) n += Microseconds(v) > microseconds;
    return n;
  }
  // "#index: microseconds" of the first `limit` samples over `microseconds`, in the
  // order they were taken: whether the slow ones are the first ones or scattered.
  std::string ListOver(double microseconds, std::size_t limit = 8) const {
    std::string list;
    for (std::size_t i = 0; i < values_.size() && limit > 0; ++i) {
      if (Microseconds(values_[i]) <= microseconds) continue;
      const long rounded = std::lround(Microseconds(values_[i]));
      list += (list.empty() ? "#" : ", #") + std::to_string(i) + ": " + std::to_string(rounded) + " us";
      --limit;
    }
    return list.empty() ? "none" : list;
  }

 private:
  double Microseconds(LONGLONG value) const {
    return nanoseconds_ ? static_cast<double>(value) / 1000.0 : TicksToMicroseconds(value);
  }
  std::vector<LONGLONG> values_;
  bool nanoseconds_ = false;
};

inline std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

// The median of `values` (the mean of the middle two for an even count); 0 for none.
inline double MedianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// How many times the larger of two figures is the smaller, the smaller taken as at
// least 1: how far apart two copies of one program came out.
inline double TimesApart(double a, double b) { return std::max(a, b) / std::max(std::min(a, b), 1.0); }

inline const char* Verdict(bool holds) { return holds ? "PASS" : "FAIL"; }

// Set by a mode that repeats rows under another condition (the screen plate on):
// it goes before each row's text, so the table tells the two runs apart.
inline std::string& RowCondition() {
  static std::string condition;
  return condition;
}

inline void Row(const std::string& id, const std::string& what, const std::string& measured,
                const std::string& target, const std::string& status) {
  const std::string text = RowCondition() + what;
  std::printf("ROW\t%s\t%s\t%s\t%s\t%s\n", id.c_str(), text.c_str(), measured.c_str(), target.c_str(),
              status.c_str());
  std::fflush(stdout);
}

// The two rows "<what>: median vs floor" and "<what>: p99 vs floor" of `real`
// against `floor`. `figures` formats each row's ratio and its two figures in
// microseconds ("%.2fx (%.1f / %.1f us)"); `after` follows them. A row passes when
// its ratio is within its limit and the measurement is `sound`.
inline void MedianAndP99Rows(const std::string& id, const std::string& what, const Samples& real,
                             const Samples& floor, double medianLimit, double p99Limit, const char* figures,
                             const std::string& after = "", bool sound = true) {
  const auto row = [&](const char* statistic, double measured, double floorValue, double limit) {
    const double ratio = measured / floorValue;
    Row(id, what + ": " + statistic + " vs floor", Format(figures, ratio, measured, floorValue) + after,
        Format("<= %.2fx", limit), Verdict(sound && ratio <= limit));
  };
  row("median", real.Median(), floor.Median(), medianLimit);
  row("p99", real.P99(), floor.P99(), p99Limit);
}

inline void Note(const std::string& text) {
  std::printf("NOTE\t%s\n", text.c_str());
  std::fflush(stdout);
}

// The CPU time the calling thread has spent, in nanoseconds: a clock that stands
// still while the thread waits or is pre-empted, so that a duration taken with it
// is the thread's own work.
// - Under Wine (on Linux, x86-64) the thread is a Linux thread, and Linux's clock of
//   the thread's CPU time (CLOCK_THREAD_CPUTIME_ID, nanoseconds) is read with a
//   system call. Wine's own counters do not serve: QueryThreadCycleTime fails with
//   ERROR_CALL_NOT_IMPLEMENTED, and GetThreadTimes counts 10 ms clock ticks and
//   costs a read of a /proc file each time (about a tenth of a millisecond).
// - On Windows, QueryThreadCycleTime's cycles (which count only while the thread
//   runs), turned into time with the rate the cycles advance at while this thread
//   spins on the performance counter.
// Negative when neither can be read.
inline bool UnderWine() {
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

inline double ThreadCpuNanoseconds() {
  if (UnderWine()) {
#if defined(__GNUC__) && defined(__x86_64__)
    struct {
      long long seconds;
      long long nanoseconds;
    } time{};
    long long result = 228;  // clock_gettime
    __asm__ volatile("syscall"
                     : "+a"(result)
                     : "D"(3LL /* CLOCK_THREAD_CPUTIME_ID */), "S"(&time)
                     : "rcx", "r11", "memory");
    if (result != 0) return -1;
    return static_cast<double>(time.seconds) * 1e9 + static_cast<double>(time.nanoseconds);
#else
    return -1;
#endif
  }
  static const double nanosecondsPerCycle = [] {
    ULONG64 cyclesBefore = 0;
    ULONG64 cyclesAfter = 0;
    const LONGLONG start = Now();
    if (!QueryThreadCycleTime(GetCurrentThread(), &cyclesBefore)) return -1.0;
    while (TicksToMicroseconds(Now() - start) < 20000) {
    }
    const LONGLONG end = Now();
    QueryThreadCycleTime(GetCurrentThread(), &cyclesAfter);
    // The spin's wall time is its CPU time unless it was pre-empted: then the rate
    // comes out low, and the figures a little short. Wine does not take this path.
    return TicksToMicroseconds(end - start) * 1000.0 / static_cast<double>(cyclesAfter - cyclesBefore);
  }();
  ULONG64 cycles = 0;
  if (nanosecondsPerCycle <= 0 || !QueryThreadCycleTime(GetCurrentThread(), &cycles)) return -1;
  return static_cast<double>(cycles) * nanosecondsPerCycle;
}

// The CPU time and the context switches of all the threads of this process so far.
// Under Wine, Linux's account of the process (getrusage: CPU time in microseconds,
// and the voluntary context switches, each a wait that ended, plus the others, each
// a thread pre-empted); elsewhere the CPU time only, in the system's clock ticks, and
// no count of context switches (negative).
// (A /proc file opened through Wine's Z: drive is opened by the Wine server:
// /proc/self there is the server, not this process.)
struct ProcessUsage {
  double cpuMilliseconds = -1;
  double contextSwitches = -1;
};

inline ProcessUsage ProcessUsageNow() {
#if defined(__GNUC__) && defined(__x86_64__)
  if (UnderWine()) {
    struct {
      long long userSeconds, userMicroseconds, systemSeconds, systemMicroseconds;
      long long counts[14];  // ru_maxrss ... ru_nivcsw; ru_nvcsw and ru_nivcsw are the last two
    } usage{};
    long long result = 98;  // getrusage
    __asm__ volatile("syscall" : "+a"(result) : "D"(0LL /* RUSAGE_SELF */), "S"(&usage) : "rcx", "r11", "memory");
    if (result != 0) return {};
    return {static_cast<double>(usage.userSeconds + usage.systemSeconds) * 1e3 +
                static_cast<double>(usage.userMicroseconds + usage.systemMicroseconds) / 1e3,
            static_cast<double>(usage.counts[12] + usage.counts[13])};
  }
#endif
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return {};
  const auto value = [](const FILETIME& t) {
    return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  return {(value(kernel) + value(user)) / 10000.0, -1};
}

// Private memory of this process. Windows gives the same figure as PrivateUsage and
// as PagefileUsage; Wine 8 leaves PrivateUsage at zero and fills PagefileUsage from
// the Unix process's resident anonymous memory plus its swap.
inline SIZE_T PrivateBytes(HANDLE process = GetCurrentProcess()) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters)) {
    return 0;
  }
  return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
}

// Runs the measurement that the first argument names; 1 when it threw, 2 for an
// unknown name.
inline int RunMode(const char* program, int argc, char** argv,
                   std::initializer_list<std::pair<std::string_view, int (*)()>> modes) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  for (const auto& [name, run] : modes) {
    if (name != mode) continue;
    try {
      return run();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s %s: %s\n", program, argv[1], e.what());
      return 1;
    }
  }
  std::string names;
  for (const auto& entry : modes) names += (names.empty() ? "" : "|") + std::string(entry.first);
  std::fprintf(stderr, "usage: %s %s\n", program, names.c_str());
  return 2;
}

}  // namespace dorvane::bench
