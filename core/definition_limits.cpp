/*
 * Checks a 64-bit number against its range before narrowing it, so the cast to 32 bits cannot
 * change the value.
 */
#include "core/definition_limits.h"

#include <stdexcept>
#include <string>

namespace dorvane::core {

std::int32_t IntegerInRange(std::int64_t value, IntegerRange range) {
  if (!range.Contains(value)) {
    throw std::invalid_argument(std::to_string(value) + " is out of range (" + std::to_string(range.min) + " to " +
                                std::to_string(range.max) + ")");
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace dorvane::core
