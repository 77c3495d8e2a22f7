#pragma once
// The decisions around a save of the settings file that does not go through at
// once: when a refused replacement is tried again and when it is given up, when
// the file changed under the save, and what the end of a Windows session does with
// the close's save. A tray utility started at log-on is often closed by nothing
// but the end of the session, and Windows ends the process right after telling it
// so: that save is the one that keeps the user's options.

#include <cstdint>
#include <optional>

namespace dorvane::core {

// Another program that holds the file for a moment (a scanner, a sync client, a
// backup) refuses the replacement; it is tried again until this much time has
// passed since the first try, then given up.
inline constexpr std::uint32_t kReplaceRetryMilliseconds = 2000;
// The pauses between tries double from the first, up to the last: a short hold
// costs little, and a long one is not asked about too often.
inline constexpr std::uint32_t kFirstReplacePauseMilliseconds = 1;
inline constexpr std::uint32_t kLongestReplacePauseMilliseconds = 100;
// Windows waits about five seconds for a program's answers to WM_QUERYENDSESSION
// and WM_ENDSESSION; the retries of both stay within this, so that the rest of
// the work (reading the file, writing and flushing the new one) fits in the
// remainder.
inline constexpr std::uint32_t kEndOfSessionMilliseconds = 4500;

// The pause after the `refusals`-th refusal (counted from 1), `elapsed`
// milliseconds after the first try, before the next try; none when the
// replacement is to be given up. The last pause ends at `limit`, where the last
// try is made.
std::optional<std::uint32_t> ReplacePause(int refusals, std::uint64_t elapsed,
                                          std::uint32_t limit = kReplaceRetryMilliseconds);

// What a look at the settings file tells without opening it.
struct FileStamp {
  bool exists = false;
  std::uint64_t lastWritten = 0;  // in the system's file-time unit
  std::uint64_t size = 0;
};

// Whether another program wrote the file between the look `before` (at the read
// the save's text was made from) and the look `now`: its time or its size
// differ, or it appeared or went. Either alone may stay the same over a write: a
// coarse clock of the file system, a rewrite of the same length.
bool ChangedSince(const FileStamp& before, const FileStamp& now);

// How the close's save went.
enum class SaveResult {
  Saved,     // the file holds what the store holds (or nothing was to be written)
  NotSaved,  // the file could not be replaced; as at any save, nothing is shown
  Failed,    // the save raised an error, which the user is shown
};

// What a WM_ENDSESSION asks of the program.
struct EndOfSessionStep {
  // Try the save once more, the replacement given up after this many
  // milliseconds of retries; none: no try.
  std::optional<std::uint32_t> saveAgainWithin;
  // Report the error the save at the query raised, held back until now.
  bool reportHeldError = false;
};

// The close's save while Windows asks whether the session may end
// (WM_QUERYENDSESSION), and what the answer that follows (WM_ENDSESSION) does
// with it. No message box is shown while the session ends: Windows would end the
// process behind it, or wait for it and keep the session from ending.
class EndOfSessionSave {
 public:
  // The save at the query gave `result` after `spentMilliseconds` of the query's
  // handling. A save that did not go through is tried again when the session
  // ends; its error is held back.
  void Queried(SaveResult result, std::uint64_t spentMilliseconds);
  // WM_ENDSESSION, `ending` when the session ends. When it ends, a save that did
  // not go through is tried once more, within what is left of Windows' patience;
  // whatever that try gives, nothing can be shown any more. When the session goes
  // on after all, the held error is reported, once, and nothing is written (the
  // store keeps the changes for the next save).
  EndOfSessionStep Ended(bool ending);

 private:
  bool pending_ = false;
  bool errorHeld_ = false;
  std::uint64_t spent_ = 0;
};

}  // namespace dorvane::core
