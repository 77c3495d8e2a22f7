/*
 * Builds each text by appending words and decimal numbers to one string, from values that the
 * caller passes in. LogLine chooses the words by message and leaves the button lines to
 * ButtonLine. IsLoggedMessage answers beforehand whether LogLine would give a line, so the two
 * switches must name the same messages.
 */
#include "core/text_format.h"

#include <string_view>

namespace dorvane::core {
namespace {

void AppendInt(std::string& out, std::int32_t value) { out += std::to_string(value); }

std::string ButtonLine(std::string_view verb, std::string_view button, std::int32_t x, std::int32_t y) {
  std::string line;
  // A guess that fits ordinary coordinates: "released middle button (-1280, 200)" has 35
  // characters. Extreme values can reach 49, and the string then grows by itself.
  line.reserve(40);
  line += verb;
  line += ' ';
  line += button;
  line += " button (";
  AppendInt(line, x);
  line += ", ";
  AppendInt(line, y);
  line += ')';
  return line;
}

}  // namespace

bool IsLoggedMessage(unsigned message) {
  namespace mm = mouse_message;
  switch (message) {
    case mm::kLeftDown:
    case mm::kLeftUp:
    case mm::kRightDown:
    case mm::kRightUp:
    case mm::kMiddleDown:
    case mm::kMiddleUp:
    case mm::kWheel: return true;
    default: return false;
  }
}

std::string PositionText(std::int32_t x, std::int32_t y) {
  std::string text = "X: ";
  AppendInt(text, x);
  text += "  Y: ";
  AppendInt(text, y);
  return text;
}

std::optional<std::string> LogLine(unsigned message, std::int32_t x, std::int32_t y, std::uint32_t mouseData) {
  namespace mm = mouse_message;
  switch (message) {
    case mm::kLeftDown: return ButtonLine("pressed", "left", x, y);
    case mm::kLeftUp: return ButtonLine("released", "left", x, y);
    case mm::kRightDown: return ButtonLine("pressed", "right", x, y);
    case mm::kRightUp: return ButtonLine("released", "right", x, y);
    case mm::kMiddleDown: return ButtonLine("pressed", "middle", x, y);
    case mm::kMiddleUp: return ButtonLine("released", "middle", x, y);
    case mm::kWheel: {
      // The high word must be read as signed: 0xFF880000 gives 0xFF88, which is -120 and so down.
      // Left unsigned it would be 65416 and count as up.
      const auto delta = static_cast<std::int16_t>(static_cast<std::uint16_t>(mouseData >> 16));
      return delta > 0 ? "scrolled wheel (up)" : "scrolled wheel (down)";
    }
    default: return std::nullopt;
  }
}

std::string DetectedScreenLine(std::int32_t number, const MonitorFacts& monitor) {
  std::string ppi = std::to_string(monitor.pixelsPerInch);
  // Pads to three characters so that the lines align: 96 becomes " 96", 120 stays, and a longer
  // number is not cut.
  if (ppi.size() < 3) ppi.insert(0, 3 - ppi.size(), ' ');
  std::string line = "Monitor ";
  AppendInt(line, number);
  line += " : ";
  AppendInt(line, monitor.width);
  line += 'x';
  AppendInt(line, monitor.height);
  line += ' ';
  line += ppi;
  line += " ppi ";
  if (monitor.primary) line += "(Primary)";
  return line;
}

std::string MonitorInformationText(std::int32_t current, std::int32_t screenWidth, std::int32_t screenHeight,
                                   std::span<const MonitorFacts> monitors) {
  std::string text = "Current Monitor (mdNearest) : ";
  AppendInt(text, current);
  // Each line brings its break in front of it, which is why the text ends without one.
  const auto line = [&text](std::string_view label, std::int32_t value) {
    text += "\r\n";
    text += label;
    AppendInt(text, value);
  };
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const MonitorFacts& m = monitors[i];
    // Together with the break that the next line starts with, this leaves an empty line before
    // each monitor, the first of its eight.
    text += "\r\n";
    // Monitors are numbered from 0 by their place in the span. The screen size is the same for all
    // and is repeated in each block.
    line("Monitor : ", static_cast<std::int32_t>(i));
    line("Screen Width : ", screenWidth);
    line("Screen Height : ", screenHeight);
    line("Top : ", m.top);
    line("Left : ", m.left);
    line("Width : ", m.width);
    line("Height : ", m.height);
  }
  return text;
}

}  // namespace dorvane::core
