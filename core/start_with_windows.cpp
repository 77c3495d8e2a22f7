/*
 * Takes Run commands and registry values apart as plain data, and builds the command and menu item
 * from them. File checks come in through the `exists` callback, and registry contents as values
 * already read, so nothing here reads the system. RunCommandProgram walks the list
 * RunCommandCandidates makes, while StartItemFor needs its four flags worked out beforehand.
 */
#include "core/start_with_windows.h"

#include "core/ascii_case.h"
#include "core/utf.h"

namespace dorvane::core {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A dot counts only after the last separator: "C:\a.b\tool" has no extension, so ".exe" is still
// tried for it.
bool HasExtension(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  const std::size_t dot = path.find_last_of('.');
  return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

std::string_view TrimmedLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

}  // namespace

bool IsTrayArgument(std::string_view argument) {
  return EqualsIgnoringCase(argument, "/tray") || EqualsIgnoringCase(argument, "-tray");
}

std::vector<std::string> RunCommandCandidates(std::string_view command) {
  // From here the text is empty or starts with a non-blank. The loops below rely on it: the
  // trailing trim stops before the text runs out, and command[i - 1] is never read at i = 0.
  command = TrimmedLeft(command);
  std::vector<std::string> candidates;
  if (command.empty()) return candidates;
  if (command.front() == '"') {
    const std::size_t close = command.find('"', 1);
    // An empty pair of quotes names no program and is treated like an unclosed quote.
    if (close == std::string_view::npos || close == 1) return candidates;
    candidates.emplace_back(command.substr(1, close - 1));
    return candidates;
  }
  // Trailing blanks are no part of a program's name.
  while (IsBlank(command.back())) command.remove_suffix(1);
  // Only the first blank of a run ends a candidate, so two blanks in a row give no duplicate.
  // `C:\My App\x.exe /q` gives "C:\My", "C:\My App\x.exe" and then the whole text.
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (IsBlank(command[i]) && !IsBlank(command[i - 1])) candidates.emplace_back(command.substr(0, i));
  }
  candidates.emplace_back(command);
  return candidates;
}

std::optional<std::string> RunCommandProgram(std::string_view command,
                                             const std::function<bool(const std::string&)>& exists) {
  const std::vector<std::string> candidates = RunCommandCandidates(command);
  if (candidates.empty()) return std::nullopt;
  for (const std::string& candidate : candidates) {
    if (exists(candidate)) return candidate;
    // The ".exe" form is tried before the next, longer candidate, so a shorter prefix wins in
    // either form.
    if (!HasExtension(candidate) && exists(candidate + ".exe")) return candidate + ".exe";
  }
  return candidates.back();
}

std::string WithoutLongPathPrefix(std::string_view path) {
  constexpr std::string_view kUnc = "\\\\?\\UNC\\";
  constexpr std::string_view kLong = "\\\\?\\";
  // Tested before the shorter prefix, which matches these paths too and would leave
  // "UNC\server\share".
  if (path.size() >= kUnc.size() && EqualsIgnoringCase(path.substr(0, kUnc.size()), kUnc)) {
    return "\\\\" + std::string(path.substr(kUnc.size()));
  }
  if (path.substr(0, kLong.size()) == kLong) return std::string(path.substr(kLong.size()));
  return std::string(path);
}

std::optional<std::string> RunCommandFor(std::string_view programPath) {
  std::string command = "\"" + std::string(programPath) + "\" " + kTrayArgument;
  // The quotes, the blank and the argument take 8 units, which leaves the path 252 of the 260.
  if (Utf8ToUtf16(command).size() > kRunCommandLimit) return std::nullopt;
  return command;
}

bool StartupApprovedDisabled(const std::optional<RegistryValue>& value) {
  if (!value || value->type != kRegBinary || value->bytes.empty()) return false;
  return (value->bytes[0] & 1) != 0;
}

bool RunListDisabledByPolicy(const std::optional<RegistryValue>& currentUser,
                             const std::optional<RegistryValue>& localMachine) {
  const auto disables = [](const std::optional<RegistryValue>& value) {
    if (!value || value->type != kRegDword || value->bytes.size() < 4) return false;
    // The bytes are put together lowest first, so 01 00 00 00 reads as 1. Fewer than four bytes,
    // or a number other than 1, leave the list on.
    const std::uint32_t number = value->bytes[0] | (value->bytes[1] << 8) | (value->bytes[2] << 16) |
                                 (static_cast<std::uint32_t>(value->bytes[3]) << 24);
    return number == 1;
  };
  return disables(currentUser) || disables(localMachine);
}

StartItem StartItemFor(const StartRegistryState& state) {
  // "Démarrer avec Windows"
  const std::string caption = "D\xC3\xA9marrer avec Windows";
  // Tested first, so the policy's caption is the one shown when both switches are off.
  if (state.policyDisabled) {
    // "(désactivé par une stratégie)"
    return {false, false, caption + " (d\xC3\xA9sactiv\xC3\xA9 par une strat\xC3\xA9gie)", StartItemAction::None};
  }
  if (state.approvedDisabled && state.valueExists) {
    // "(désactivé dans Windows)"
    return {false, false, caption + " (d\xC3\xA9sactiv\xC3\xA9 dans Windows)", StartItemAction::None};
  }
  // A value that exists but starts another program shows unchecked, and choosing the item asks for
  // a write.
  return {state.startsThis, true, caption, state.startsThis ? StartItemAction::Delete : StartItemAction::Write};
}

}  // namespace dorvane::core
