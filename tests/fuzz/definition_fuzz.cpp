// libFuzzer target for window definitions: the input is parsed, and the integers of
// what parses go through the limits and the docking and density arithmetic that the
// program applies to them. Any
// broken promise aborts, so that libFuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/definition_limits.h"
#include "core/definition_text.h"
#include "core/layout.h"

namespace {

using namespace dorvane::core;

// Unlike assert, this still tests when NDEBUG is defined, and it prints the promise first so that
// the log tells which of the many checks failed.
void Check(bool condition, const char* promise) {
  if (condition) return;
  std::fprintf(stderr, "broken: %s\n", promise);
  std::abort();
}

// Counts levels, the node itself included: a leaf gives 1, a root with a child and a grandchild
// gives 3.
std::size_t Depth(const Node& node) {
  std::size_t deepest = 0;
  for (const Node& child : node.children) {
    const std::size_t depth = Depth(child);
    if (depth > deepest) deepest = depth;
  }
  return deepest + 1;
}

// The last value stated for the property, as a definition applies them in order,
// when it is an integer that `range` admits.
std::optional<std::int32_t> Integer(const Node& node, std::string_view name, IntegerRange range) {
  std::optional<std::int32_t> found;
  for (const Property& property : node.properties) {
    if (property.name != name) continue;
    // Each later statement cancels the one before, even when it is itself refused: Width 5
    // followed by a Width that is a string leaves nothing, and the caller's default applies.
    found.reset();
    const auto* value = std::get_if<std::int64_t>(&property.value);
    if (value == nullptr) continue;
    try {
      // IntegerInRange answers by returning or by throwing, and both ways out are held against
      // range.Contains, so the two cannot disagree unnoticed.
      found = IntegerInRange(*value, range);
      Check(range.Contains(*value) && *found == *value, "an admitted integer is itself");
    } catch (const std::invalid_argument& e) {
      Check(!range.Contains(*value), "integers in range are admitted");
      Check(std::string(e.what()).find(std::to_string(*value)) == 0, "a refusal names the value");
    }
  }
  return found;
}

// The last Align stated decides, and a value that is not an identifier, or a name not in the list,
// puts it back to None: alTop followed by alCustom gives None.
Align AlignOf(const Node& node) {
  Align align = Align::None;
  for (const Property& property : node.properties) {
    if (property.name != "Align") continue;
    const auto* id = std::get_if<Identifier>(&property.value);
    const std::string name = id != nullptr ? id->name : "";
    align = name == "alTop"      ? Align::Top
            : name == "alBottom" ? Align::Bottom
            : name == "alLeft"   ? Align::Left
            : name == "alRight"  ? Align::Right
            : name == "alClient" ? Align::Client
                                 : Align::None;
  }
  return align;
}

// What the limits promise: within them, scaling needs no clamping.
std::int32_t Scaled(std::int32_t value, std::int32_t dpi) {
  const std::int32_t scaled = ScaleForDpi(value, dpi, 96);
  const std::int64_t product = std::int64_t{value} * dpi;
  // Rounds to nearest with halves away from zero, as integer division drops the fraction: 5 at 144
  // dpi is 720, plus 48 is 768, over 96 gives 8, and -5 gives -8. The 64-bit product cannot
  // overflow, so a clamped result would differ from it.
  Check(scaled == (product >= 0 ? product + 48 : product - 48) / 96,
        "scaling within the limits is exact");
  return scaled;
}

// Docks the node's children into it as its window would, at the design density
// and scaled, and goes on down the tree.
void CheckLayout(const Node& node) {
  // ClientWidth goes before Width, and one that is refused counts as missing: without an admitted
  // value in either, the width is 0.
  const std::int32_t width = Integer(node, "ClientWidth", kDefinitionSizes)
                                 .value_or(Integer(node, "Width", kDefinitionSizes).value_or(0));
  const std::int32_t height = Integer(node, "ClientHeight", kDefinitionSizes)
                                  .value_or(Integer(node, "Height", kDefinitionSizes).value_or(0));
  for (const std::int32_t dpi : {96, 144, 480, kMaxScaledDpi}) {
    const Rect client = RectFromBounds(0, 0, Scaled(width, dpi), Scaled(height, dpi));
    // AlignItems works on the bounds in this vector, so it is built afresh from the stated values
    // for each density.
    std::vector<AlignItem> items;
    for (const Node& child : node.children) {
      const std::int32_t left =
          Scaled(Integer(child, "Left", kDefinitionIntegers).value_or(0), dpi);
      const std::int32_t top = Scaled(Integer(child, "Top", kDefinitionIntegers).value_or(0), dpi);
      const std::int32_t w = Scaled(Integer(child, "Width", kDefinitionSizes).value_or(0), dpi);
      const std::int32_t h = Scaled(Integer(child, "Height", kDefinitionSizes).value_or(0), dpi);
      const Rect bounds = RectFromBounds(left, top, w, h);
      Check(bounds.right == std::int64_t{left} + w && bounds.bottom == std::int64_t{top} + h,
            "a control within the limits is placed without clamping");
      Check(bounds.Width() == w && bounds.Height() == h, "a placed control keeps its size");
      items.push_back({AlignOf(child), bounds, true});
    }
    AlignItems(client, items);
    for (const AlignItem& item : items) {
      Check(item.bounds.Width() >= 0 && item.bounds.Height() >= 0,
            "a docked control has no negative size");
      if (item.align == Align::Client) {
        Check(item.bounds.left >= client.left && item.bounds.right <= client.right &&
                  item.bounds.top >= client.top && item.bounds.bottom <= client.bottom,
              "a filling control stays inside its container");
      }
    }
  }
  // A child becomes the container with its own stated size, not with the bounds it was docked to
  // above.
  for (const Node& child : node.children) CheckLayout(child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Node node;
  try {
    // Only DefinitionParseError counts as a proper refusal; an exception of another type leaves
    // the function and libFuzzer reports it as a crash.
    node = ParseDefinition(input);
  } catch (const DefinitionParseError& e) {
    std::size_t lines = 1;
    for (char c : input) lines += c == '\n' ? 1 : 0;
    Check(e.line() >= 1 && e.line() <= lines, "an error names a line of the input");
    Check(std::string_view(e.what()).starts_with("line " + std::to_string(e.line()) + ": "),
          "an error's text begins with its line");
    return 0;
  }
  Check(Depth(node) <= kMaxDefinitionDepth, "nesting stays within its limit");

  CheckLayout(node);
  return 0;
}
