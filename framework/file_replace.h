#pragma once
// The safe replacement of a user's file: at every moment the file is either the
// previous one or the complete new one, whatever stops the program in between.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/settings_save.h"

namespace dorvane::fw {

// A look at the file `path` names, without opening it: another program's hold
// does not hide it. A look that fails finds nothing there; a read that follows
// tells a missing file from one that cannot be read.
core::FileStamp FileStampOf(const std::wstring& path);

// What new bytes were made from, so that a write of another program that lands
// while they are being put in place is not lost.
struct ReplaceBase {
  // The file as a look found it before the read the bytes were made from.
  core::FileStamp stamp;
  // Makes the bytes again from the file as it is now, and sets `stamp` to the look
  // taken before that read; nothing when the file cannot be read now (another
  // program holds it), which counts as a refusal of the rename.
  std::function<std::optional<std::string>(core::FileStamp& stamp)> remake;
};

// How far a replacement may go, and within how long.
struct ReplaceOptions {
  core::SaveOccasion occasion = core::SaveOccasion::Close;
  // From the first try of the rename: the retries and the last resorts fit in it
  // (core::ReplaceSteps).
  std::uint32_t budgetMilliseconds = core::kReplaceRetryMilliseconds;
};

// Why a replacement did not put the bytes in place.
enum class ReplaceFailure {
  None,
  // Another program holds the file (or held it when it had to be read again): a
  // later try may go through.
  Held,
  // The file is not to be replaced (read-only, a folder, a device, a link leading
  // nowhere), or the new bytes could not be written: trying again changes nothing.
  Refused,
};

// Puts `bytes` in place of the file `path` names, so that at every moment the
// file is either the previous one or the complete new one, but for the last
// resort of a close:
// - the bytes go to a new temporary file in the same folder, which is flushed and
//   then renamed over the file in one step, taking over its hidden and system
//   attributes (and marked for backup, as any change is);
// - another program that holds the file (a scanner, a sync client, a backup, an
//   editor) refuses the rename: the moves of core::ReplaceSteps follow, each tried
//   again after growing pauses until its time (core::ReplacePause): the rename,
//   then ReplaceFileW, then, for a close, the bytes written in place;
// - with a `base`, the file is looked at right before each try: if another
//   program wrote it since the bytes were made from it, they are made again from
//   what it holds now, and those are put in place; a file that cannot be read
//   again then is not written over;
// - a path that names a link is written through it: the file it leads to is
//   replaced, and the link stays as the user made it;
// - a folder, a device, a link that leads to none of the user's files, or a file
//   marked read-only (by the user, a backup or a sync tool) is never replaced;
// - in a folder where the file may be written but no file created, the file is
//   rewritten in place at a close, after room for the new bytes has been taken;
// - after a save, temporary files that a crashed or killed save of the program
//   left in the folder are removed.
// False when the bytes could not be put in place, with the reason in `failure`;
// the file is then as it was.
bool ReplaceFileContents(const std::wstring& path, const std::string& bytes, const ReplaceBase* base = nullptr,
                         const ReplaceOptions& options = {}, ReplaceFailure* failure = nullptr);

// The file operations of the settings store and its replacement. Tests make one of them fail with an
// error the test machine cannot produce (a read error, a folder without the right
// to create files) or at a moment it cannot reach (a crash between two steps).
enum class FileStep {
  Read,             // each read of a part of the settings file
  CreateTemporary,  // creating the temporary file beside it
  Write,            // writing the new bytes
  Flush,            // flushing them to the disk
  Replace,          // renaming the temporary file over the settings file (each try)
  ReplaceFile,      // ReplaceFileW of the settings file by the temporary file
  WriteInPlace,     // opening the settings file to write the bytes over it
};
// Called before each step: ERROR_SUCCESS lets it run, any other code makes it fail
// with that error. By default every step runs.
extern std::function<DWORD(FileStep)> FileStepError;

// The time the retries of a refused replacement count, in milliseconds from any
// origin, and their pause. Tests put in a clock whose pause only moves it on, so
// that the limits are reached without waiting for them.
struct RetryClock {
  std::function<std::uint64_t()> now;
  std::function<void(std::uint32_t milliseconds)> pause;
};
extern RetryClock ReplaceRetryClock;

// After a save that found nothing to write: removes what a save cut short by a
// kill left beside the file `path` names, as a successful replacement does.
void RemoveLeftTemporaryFilesBeside(const std::wstring& path);

}  // namespace dorvane::fw
