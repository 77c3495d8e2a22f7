#include "core/startup_show.h"

namespace dorvane::core {

bool StartsMinimized(bool showCommandGiven, unsigned showCommand) {
  if (!showCommandGiven) return false;
  // Any other command (normal, maximised, hidden, the default) shows the window as a
  // plain start does: only a minimised start asks for the tray alone.
  return showCommand == kShowMinimized || showCommand == kMinimize || showCommand == kShowMinNoActivate;
}

}  // namespace dorvane::core
