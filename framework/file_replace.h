#pragma once
// The safe replacement of a user's file: at every moment the file is either the
// previous one or the complete new one, whatever stops the program in between.

#include <windows.h>

#include <functional>
#include <string>

namespace dorvane::fw {

// Puts `bytes` in place of the file `path` names, so that at every moment the
// file is either the previous one or the complete new one:
// - the bytes go to a new temporary file in the same folder, which is flushed and
//   then renamed over the file in one step, taking over its hidden and system
//   attributes (and marked for backup, as any change is);
// - a path that names a link is written through it: the file it leads to is
//   replaced, and the link stays as the user made it;
// - a folder, a device, a link that leads to none of the user's files, or a file
//   marked read-only (by the user, a backup or a sync tool) is never replaced;
// - in a folder where the file may be written but no file created, the file is
//   rewritten in place, after room for the new bytes has been taken;
// - after a save, temporary files that a crashed or killed save of the program
//   left in the folder are removed.
// False when the bytes could not be put in place; the file is then as it was.
bool ReplaceFileContents(const std::wstring& path, const std::string& bytes);

// The file operations of the settings store and its replacement. Tests make one of them fail with an
// error the test machine cannot produce (a read error, a folder without the right
// to create files) or at a moment it cannot reach (a crash between two steps).
enum class FileStep {
  Read,             // each read of a part of the settings file
  CreateTemporary,  // creating the temporary file beside it
  Write,            // writing the new bytes
  Flush,            // flushing them to the disk
  Replace,          // renaming the temporary file over the settings file
};
// Called before each step: ERROR_SUCCESS lets it run, any other code makes it fail
// with that error. By default every step runs.
extern std::function<DWORD(FileStep)> FileStepError;

// After a save that found nothing to write: removes what a save cut short by a
// kill left beside the file `path` names, as a successful replacement does.
void RemoveLeftTemporaryFilesBeside(const std::wstring& path);

}  // namespace dorvane::fw
