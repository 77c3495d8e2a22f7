#pragma once
// Integrity levels, as the system's security tokens give them (SECURITY_MANDATORY_*_RID:
// 0x2000 medium, 0x3000 high). Input aimed at a window of a process of a higher
// level, or made while the pointer is over one, never reaches a low-level hook of
// this process.

#include <windows.h>

#include <cstdint>
#include <optional>

namespace dorvane::fw {

// This process's level; none when its token cannot be read.
std::optional<std::uint32_t> OwnIntegrityLevel() noexcept;

// The level of the process that owns `window`; none when it cannot be read (the
// process cannot be opened for a query, as one of a higher level may refuse).
std::optional<std::uint32_t> WindowIntegrityLevel(HWND window) noexcept;

}  // namespace dorvane::fw
