#pragma once
// The decisions around a save of the settings file that does not go through at
// once: when a refused replacement is tried again and when it is given up, which
// moves follow a refused rename, when a choice the user just made is saved and
// tried again, when the file changed under the save, and what the end of a Windows
// session does with the close's save. A tray utility started at log-on is often
// closed by nothing but the end of the session, or by nothing at all (a kill, a
// forced shutdown): each choice is saved when it is made, and the close's save is
// the last chance.

#include <cstdint>
#include <optional>
#include <vector>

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

// Why a save is made; it decides how far the replacement goes when another
// program holds the file.
enum class SaveOccasion {
  // A choice the user just made: saved at once so that a kill, a crash or a power
  // cut cannot lose it. Tried once; a held file is tried again later, from a timer,
  // so nothing ever waits for it.
  Change,
  // The close, and the end of a Windows session: the last chance in this run.
  Close,
};

// The ways of putting new bytes in place of the file, safest first.
enum class ReplaceMove {
  // A flushed temporary file renamed over the file: one step, whatever stops the
  // program. Windows refuses it while any other program has the file open,
  // whatever that program shares; another program's write found before a try is
  // merged in again.
  Rename,
  // ReplaceFileW: Windows lets it through a holder that shares deleting (a scanner,
  // a sync client), and keeps the file's own attributes and rights.
  ReplaceFile,
  // The new bytes written over the old ones and flushed, the file opened with
  // reading and writing shared, so that a holder sharing writing (an editor, a log
  // reader) keeps its handle. The choice is kept; this one write is not atomic.
  WriteInPlace,
};

// One move of a replacement: tried once, and again after refusals until
// `retriedUntil` milliseconds after the first try of the replacement
// (ReplacePause); then the next move is tried.
struct ReplaceStep {
  ReplaceMove move;
  std::uint32_t retriedUntil;
  friend bool operator==(const ReplaceStep&, const ReplaceStep&) = default;
};

// What is left of the budget for the moves after the renames: ReplaceFileW, and a
// write in place with its flush (about 10 ms each, more on a busy disk).
inline constexpr std::uint32_t kLastResortReserveMilliseconds = 300;

// The moves of a replacement in order, within `budgetMilliseconds` from its first
// try: the renames are tried again until the reserve, the last resorts once each.
// A save on change never writes in place, and tries each move once.
std::vector<ReplaceStep> ReplaceSteps(SaveOccasion occasion, std::uint32_t budgetMilliseconds);

// A save on change waits this long after the first change, so that the changes
// made meanwhile (a few clicks, a window dragged and let go) make one save.
inline constexpr std::uint32_t kChangeSaveDelayMilliseconds = 500;
// When another program held the file, the save on change is tried again after a
// pause that doubles from the first up to the longest, until it goes through.
inline constexpr std::uint32_t kFirstChangeRetryMilliseconds = 1000;
inline constexpr std::uint32_t kLongestChangeRetryMilliseconds = 60000;

// The pause of the save on change before its try: the gathering delay for the
// first (`refusals` 0), then one after each time the file was found held.
std::uint32_t ChangeSavePause(int refusals);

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
