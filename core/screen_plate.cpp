/*
 * Works out the wording, size, place, permission and fading of a plate that shows a monitor's
 * number. The functions keep no state and draw nothing: the caller passes in density, rectangles,
 * foreground facts and elapsed time. PlateAlpha and PlateNextChangeMs read the same timeline, a
 * full-opacity period followed by an optional fade, so they need the same times and animation
 * flag.
 */
#include "core/screen_plate.h"

#include <algorithm>
#include <cmath>

namespace dorvane::core {

std::string PlateText(std::int32_t monitorNumber) { return std::to_string(std::int64_t{monitorNumber} + 1); }

// The literal is split after \xA9 because a hex escape would also swallow the "c" of "cran".
std::string TrayTooltip(std::int32_t monitorNumber) {
  // "é" in UTF-8.
  return "Dorvane - \xC3\xA9"
         "cran " +
         PlateText(monitorNumber);
}

// The square root in floating point may be off by one, so the loops settle the limit in integers:
// 1920x1080 gives 129600, hence 360.
std::int32_t PlateSide(std::uint32_t dpi, const Rect& monitor) {
  const std::int64_t density = dpi == 0 ? 96 : dpi;
  const std::int64_t scaled = (kPlateSideAt96 * density + 48) / 96;
  const std::int64_t width = std::max<std::int64_t>(monitor.Width(), 0);
  const std::int64_t height = std::max<std::int64_t>(monitor.Height(), 0);
  // side * side <= width * height / 16: the largest square within a sixteenth.
  auto limit = static_cast<std::int64_t>(std::sqrt(static_cast<double>(width * height) / 16.0));
  while (limit > 0 && limit * limit * 16 > width * height) --limit;
  while ((limit + 1) * (limit + 1) * 16 <= width * height) ++limit;
  return static_cast<std::int32_t>(std::min(scaled, limit));
}

// The size follows the whole monitor but the centring follows the work area.
Rect PlateBounds(std::uint32_t dpi, const Rect& monitor, const Rect& workArea) {
  const std::int32_t side = PlateSide(dpi, monitor);
  const std::int64_t left = workArea.left + (std::int64_t{workArea.Width()} - side) / 2;
  const std::int64_t top = workArea.top + (std::int64_t{workArea.Height()} - side) / 2;
  return RectFromBounds(ClampToInt32(left), ClampToInt32(top), side, side);
}

bool PlateAllowed(std::optional<NotificationState> state, const ForegroundFacts& foreground) {
  const bool inTheWay = foreground.exists && !foreground.shellOrOwn && foreground.coversMonitor;
  // A borderless game, a video or a slide show, whatever the shell thinks of it.
  if (inTheWay && !foreground.hasCaption) return false;
  if (!state) return true;
  switch (*state) {
    case NotificationState::NotPresent:
    case NotificationState::RunningD3dFullScreen:
    case NotificationState::PresentationMode: return false;
    // Reached with a covering window only if that window has a caption.
    case NotificationState::Busy: return !inTheWay;
    default: return true;
  }
}

std::uint8_t PlateOpacity(bool highContrast) { return highContrast ? 255 : 235; }

std::optional<std::uint8_t> PlateAlpha(std::uint32_t elapsedMs, const PlateTimes& times, bool animations,
                                       bool highContrast) {
  const std::uint8_t full = PlateOpacity(highContrast);
  if (elapsedMs < times.showMs) return full;
  if (!animations || times.fadeMs == 0) return std::nullopt;
  const std::uint64_t intoFade = elapsedMs - times.showMs;
  if (intoFade >= times.fadeMs) return std::nullopt;
  // Multiplying first keeps the precision: 235 at 50 ms into a 200 ms fade gives 235 * 150 / 200 =
  // 176.
  return static_cast<std::uint8_t>(full * (times.fadeMs - intoFade) / times.fadeMs);
}

std::uint32_t PlateNextChangeMs(std::uint32_t elapsedMs, const PlateTimes& times, bool animations) {
  if (elapsedMs < times.showMs) return times.showMs - elapsedMs;
  if (!animations) return 0;
  const std::uint64_t end = std::uint64_t{times.showMs} + times.fadeMs;
  if (elapsedMs >= end) return 0;
  // A step of 0 would return 0 in mid-fade, the same answer as when nothing more changes.
  const std::uint32_t step = std::max<std::uint32_t>(times.stepMs, 1);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(step, end - elapsedMs));
}

}  // namespace dorvane::core
