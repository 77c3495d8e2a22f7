#include "framework/ini_storage.h"

#include <vector>

#include "framework/properties.h"
#include "framework/system.h"

namespace dorvane::fw {
namespace {

using Storage = TJvAppIniFileStorage;

const PropertyInfo kProperties[] = {
    BooleanProperty<Storage, &Storage::AutoFlush, &Storage::SetAutoFlush, false>("AutoFlush"),
    BooleanProperty<Storage, &Storage::AutoReload, &Storage::SetAutoReload, false>("AutoReload"),
    TextProperty<Storage, &Storage::FalseValues, &Storage::SetFalseValues>("BooleanStringFalseValues"),
    TextProperty<Storage, &Storage::TrueValues, &Storage::SetTrueValues>("BooleanStringTrueValues"),
    BooleanProperty<Storage, &Storage::FlushOnDestroy, &Storage::SetFlushOnDestroy, false>("FlushOnDestroy"),
};

TComponent* Create(TComponent* owner) { return new Storage(owner); }

std::u16string ToU16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }
std::wstring FromU16(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// "Section\Key": the key is what follows the last backslash.
std::pair<std::u16string, std::u16string> SplitPath(const std::wstring& path) {
  const std::size_t slash = path.rfind(L'\\');
  if (slash == std::wstring::npos) return {u"", ToU16(path)};
  return {ToU16(path.substr(0, slash)), ToU16(path.substr(slash + 1))};
}

std::u16string DecodeAnsi(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), size);
  return ToU16(wide);
}

std::string EncodeAnsi(std::u16string_view text) {
  if (text.empty()) return {};
  const std::wstring wide = FromU16(text);
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

struct FileFacts {
  bool exists = false;
  bool readOnly = false;
  FILETIME written{};
};

FileFacts Facts(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return {};
  return {true, (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0, data.ftLastWriteTime};
}

class File {
 public:
  explicit File(HANDLE handle) : handle_(handle) {}
  ~File() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

std::string ReadWholeFile(const std::wstring& path) {
  File file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) throw std::runtime_error("Cannot open file " + Narrow(path));
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

}  // namespace

const ClassInfo TJvAppIniFileStorage::kClassInfo{"TJvAppIniFileStorage", &TComponent::kClassInfo, &Create,
                                                 kProperties};

std::function<bool(ReplaceStep)> ReplaceStepFails;

bool ReplaceFileContents(const std::wstring& path, const std::string& bytes) {
  auto fails = [](ReplaceStep step) { return ReplaceStepFails && ReplaceStepFails(step); };
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"." : path.substr(0, slash);
  CreateFolders(folder);
  wchar_t temporary[MAX_PATH + 1] = {};
  if (fails(ReplaceStep::CreateTemporary) || GetTempFileNameW(folder.c_str(), L"dvn", 0, temporary) == 0) {
    return false;
  }
  bool written = false;
  {
    File file(CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD put = 0;
    written = file.valid() && !fails(ReplaceStep::Write) &&
              (bytes.empty() || (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
                                 put == bytes.size())) &&
              !fails(ReplaceStep::Flush) && FlushFileBuffers(file.get());
  }
  const bool replaced =
      written && !fails(ReplaceStep::Replace) &&
      (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES
           ? ReplaceFileW(path.c_str(), temporary, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
           : MoveFileExW(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  if (!replaced) DeleteFileW(temporary);
  return replaced;
}

void TJvAppIniFileStorage::SetFileName(const std::wstring& path) {
  path_ = path;
  Load();
}

void TJvAppIniFileStorage::Load() {
  const FileFacts facts = Facts(path_);
  readOnly_ = facts.readOnly;
  recordedExists_ = facts.exists;
  recordedTime_ = facts.written;
  if (!facts.exists) {
    document_.Clear();
    encoding_ = core::TextEncoding::Ansi;
    return;
  }
  const core::DecodedText decoded = core::DecodeText(ReadWholeFile(path_), &DecodeAnsi);
  document_.Parse(decoded.text);
  encoding_ = decoded.encoding;
}

void TJvAppIniFileStorage::ReloadIfChanged() {
  if (!autoReload_ || depth_ > 0 || path_.empty()) return;
  const FileFacts facts = Facts(path_);
  if (!facts.exists || !recordedExists_ || CompareFileTime(&facts.written, &recordedTime_) != 0) Load();
}

void TJvAppIniFileStorage::Written() {
  if (autoFlush_ && depth_ == 0) Flush();
}

void TJvAppIniFileStorage::BeginUpdate() {
  ReloadIfChanged();
  ++depth_;
}

void TJvAppIniFileStorage::EndUpdate() {
  if (depth_ > 0 && --depth_ == 0 && autoFlush_) Flush();
}

std::optional<std::u16string> TJvAppIniFileStorage::Read(const std::wstring& path) {
  ReloadIfChanged();
  const auto [section, key] = SplitPath(path);
  return document_.ReadValue(section, key);
}

bool TJvAppIniFileStorage::ValueExists(const std::wstring& path) {
  ReloadIfChanged();
  const auto [section, key] = SplitPath(path);
  return document_.ValueExists(section, key);
}

int TJvAppIniFileStorage::ReadInteger(const std::wstring& path, int defaultValue) {
  const std::optional<std::u16string> text = Read(path);
  if (!text) return defaultValue;
  const std::optional<std::int32_t> value = core::ParseInteger(*text);
  if (!value) throw EConvertError(Narrow(FromU16(core::InvalidIntegerText(*text))));
  return *value;
}

std::wstring TJvAppIniFileStorage::ReadString(const std::wstring& path, const std::wstring& defaultValue) {
  const std::optional<std::u16string> text = Read(path);
  return text ? FromU16(*text) : defaultValue;
}

bool TJvAppIniFileStorage::ReadBoolean(const std::wstring& path, bool defaultValue) {
  const std::optional<std::u16string> text = Read(path);
  if (!text) return defaultValue;
  const std::optional<bool> value = core::ParseBoolean(*text, ToU16(trueValues_), ToU16(falseValues_));
  if (!value) throw EConvertError("'" + Narrow(FromU16(*text)) + "' is not a valid boolean value");
  return *value;
}

void TJvAppIniFileStorage::WriteString(const std::wstring& path, const std::wstring& value) {
  // A read-only file's store keeps what it read, in memory as on disk.
  if (readOnly_) return;
  ReloadIfChanged();
  const auto [section, key] = SplitPath(path);
  document_.WriteValue(section, key, ToU16(value));
  Written();
}

void TJvAppIniFileStorage::WriteInteger(const std::wstring& path, int value) {
  WriteString(path, FromU16(core::IntegerText(value)));
}

void TJvAppIniFileStorage::WriteBoolean(const std::wstring& path, bool value) {
  WriteString(path, FromU16(core::BooleanText(value, ToU16(trueValues_), ToU16(falseValues_))));
}

void TJvAppIniFileStorage::Flush() {
  if (readOnly_ || path_.empty()) return;
  // The time is deliberately not recorded: the next look finds it changed and reads
  // the file back, which is then exactly what was written.
  try {
    ReplaceFileContents(path_, core::EncodeText(document_.Text(), encoding_, &EncodeAnsi));
  } catch (...) {
    // Writing says nothing when it fails (it also runs at destruction), and the
    // previous file stays whole.
  }
}

void TJvAppIniFileStorage::BeforeDestruction() {
  if (flushOnDestroy_) Flush();
}

}  // namespace dorvane::fw
