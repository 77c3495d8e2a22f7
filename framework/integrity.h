#pragma once
// The integrity levels of this process and of the process that owns the foreground
// window, as the system's security tokens give them (SECURITY_MANDATORY_*_RID:
// 0x2000 medium, 0x3000 high). Input aimed at a window of a higher level never
// reaches a low-level hook of this process.

#include <cstdint>
#include <optional>

namespace dorvane::fw {

struct ForegroundIntegrity {
  bool window = false;                 // a foreground window exists
  std::optional<std::uint32_t> level;  // its process's level; none when it cannot be read
  std::optional<std::uint32_t> ownLevel;
};

ForegroundIntegrity ReadForegroundIntegrity() noexcept;

}  // namespace dorvane::fw
