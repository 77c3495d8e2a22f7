#include "framework/file_replace.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <utility>
#include <vector>

#include "core/temporary_file.h"
#include "framework/handles.h"
#include "framework/system.h"

namespace dorvane::fw {
namespace {

DWORD StepError(FileStep step) { return FileStepError(step); }

std::uint64_t Ticks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

// What a save is to replace.
struct Target {
  enum Kind {
    Absent,       // nothing there yet: the file is created at the path
    File,         // a file on a disk, at `path` once every link on the way is followed
    Untouchable,  // a folder, a device, a link leading nowhere, or what cannot be told
  } kind = Untouchable;
  std::wstring path;
  DWORD attributes = 0;
};

Target FindTarget(const std::wstring& path) {
  UniqueFile file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) {
    if (!IsMissing(GetLastError())) return {};
    // Nothing to open. A link whose target is missing is still there itself, and
    // creating the file would put a file in its place.
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return {};
    return {Target::Absent, path, 0};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {};
  }
  // The file that was opened, links followed: replacing it there keeps the links.
  std::wstring final(32768, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length > 0 && length < final.size()) {
    final.resize(length);
    return {Target::File, final, info.dwFileAttributes};
  }
  // A file system that cannot name it: the path will do unless it is a link.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return {};
  return {Target::File, path, info.dwFileAttributes};
}

// A new temporary file in `folder`, open for writing and shared with no one, so
// that a clean-up running in another copy of the program cannot remove it.
UniqueFile CreateTemporary(const std::wstring& folder, DWORD attributes, std::wstring& name) {
  static std::uint32_t sequence = 0;
  const std::uint32_t seed = (GetCurrentProcessId() << 16) ^ GetTickCount();
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::u16string file = core::TemporaryFileName(seed + ++sequence);
    name = folder + L"\\" + std::wstring(file.begin(), file.end());
    if (const DWORD error = StepError(FileStep::CreateTemporary); error != ERROR_SUCCESS) {
      SetLastError(error);
      return UniqueFile();
    }
    UniqueFile created(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
    if (created) return created;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return UniqueFile();
  }
  SetLastError(ERROR_FILE_EXISTS);
  return UniqueFile();
}

bool WriteAll(HANDLE file, const std::string& bytes) {
  if (StepError(FileStep::Write) != ERROR_SUCCESS) return false;
  DWORD put = 0;
  return bytes.empty() ||
         (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size());
}

bool Flushed(HANDLE file) { return StepError(FileStep::Flush) == ERROR_SUCCESS && FlushFileBuffers(file); }

bool IsRefusal(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION; }

// How the tries of a replacement ended.
enum class Placing {
  Done,    // the new file is in place
  Remade,  // the file was written meanwhile: the bytes were made again, for a new temporary file
  Failed,  // given up; the file is as it was
};

// For a folder where files cannot be created, and the last resort of a close: the
// new bytes over the old ones. Room for them is taken first, so a full disk fails
// before anything is changed; this is the one write that a crash can leave half
// done. `sharing`: what the handle leaves to the handles others hold.
bool RewriteInPlace(const std::wstring& path, const std::string& bytes, DWORD sharing) {
  UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size)) return false;
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(bytes.size());
  if (end.QuadPart > size.QuadPart &&
      (!SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) || !SetEndOfFile(file.get()))) {
    return false;
  }
  const LARGE_INTEGER start{};
  return SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN) && WriteAll(file.get(), bytes) &&
         SetEndOfFile(file.get()) && Flushed(file.get());
}

// The names in `folder` that match `pattern`.
std::vector<std::wstring> NamesLike(const std::wstring& folder, const wchar_t* pattern) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  UniqueFileSearch search(FindFirstFileW((folder + L"\\" + pattern).c_str(), &found));
  if (!search) return names;
  do {
    names.emplace_back(found.cFileName);
  } while (FindNextFileW(search.get(), &found));
  return names;
}

// ReplaceFileW, and nothing left beside the file by it. Wine's moves the file away
// to a name that GetTempFileNameW makes in its folder ("rf" and four hexadecimal
// digits, ".tmp") and leaves that file behind, the old bytes in it when it went
// through (a holder that shares deleting keeps its handle on it), empty when it
// failed; Windows' makes none. What appeared during the call goes, once the file
// is there again: never the only copy of the user's file.
BOOL ReplaceFileLeavingNothing(const Target& target, const std::wstring& temporary) {
  const std::wstring folder = FolderOf(target.path);
  const std::vector<std::wstring> before = NamesLike(folder, L"rf*.tmp");
  const BOOL replaced = ReplaceFileW(target.path.c_str(), temporary.c_str(), nullptr,
                                     REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr);
  const DWORD error = GetLastError();
  if (GetFileAttributesW(target.path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    for (const std::wstring& name : NamesLike(folder, L"rf*.tmp")) {
      if (std::find(before.begin(), before.end(), name) == before.end()) DeleteFileW((folder + L"\\" + name).c_str());
    }
  }
  SetLastError(error);
  return replaced;
}

// One try of a move; ERROR_SUCCESS when the new bytes are in place.
DWORD TryMove(core::ReplaceMove move, const std::wstring& temporary, const Target& target, const std::string& bytes) {
  switch (move) {
    case core::ReplaceMove::Rename: {
      if (const DWORD error = StepError(FileStep::Replace); error != ERROR_SUCCESS) return error;
      if (MoveFileExW(temporary.c_str(), target.path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return ERROR_SUCCESS;
      }
      return GetLastError();
    }
    case core::ReplaceMove::ReplaceFile: {
      if (const DWORD error = StepError(FileStep::ReplaceFile); error != ERROR_SUCCESS) return error;
      if (ReplaceFileLeavingNothing(target, temporary)) return ERROR_SUCCESS;
      const DWORD error = GetLastError();
      // It can fail after it moved the file away (ERROR_UNABLE_TO_MOVE_REPLACEMENT;
      // under Wine it is two renames): the complete new file goes where the old one
      // was, before anything takes the empty place for a file that was removed.
      if (GetFileAttributesW(target.path.c_str()) == INVALID_FILE_ATTRIBUTES &&
          MoveFileExW(temporary.c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return ERROR_SUCCESS;
      }
      return error;
    }
    case core::ReplaceMove::WriteInPlace: {
      if (const DWORD error = StepError(FileStep::WriteInPlace); error != ERROR_SUCCESS) return error;
      // Shared as widely as can be: the holder keeps its handle, and its reads see
      // the new bytes.
      if (RewriteInPlace(target.path, bytes, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
        return ERROR_SUCCESS;
      }
      const DWORD error = GetLastError();
      return error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error;
    }
  }
  return ERROR_INVALID_FUNCTION;
}

// Where a replacement stands, over the temporary files that a write of another
// program makes it start again with.
struct Progress {
  std::uint32_t budget = 0;            // from the first try: no bytes are made again after it
  std::optional<std::uint64_t> start;  // the first try
  std::size_t step = 0;                // the move tried now, in core::ReplaceSteps
  bool held = false;                   // the last refusal was another program's hold
};

// Tries the moves in order. Another program that has the file open (a virus
// scanner, a sync client, an editor; under Wine any reader) refuses a move until
// it lets go, so a move is tried again until its time. Right before each try, a
// file that another program wrote since the bytes were made from it has them made
// again: the temporary file would put back what that program wrote over.
Placing PutInPlace(const std::wstring& temporary, const std::wstring& path, const Target& target,
                   const ReplaceBase* base, const std::vector<core::ReplaceStep>& steps, core::FileStamp& stamp,
                   std::string& bytes, Progress& progress) {
  if (!progress.start) progress.start = ReplaceRetryClock.now();
  for (; progress.step < steps.size(); ++progress.step) {
    const core::ReplaceStep& step = steps[progress.step];
    for (int refusals = 1;; ++refusals) {
      DWORD error = ERROR_SUCCESS;
      if (base != nullptr && core::ChangedSince(stamp, FileStampOf(path))) {
        // A program that keeps writing the file holds it as surely as one that keeps it open.
        progress.held = true;
        if (ReplaceRetryClock.now() - *progress.start >= progress.budget) return Placing::Failed;
        std::optional<std::string> remade;
        try {
          remade = base->remake(stamp);
        } catch (...) {
          return Placing::Failed;
        }
        if (remade) {
          bytes = std::move(*remade);
          return Placing::Remade;
        }
        error = ERROR_SHARING_VIOLATION;  // unreadable for now: as a refused move, and never written over
      } else {
        error = TryMove(step.move, temporary, target, bytes);
        if (error == ERROR_SUCCESS) return Placing::Done;
      }
      const bool refused = IsRefusal(error);
      progress.held = progress.held || refused;
      // ReplaceFileW answers a hold with other errors too (Wine: ERROR_DIRECTORY),
      // and the next move may still go through; only a rename's other errors end it.
      if (!refused && step.move == core::ReplaceMove::Rename) return Placing::Failed;
      const std::optional<std::uint32_t> pause =
          refused ? core::ReplacePause(refusals, ReplaceRetryClock.now() - *progress.start, step.retriedUntil)
                  : std::nullopt;
      if (!pause) break;
      ReplaceRetryClock.pause(*pause);
    }
  }
  return Placing::Failed;
}

std::uint64_t ProcessStarted() {
  static const std::uint64_t started = [] {
    FILETIME created{}, exited{}, kernel{}, user{};
    return GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user) ? Ticks(created) : 0;
  }();
  return started;
}

// Removes the temporary files that saves cut short before this process started
// left in the folder. Called once the settings file is whole.
void RemoveLeftTemporaryFiles(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  UniqueFileSearch search(FindFirstFileW((folder + L"\\dvn*.tmp").c_str(), &found));
  if (!search) return;
  do {
    const std::u16string name(found.cFileName, found.cFileName + wcslen(found.cFileName));
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        core::IsLeftTemporaryFile(name, Ticks(found.ftLastWriteTime), ProcessStarted())) {
      DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    }
  } while (FindNextFileW(search.get(), &found));
}

// After a failed rename: the temporary file goes only when the settings file is
// certainly whole. Should the settings file have gone away meanwhile, the
// temporary file, complete and flushed, is put in its place instead.
bool Abandon(const std::wstring& temporary, const Target& target, bool complete) {
  const DWORD attributes = GetFileAttributesW(target.path.c_str());
  const bool there = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (complete && target.kind == Target::File && !there &&
      MoveFileExW(temporary.c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  if (there || target.kind == Target::Absent || !complete) DeleteFileW(temporary.c_str());
  return false;
}

}  // namespace

std::function<DWORD(FileStep)> FileStepError = [](FileStep) -> DWORD { return ERROR_SUCCESS; };

RetryClock ReplaceRetryClock{[] { return static_cast<std::uint64_t>(GetTickCount64()); },
                             [](std::uint32_t milliseconds) { Sleep(milliseconds); }};

core::FileStamp FileStampOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return {};
  return {true, Ticks(data.ftLastWriteTime),
          (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow};
}

bool ReplaceFileContents(const std::wstring& path, const std::string& bytes, const ReplaceBase* base,
                         const ReplaceOptions& options, ReplaceFailure* failure) {
  ReplaceFailure ignored = ReplaceFailure::None;
  ReplaceFailure& why = failure != nullptr ? *failure : ignored;
  why = ReplaceFailure::Refused;
  CreateFolders(FolderOf(path));
  const Target target = FindTarget(path);
  if (target.kind == Target::Untouchable) return false;
  // Asked at every save, not once at start: the mark may be set while the program
  // runs, and a rename would pass over it where the system allows that (Wine).
  if (target.kind == Target::File && (target.attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
  const std::vector<core::ReplaceStep> steps = core::ReplaceSteps(options.occasion, options.budgetMilliseconds);
  const bool inPlaceAllowed = std::any_of(steps.begin(), steps.end(), [](const core::ReplaceStep& step) {
    return step.move == core::ReplaceMove::WriteInPlace;
  });
  const std::wstring folder = FolderOf(target.path);
  // The user's hidden and system marks stay; the archive mark tells backups that
  // the file changed, as any write does.
  const DWORD kept =
      target.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  std::string current = bytes;
  core::FileStamp stamp = base != nullptr ? base->stamp : core::FileStamp{};
  Progress progress;
  progress.budget = options.budgetMilliseconds;
  for (;;) {
    std::wstring temporary;
    UniqueFile file = CreateTemporary(folder, kept | FILE_ATTRIBUTE_ARCHIVE, temporary);
    if (!file) {
      if (GetLastError() != ERROR_ACCESS_DENIED || target.kind != Target::File || !inPlaceAllowed) return false;
      if (!RewriteInPlace(target.path, current, FILE_SHARE_READ)) return false;
      why = ReplaceFailure::None;
      return true;
    }
    const bool complete = WriteAll(file.get(), current) && Flushed(file.get());
    file.reset();
    if (!complete) return Abandon(temporary, target, false);
    switch (PutInPlace(temporary, path, target, base, steps, stamp, current, progress)) {
      case Placing::Done:
        // Written in place, the temporary file is left over; renamed, it is gone.
        DeleteFileW(temporary.c_str());
        RemoveLeftTemporaryFiles(folder);
        why = ReplaceFailure::None;
        return true;
      case Placing::Failed:
        if (Abandon(temporary, target, true)) {
          why = ReplaceFailure::None;
          return true;
        }
        why = progress.held ? ReplaceFailure::Held : ReplaceFailure::Refused;
        return false;
      case Placing::Remade: DeleteFileW(temporary.c_str()); break;
    }
  }
}

void RemoveLeftTemporaryFilesBeside(const std::wstring& path) {
  if (const Target target = FindTarget(path); target.kind == Target::File)
    RemoveLeftTemporaryFiles(FolderOf(target.path));
}

}  // namespace dorvane::fw
