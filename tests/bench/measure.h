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
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvane::bench {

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

// Durations in ticks, stored into room reserved up front so that recording
// allocates nothing between two measurements.
class Samples {
 public:
  explicit Samples(std::size_t capacity) { ticks_.reserve(capacity); }
  void Add(LONGLONG ticks) {
    if (ticks_.size() < ticks_.capacity()) ticks_.push_back(ticks);
  }
  std::size_t Count() const { return ticks_.size(); }
  // The q-quantile (0..1) in microseconds, nearest rank.
  double Quantile(double q) const {
    if (ticks_.empty()) return 0;
    std::vector<LONGLONG> sorted = ticks_;
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(rank), sorted.end());
    return TicksToMicroseconds(sorted[rank]);
  }
  double Median() const { return Quantile(0.5); }
  double P99() const { return Quantile(0.99); }
  double Max() const { return ticks_.empty() ? 0 : TicksToMicroseconds(*std::max_element(ticks_.begin(), ticks_.end())); }
  std::size_t CountOver(double microseconds) const {
    std::size_t n = 0;
    for (LONGLONG t : ticks_) n += TicksToMicroseconds(t) > microseconds;
    return n;
  }

 private:
  std::vector<LONGLONG> ticks_;
};

inline std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

inline const char* Verdict(bool holds) { return holds ? "PASS" : "FAIL"; }

inline void Row(const std::string& id, const std::string& what, const std::string& measured,
                const std::string& target, const std::string& status) {
  std::printf("ROW\t%s\t%s\t%s\t%s\t%s\n", id.c_str(), what.c_str(), measured.c_str(), target.c_str(),
              status.c_str());
  std::fflush(stdout);
}

inline void Note(const std::string& text) {
  std::printf("NOTE\t%s\n", text.c_str());
  std::fflush(stdout);
}

// Private memory of this process. Windows gives the same figure as PrivateUsage and
// as PagefileUsage; Wine 8 leaves PrivateUsage at zero and fills PagefileUsage from
// the Unix process's resident anonymous memory plus its swap.
inline SIZE_T PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters)) {
    return 0;
  }
  return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
}

// What any low-level mouse hook has to do: pass the event on, and find the monitor
// of its point.
inline volatile HMONITOR floorMonitor = nullptr;
inline LRESULT FloorHookBody(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallNextHookEx(hook, code, wParam, lParam);
  if (code < 0 || lParam == 0) return result;
  floorMonitor = MonitorFromPoint(reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam)->pt, MONITOR_DEFAULTTONEAREST);
  return result;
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
