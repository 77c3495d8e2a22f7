/*
 * Checks the rules for the plate that shows a monitor's number: its text, size, place, permission
 * to appear, and fade. The functions are called with plain values in place of live Windows state,
 * so no monitor, foreground window or clock is needed. The bounds expected from PlateBounds have
 * the side that PlateSide's rule gives for the same density and monitor. PlateAlpha and
 * PlateNextChangeMs work as a pair: one gives the opacity at an elapsed time, the other the wait
 * before asking again, until the first returns no value and the second returns 0.
 */
#include "core/screen_plate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace dorvane::core {
namespace {

TEST(PlateText, TheNumberTheUserReadsForEveryMonitorNumber) {
  for (std::int32_t number = 0; number < 16; ++number) {
    SCOPED_TRACE(number);
    EXPECT_EQ(PlateText(number), std::to_string(number + 1));
    // The literal is split after \xA9 because a hex escape takes in every hex digit that follows,
    // and the "c" of "cran" is one.
    EXPECT_EQ(TrayTooltip(number), "Dorvane - \xC3\xA9" "cran " + std::to_string(number + 1));
  }
  // Past nine the icon falls back on the application's picture; the texts do not.
  EXPECT_EQ(PlateText(9), "10");
  EXPECT_EQ(TrayTooltip(15), "Dorvane - \xC3\xA9" "cran 16");
}

TEST(PlateSide, ScaledForTheDensityAndNeverMoreThanASixteenthOfTheMonitor) {
  const Rect fullHd{0, 0, 1920, 1080};
  const Rect uhd{1920, 0, 1920 + 3840, 2160};
  struct Case {
    std::uint32_t dpi;
    Rect monitor;
    std::int32_t side;
  };
  // The side is 160 pixels at 96 DPI and grows in proportion, so 144 DPI gives 160 * 144 / 96 =
  // 240. The cap is the whole part of the square root of a sixteenth of the area: 1920 * 1080 / 16
  // = 129600 gives 360, and 800 * 600 / 16 = 30000 gives 173. An empty monitor gives 0.
  const Case cases[] = {
      {96, fullHd, 160},
      {0, fullHd, 160},  // a density that could not be read counts as 96
      {120, fullHd, 200},
      {144, fullHd, 240},
      {168, fullHd, 280},
      {192, uhd, 320},
      {240, uhd, 400},
      {288, uhd, 480},
      // 288 DPI on a 1920x1080 monitor would want 480: a sixteenth is 360x360.
      {288, fullHd, 360},
      {192, fullHd, 320},
      // A small monitor: 800x600 holds at most 173x173 in its sixteenth.
      {144, {0, 0, 800, 600}, 173},
      {96, {0, 0, 800, 600}, 160},
      {96, {0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi on " << c.monitor.Width() << "x" << c.monitor.Height());
    const std::int32_t side = PlateSide(c.dpi, c.monitor);
    EXPECT_EQ(side, c.side);
    // Comparing side * side * 16 with the area avoids a division that would round. The capped full
    // HD row meets the limit exactly: 360 * 360 * 16 = 2073600 = 1920 * 1080.
    EXPECT_LE(std::int64_t{side} * side * 16, std::int64_t{c.monitor.Width()} * c.monitor.Height());
  }
}

TEST(PlateBounds, CentredOnTheWorkAreaOfTheMonitorEntered) {
  struct Case {
    const char* what;
    std::uint32_t dpi;
    Rect monitor, workArea, bounds;
  };
  // The density and the monitor set the side, while the work area sets the centre. With the
  // taskbar on the left, the work area is 1858 wide, so the left edge is 62 + (1858 - 160) / 2 =
  // 911. Left of the primary, coordinates are negative: -1080 + (1080 - 160) / 2 = -620.
  const Case cases[] = {
      {"primary with a taskbar below", 96, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {880, 440, 1040, 600}},
      {"right of it, denser", 144, {1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, {2440, 392, 2680, 632}},
      {"left of the primary", 96, {-1080, -1024, 0, 896}, {-1080, -1024, 0, 896}, {-620, -144, -460, 16}},
      {"taskbar on the left", 96, {0, 0, 1920, 1080}, {62, 0, 1920, 1080}, {911, 460, 1071, 620}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlateBounds(c.dpi, c.monitor, c.workArea), c.bounds);
  }
}

TEST(PlateAllowed, QuietForEachNotificationStateAndEachKindOfForegroundWindow) {
  using S = NotificationState;
  // The four flags are positional: there is a foreground window, it is ours or the shell's
  // desktop, it has a caption, it covers the monitor. Swapping two of them still compiles, so keep
  // this order when adding a set.
  const ForegroundFacts none{};
  const ForegroundFacts ordinary{true, false, true, false};
  const ForegroundFacts maximised{true, false, true, true};
  const ForegroundFacts borderlessFullScreen{true, false, false, true};
  const ForegroundFacts borderlessSmall{true, false, false, false};
  const ForegroundFacts desktop{true, true, false, true};
  const ForegroundFacts own{true, true, true, true};
  struct Case {
    const char* what;
    std::optional<S> state;
    ForegroundFacts foreground;
    bool allowed;
  };
  // Absence, Direct3D full screen and presentation mode refuse the plate whatever is in front.
  // Busy refuses it only when a window that is neither ours nor the desktop covers the monitor. In
  // the remaining states, and when the query failed, only a covering window without a caption
  // refuses it, so an ordinary maximised window does not.
  const Case cases[] = {
      {"accepts notifications", S::AcceptsNotifications, ordinary, true},
      {"the query failed", std::nullopt, ordinary, true},
      {"not present", S::NotPresent, ordinary, false},
      {"not present, no foreground", S::NotPresent, none, false},
      {"Direct3D full screen", S::RunningD3dFullScreen, none, false},
      {"presentation mode", S::PresentationMode, ordinary, false},
      {"busy, a window elsewhere", S::Busy, ordinary, true},
      {"busy, a maximised window on the monitor", S::Busy, maximised, false},
      {"busy, the desktop in front", S::Busy, desktop, true},
      {"busy, our own window over it", S::Busy, own, true},
      {"quiet time", S::QuietTime, ordinary, true},
      {"an app of the store", S::App, ordinary, true},
      {"a maximised window, notifications accepted", S::AcceptsNotifications, maximised, true},
      {"a borderless full-screen window", S::AcceptsNotifications, borderlessFullScreen, false},
      {"a borderless full-screen window, the query failed", std::nullopt, borderlessFullScreen, false},
      {"a borderless full-screen window, quiet time", S::QuietTime, borderlessFullScreen, false},
      {"a small borderless window", S::AcceptsNotifications, borderlessSmall, true},
      {"the shell's desktop, captionless over the monitor", S::AcceptsNotifications, desktop, true},
      {"no foreground window", S::AcceptsNotifications, none, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlateAllowed(c.state, c.foreground), c.allowed);
  }
}

TEST(PlateAlpha, ShownForItsTimeThenFadedOrGoneAtOnce) {
  const PlateTimes times{1000, 250, 25};
  struct Case {
    std::uint32_t elapsed;
    bool animations, highContrast;
    std::optional<std::uint8_t> alpha;
    std::uint32_t next;
  };
  // The fade is linear over 250 ms and rounds down: at 1125 half of it is left, so 235 * 125 / 250
  // gives 117. The next wake is the rest of the show time, then 25 ms steps, the last one cut to
  // what remains, as the 10 ms at 1240.
  const Case cases[] = {
      {0, true, false, 235, 1000},
      {999, true, false, 235, 1},
      {1000, true, false, 235, 25},
      {1125, true, false, 117, 25},
      {1240, true, false, 9, 10},
      {1250, true, false, std::nullopt, 0},
      {5000, true, false, std::nullopt, 0},
      // Animations off: no fade, gone at the end of its time.
      {0, false, false, 235, 1000},
      {1000, false, false, std::nullopt, 0},
      // High contrast: opaque; it fades only as the animations allow.
      {0, true, true, 255, 1000},
      {1125, true, true, 127, 25},
      {1000, false, true, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.elapsed << " ms, animations " << c.animations << ", contrast "
                                    << c.highContrast);
    EXPECT_EQ(PlateAlpha(c.elapsed, times, c.animations, c.highContrast), c.alpha);
    EXPECT_EQ(PlateNextChangeMs(c.elapsed, times, c.animations), c.next);
  }
}

TEST(PlateAlpha, AFadeNeverBrightensAndEndsWithinItsTime) {
  const PlateTimes times{1000, 250, 25};
  std::uint32_t elapsed = 0;
  std::uint8_t last = 255;
  int steps = 0;
  // Plays the part of the caller's timer: one wait of 1000 ms, then ten of 25 ms, ending at 1250.
  while (const auto alpha = PlateAlpha(elapsed, times, true, false)) {
    EXPECT_LE(*alpha, last);
    last = *alpha;
    const std::uint32_t next = PlateNextChangeMs(elapsed, times, true);
    // A wait of 0 while the plate is still visible would leave the elapsed time standing still and
    // the loop turning.
    ASSERT_GT(next, 0u);
    elapsed += next;
    ASSERT_LT(++steps, 100);
  }
  EXPECT_EQ(elapsed, times.showMs + times.fadeMs);
  EXPECT_EQ(PlateNextChangeMs(elapsed, times, true), 0u) << "nothing left to wake for";
}

}  // namespace
}  // namespace dorvane::core
