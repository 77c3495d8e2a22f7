/*
 * Looks up the mandatory integrity level in a process's access token. Both public functions end in
 * TokenLevel and differ in how they come by the process handle; a failure on the way gives an
 * empty result, not an exception.
 */
#include "framework/integrity.h"

#include <windows.h>

#include <vector>

#include "framework/handles.h"

namespace dorvane::fw {
namespace {

std::optional<std::uint32_t> TokenLevel(HANDLE process) noexcept {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
  const UniqueKernelObject owned(token);
  DWORD size = 0;
  // Asks only for the size needed. If even that fails, size stays 0 and the check below ends the
  // lookup.
  GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
  if (size < sizeof(TOKEN_MANDATORY_LABEL)) return std::nullopt;
  try {
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size)) return std::nullopt;
    const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
    const PUCHAR count = GetSidSubAuthorityCount(label->Label.Sid);
    if (count == nullptr || *count == 0) return std::nullopt;
    // The level is the SID's last sub-authority: S-1-16-8192 has one, so index 0 gives 8192
    // (0x2000).
    return static_cast<std::uint32_t>(*GetSidSubAuthority(label->Label.Sid, *count - 1u));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::uint32_t> OwnIntegrityLevel() noexcept { return TokenLevel(GetCurrentProcess()); }

std::optional<std::uint32_t> WindowIntegrityLevel(HWND window) noexcept {
  DWORD processId = 0;
  // For a window that is gone the id stays 0, which OpenProcess refuses.
  GetWindowThreadProcessId(window, &processId);
  if (processId == GetCurrentProcessId()) return OwnIntegrityLevel();
  const UniqueKernelObject process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return std::nullopt;
  return TokenLevel(process.get());
}

}  // namespace dorvane::fw
