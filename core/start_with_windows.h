#pragma once
// Starting with Windows through the user's Run key, decided without the registry:
// which program a Run command starts, the command the program writes, what the
// key that Task Manager's Startup tab writes says, and what the menu item shows.
// Text is UTF-8; lengths that Windows limits are counted in UTF-16 units.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane::core {

// The argument that starts the program in the tray; "-tray" and any case too.
inline constexpr char kTrayArgument[] = "/tray";
bool IsTrayArgument(std::string_view argument);

// The program paths a Run command may start, in the order Windows tries them: a
// quoted path alone (the arguments after it do not matter); for an unquoted command,
// each part up to a blank, then the whole command (with blanks, Windows tries each
// prefix as a program). None for an empty command or an unclosed quote.
std::vector<std::string> RunCommandCandidates(std::string_view command);

// The program the command starts: the first candidate for which `exists` says a
// file is there (Windows also tries each with ".exe" added when it has no
// extension); with none there, the last candidate, the one Windows would report.
std::optional<std::string> RunCommandProgram(std::string_view command,
                                             const std::function<bool(const std::string&)>& exists);

// A path without the "\\?\" that lets it be long: "\\?\C:\x" is "C:\x" and
// "\\?\UNC\server\share" is "\\server\share".
std::string WithoutLongPathPrefix(std::string_view path);

// The longest command Windows' Run list takes.
inline constexpr std::size_t kRunCommandLimit = 260;

// The command the program writes: its full path in double quotes, a blank, the tray
// argument. None when that is longer than the Run list takes.
std::optional<std::string> RunCommandFor(std::string_view programPath);

// Registry value types, as the system numbers them.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

struct RegistryValue {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> bytes;
};

// What the StartupApproved\Run value of the program's name says (Task Manager's and
// Settings' switch). Undocumented: a binary value whose first byte is odd (03 and
// 07 are seen) means turned off; an even first byte, another type, an empty value
// or none means on.
bool StartupApprovedDisabled(const std::optional<RegistryValue>& value);

// DisableCurrentUserRun, in HKCU or HKLM: a DWORD of 1 stops the user's Run list.
bool RunListDisabledByPolicy(const std::optional<RegistryValue>& currentUser,
                             const std::optional<RegistryValue>& localMachine);

// What the registry says about the program's Run value.
struct StartRegistryState {
  bool valueExists = false;  // a value of the program's name, of whatever kind
  bool startsThis = false;   // a string value whose command starts this executable
  bool approvedDisabled = false;
  bool policyDisabled = false;
};

enum class StartItemAction { None, Write, Delete };

struct StartItem {
  bool checked = false;
  bool enabled = true;
  std::string caption;  // UTF-8
  StartItemAction onChoose = StartItemAction::None;
};

// The menu item "Démarrer avec Windows" for that state, and what choosing it does.
// Windows' own switches win: turned off in Windows (while the value exists) or by
// a policy, it is greyed and unchecked, with a caption that says why, and does
// nothing.
StartItem StartItemFor(const StartRegistryState& state);

}  // namespace dorvane::core
