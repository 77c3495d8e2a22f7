#pragma once
// The texts that the program generates about the pointer and the monitors.
// They are English and pure ASCII whatever the user's language.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace dorvane::core {

// Mouse message identifiers as a low-level mouse hook receives them.
namespace mouse_message {
inline constexpr unsigned kMove = 0x0200;
inline constexpr unsigned kLeftDown = 0x0201;
inline constexpr unsigned kLeftUp = 0x0202;
inline constexpr unsigned kLeftDouble = 0x0203;
inline constexpr unsigned kRightDown = 0x0204;
inline constexpr unsigned kRightUp = 0x0205;
inline constexpr unsigned kRightDouble = 0x0206;
inline constexpr unsigned kMiddleDown = 0x0207;
inline constexpr unsigned kMiddleUp = 0x0208;
inline constexpr unsigned kMiddleDouble = 0x0209;
inline constexpr unsigned kWheel = 0x020A;
inline constexpr unsigned kExtraDown = 0x020B;
inline constexpr unsigned kExtraUp = 0x020C;
inline constexpr unsigned kHorizontalWheel = 0x020E;
}  // namespace mouse_message

// Whether an event of this kind has an action-log line: the presses and releases
// of the three buttons, and the wheel.
bool IsLoggedMessage(unsigned message);

// "X: -1280  Y: 200"
std::string PositionText(std::int32_t x, std::int32_t y);

// The action-log line for one hook event, or nothing for events that are not
// logged (moves, double clicks, side buttons, horizontal wheel, anything else).
// The wheel's direction is the sign of the high word of mouseData; a delta of
// zero counts as down.
std::optional<std::string> LogLine(unsigned message, std::int32_t x, std::int32_t y, std::uint32_t mouseData);

struct MonitorFacts {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t pixelsPerInch = 0;
  bool primary = false;
};

// "Monitor 0 : 1920x1080  96 ppi (Primary)"; a secondary monitor's line keeps
// the blank before its empty tag.
std::string DetectedScreenLine(std::int32_t number, const MonitorFacts& monitor);

// The current-monitor report: its first line, then eight lines per monitor.
// Lines are joined with CR LF, without a final line break.
std::string MonitorInformationText(std::int32_t current, std::int32_t screenWidth, std::int32_t screenHeight,
                                   std::span<const MonitorFacts> monitors);

}  // namespace dorvane::core
