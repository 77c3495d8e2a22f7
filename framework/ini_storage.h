#pragma once
// The settings store: an INI file held whole in memory, read and written by
// "Section\Key" paths. Outside a group, each read first looks whether the file
// changed on disk and each write rewrites the file; a group does both once.
// The file is replaced in one step, so a failed write never leaves it empty or
// half written.

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "core/ini.h"
#include "framework/component.h"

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

  const std::wstring& TrueValues() const { return trueValues_; }
  void SetTrueValues(const std::wstring& values) { trueValues_ = values; }
  const std::wstring& FalseValues() const { return falseValues_; }
  void SetFalseValues(const std::wstring& values) { falseValues_ = values; }
  bool AutoFlush() const { return autoFlush_; }
  void SetAutoFlush(bool value) { autoFlush_ = value; }
  bool AutoReload() const { return autoReload_; }
  void SetAutoReload(bool value) { autoReload_ = value; }
  bool FlushOnDestroy() const { return flushOnDestroy_; }
  void SetFlushOnDestroy(bool value) { flushOnDestroy_ = value; }

  // Records the path and reads the file (an absent file gives an empty store).
  void SetFileName(const std::wstring& path);
  const std::wstring& FileName() const { return path_; }
  // Set when the file existed read-only at reading: then nothing is ever written.
  bool ReadOnly() const { return readOnly_; }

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
  void Flush();

 protected:
  void BeforeDestruction() override;

 private:
  void Load();
  void ReloadIfChanged();
  void Written();
  std::optional<std::u16string> Read(const std::wstring& path);

  std::wstring trueValues_ = L"TRUE, YES, Y";
  std::wstring falseValues_ = L"FALSE, NO, N";
  bool autoFlush_ = false;
  bool autoReload_ = false;
  bool flushOnDestroy_ = false;
  std::wstring path_;
  core::IniDocument document_;
  core::TextEncoding encoding_ = core::TextEncoding::Ansi;
  FILETIME recordedTime_{};
  bool recordedExists_ = false;
  bool readOnly_ = false;
  int depth_ = 0;
};

// Writes `bytes` to a new file beside `path`, flushes it, then puts it in place
// of `path` in one step. False, with `path` untouched, when any step fails.
bool ReplaceFileContents(const std::wstring& path, const std::string& bytes);

// The steps of ReplaceFileContents in their order. Tests make one of them fail to
// act out a write cut short there (a crash, a full disk).
enum class ReplaceStep { CreateTemporary, Write, Flush, Replace };
extern std::function<bool(ReplaceStep)> ReplaceStepFails;

}  // namespace dorvane::fw
