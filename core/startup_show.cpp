#include "core/startup_show.h"

#include <algorithm>

#include "core/start_with_windows.h"

namespace dorvane::core {

bool StartsMinimized(bool showCommandGiven, unsigned showCommand) {
  if (!showCommandGiven) return false;
  // Any other command (normal, maximised, hidden, the default) shows the window as a
  // plain start does: only a minimised start asks for the tray alone.
  return showCommand == kShowMinimized || showCommand == kMinimize || showCommand == kShowMinNoActivate;
}

bool StartsInTray(bool showCommandGiven, unsigned showCommand, const std::vector<std::string>& arguments) {
  return StartsMinimized(showCommandGiven, showCommand) ||
         std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) { return IsTrayArgument(a); });
}

}  // namespace dorvane::core
