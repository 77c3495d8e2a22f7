#pragma once
// Whether the show command a program is started with asks for a minimised start.
// Windows hands it over in the start-up information (STARTUPINFO's dwFlags and
// wShowWindow): a shortcut whose "Run" is "Minimized" passes SW_SHOWMINNOACTIVE,
// `start /min` passes SW_SHOWMINIMIZED. The values are the system's SW_* numbers.

#include <string>
#include <vector>

namespace dorvane::core {

inline constexpr unsigned kShowMinimized = 2;      // SW_SHOWMINIMIZED
inline constexpr unsigned kMinimize = 6;           // SW_MINIMIZE
inline constexpr unsigned kShowMinNoActivate = 7;  // SW_SHOWMINNOACTIVE

// `showCommandGiven`: STARTF_USESHOWWINDOW is among the flags; without it the
// show command field means nothing.
bool StartsMinimized(bool showCommandGiven, unsigned showCommand);

// A start in the tray: asked for by a minimised show command, or by the tray
// argument ("/tray", "-tray", any case) among the command line's `arguments` (the
// program's name not included), as the Run value that the program writes gives it.
// Other arguments are ignored.
bool StartsInTray(bool showCommandGiven, unsigned showCommand, const std::vector<std::string>& arguments);

}  // namespace dorvane::core
