#pragma once
// The settings store: an INI file held whole in memory, read and written by
// "Section\Key" paths. Outside a group, each read first looks whether the file
// changed on disk and each write rewrites the file; a group does both once.
// The file is replaced in one step, so a failed or killed write never leaves it
// empty or half written, and a store that could not read its file never writes.
// Every write reads the file again first, and again should another program write
// it while it is being replaced, so what another copy of the program wrote
// meanwhile stays; a file marked read-only is never replaced.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ini.h"
#include "core/settings_save.h"
#include "framework/component.h"
#include "framework/file_replace.h"

namespace dorvane::fw {

// A value that cannot be read as the number or boolean asked for.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TJvAppIniFileStorage : public TComponent {
 public:
  explicit TJvAppIniFileStorage(TComponent* owner) : TComponent(owner) {}
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  void SetTrueValues(const std::wstring& values) { trueValues_ = values; }
  void SetFalseValues(const std::wstring& values) { falseValues_ = values; }
  bool AutoFlush() const { return autoFlush_; }
  void SetAutoFlush(bool value) { autoFlush_ = value; }
  bool AutoReload() const { return autoReload_; }
  void SetAutoReload(bool value) { autoReload_ = value; }
  bool FlushOnDestroy() const { return flushOnDestroy_; }
  void SetFlushOnDestroy(bool value) { flushOnDestroy_ = value; }

  // Records the path and reads the file (an absent file gives an empty store). A
  // file that exists but cannot be read whole (held by another program, a folder,
  // a device, a read error) throws "Cannot open file ..." or "Cannot read file ...".
  void SetFileName(const std::wstring& path);
  const std::wstring& FileName() const { return path_; }
  // Set when the file was read-only when its name was given: then nothing is
  // written in this run, even after the mark is cleared. A file marked later is
  // left as it is by every save while the mark stays (ReplaceFileContents).
  bool ReadOnly() const { return readOnly_; }
  // Set while the last read of the file failed: the copy in memory is not what the
  // file holds, so nothing is written (not even at destruction) until a read works.
  bool Unread() const { return unread_; }

  void BeginUpdate();
  void EndUpdate();

  bool ValueExists(const std::wstring& path);
  int ReadInteger(const std::wstring& path, int defaultValue);
  std::wstring ReadString(const std::wstring& path, const std::wstring& defaultValue);
  bool ReadBoolean(const std::wstring& path, bool defaultValue);
  void WriteInteger(const std::wstring& path, int value);
  void WriteString(const std::wstring& path, const std::wstring& value);
  void WriteBoolean(const std::wstring& path, bool value);
  // Writes the whole store; a failure says nothing and keeps the previous file.
  // Bytes equal to those last read, in a file unchanged since, are not written
  // again: the file is already what a write would make it (temporary files that
  // a killed save left beside it are still removed).
  void Flush();
  // Whether writes were made that no save has put in the file yet: the last save
  // did not go through (or was not made).
  bool HasUnsavedWrites() const { return !unsaved_.empty(); }
  // How far and how long a replacement of the file that another program refuses
  // goes (ReplaceFileContents): the close's by default; once, never in place, for
  // a save on change; within less where Windows will not wait that long.
  void SetReplaceOptions(const ReplaceOptions& options) { replaceOptions_ = options; }
  const ReplaceOptions& GetReplaceOptions() const { return replaceOptions_; }
  // Whether the last save that was to write the file found it held by another
  // program (or being written by one): a later try may go through.
  bool LastSaveHeld() const { return lastSaveHeld_; }

 protected:
  void BeforeDestruction() override;

 private:
  // Whether the file it read is marked read-only.
  bool Load();
  void ReloadIfChanged();
  // Reads the file and puts this store's writes that no save has put in the
  // file yet over what it holds.
  void Reload();
  void Written();
  std::optional<std::u16string> Read(const std::wstring& path);
  std::string EncodeDocument() const;

  std::wstring trueValues_ = L"TRUE, YES, Y";
  std::wstring falseValues_ = L"FALSE, NO, N";
  bool autoFlush_ = false;
  bool autoReload_ = false;
  bool flushOnDestroy_ = false;
  std::wstring path_;
  core::IniDocument document_;
  core::TextEncoding encoding_ = core::TextEncoding::Ansi;
  // The look at the file taken before its last read; nothing there when none was.
  core::FileStamp recorded_;
  ReplaceOptions replaceOptions_;
  bool lastSaveHeld_ = false;
  // The bytes the last read found, while the file is known to hold them (none after
  // a write, until the file is read back).
  std::optional<std::string> readBytes_;
  bool readOnly_ = false;
  bool unread_ = false;
  // What was written since the file last took the store's bytes, in order, to be
  // put over the file again when it is read back before that save is made.
  struct UnsavedWrite {
    std::u16string section;
    std::u16string key;
    std::u16string value;
  };
  std::vector<UnsavedWrite> unsaved_;
  int depth_ = 0;
};

}  // namespace dorvane::fw
