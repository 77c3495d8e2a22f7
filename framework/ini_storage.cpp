#include "framework/ini_storage.h"

#include <vector>

#include "framework/handles.h"
#include "framework/properties.h"

namespace dorvane::fw {
namespace {

using Storage = TJvAppIniFileStorage;

const PropertyInfo kProperties[] = {
    BooleanProperty<Storage, &Storage::AutoFlush, &Storage::SetAutoFlush>("AutoFlush"),
    BooleanProperty<Storage, &Storage::AutoReload, &Storage::SetAutoReload>("AutoReload"),
    TextProperty<Storage, &Storage::SetFalseValues>("BooleanStringFalseValues"),
    TextProperty<Storage, &Storage::SetTrueValues>("BooleanStringTrueValues"),
    BooleanProperty<Storage, &Storage::FlushOnDestroy, &Storage::SetFlushOnDestroy>("FlushOnDestroy"),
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
  const int size =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

DWORD StepError(FileStep step) { return FileStepError(step); }

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The settings file as one read found it.
struct FileContent {
  bool exists = false;
  bool readOnly = false;
  std::string bytes;
};

// Reads the whole file, or throws: a file that is there but cannot be opened,
// is no file on a disk (a folder, a device that might never end), or fails in the
// middle gives nothing at all rather than a part of it.
FileContent ReadWholeFile(const std::wstring& path) {
  UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    if (IsMissing(GetLastError())) return {};
    throw std::runtime_error("Cannot open file " + Narrow(path));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw std::runtime_error("Cannot open file " + Narrow(path));
  }
  FileContent content{true, (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0, {}};
  std::vector<char> buffer(65536);
  for (;;) {
    DWORD got = 0;
    const DWORD error = StepError(FileStep::Read);
    if (error != ERROR_SUCCESS ||
        !ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      throw std::runtime_error("Cannot read file " + Narrow(path));
    }
    if (got == 0) return content;
    content.bytes.append(buffer.data(), got);
  }
}

}  // namespace

const ClassInfo TJvAppIniFileStorage::kClassInfo{"TJvAppIniFileStorage", &TComponent::kClassInfo, &Create, kProperties};

void TJvAppIniFileStorage::SetFileName(const std::wstring& path) {
  path_ = path;
  unsaved_.clear();
  readOnly_ = false;
  readOnly_ = Load();
}

bool TJvAppIniFileStorage::Load() {
  // All or nothing: a failed read keeps the copy in memory and the recorded time,
  // so the next look reads again, and until a read works nothing is written.
  unread_ = true;
  const core::FileStamp stamp = FileStampOf(path_);
  FileContent content = ReadWholeFile(path_);
  core::IniDocument document;
  core::DecodedText decoded;
  if (content.exists) {
    decoded = core::DecodeText(content.bytes, &DecodeAnsi);
    document.Parse(decoded.text);
  }
  document_ = std::move(document);
  encoding_ = decoded.encoding;
  // Taken before the read: a change made during it shows at the next look.
  recorded_ = content.exists ? stamp : core::FileStamp{};
  if (recorded_.exists) {
    readBytes_ = std::move(content.bytes);
  } else {
    readBytes_.reset();
  }
  unread_ = false;
  return content.readOnly;
}

void TJvAppIniFileStorage::Reload() {
  Load();
  for (const UnsavedWrite& write : unsaved_) document_.WriteValue(write.section, write.key, write.value);
}

void TJvAppIniFileStorage::ReloadIfChanged() {
  if (!autoReload_ || depth_ > 0 || path_.empty()) return;
  const core::FileStamp now = FileStampOf(path_);
  if (unread_ || !now.exists || !recorded_.exists || core::ChangedSince(recorded_, now)) Reload();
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
  unsaved_.push_back({section, key, ToU16(value)});
  Written();
}

void TJvAppIniFileStorage::WriteInteger(const std::wstring& path, int value) {
  WriteString(path, FromU16(core::IntegerText(value)));
}

void TJvAppIniFileStorage::WriteBoolean(const std::wstring& path, bool value) {
  WriteString(path, FromU16(core::BooleanText(value, ToU16(trueValues_), ToU16(falseValues_))));
}

void TJvAppIniFileStorage::Flush() {
  lastSaveHeld_ = false;
  if (readOnly_ || unread_ || path_.empty()) return;
  // The look is deliberately not recorded after a write: the next look finds the
  // file changed and reads it back, which is then exactly what was written.
  try {
    const std::string bytes = EncodeDocument();
    if (readBytes_ && *readBytes_ == bytes && !core::ChangedSince(recorded_, FileStampOf(path_))) {
      // Still the file that was read: nothing to replace. What a save cut short by
      // a kill left beside it still goes, as it would after a write.
      RemoveLeftTemporaryFilesBeside(path_);
      unsaved_.clear();
      return;
    }
    readBytes_.reset();
    // Another program's write that lands while the file is being replaced (the
    // flush alone takes about 10 ms) is read and merged in again, as at the start
    // of the save: the replacement would otherwise undo it.
    ReplaceBase base{recorded_, nullptr};
    if (autoReload_) {
      base.remake = [this](core::FileStamp& stamp) -> std::optional<std::string> {
        try {
          Reload();
        } catch (const std::runtime_error&) {
          return std::nullopt;
        }
        readBytes_.reset();
        stamp = recorded_;
        return EncodeDocument();
      };
    }
    ReplaceFailure failure = ReplaceFailure::None;
    if (ReplaceFileContents(path_, bytes, autoReload_ ? &base : nullptr, replaceOptions_, &failure)) unsaved_.clear();
    lastSaveHeld_ = failure == ReplaceFailure::Held;
  } catch (...) {
    // Writing says nothing when it fails (it also runs at destruction), and the
    // previous file stays whole.
  }
}

std::string TJvAppIniFileStorage::EncodeDocument() const {
  return core::EncodeText(document_.Text(), encoding_, &EncodeAnsi);
}

void TJvAppIniFileStorage::BeforeDestruction() {
  // The last save may be seconds old when the process ends, and another copy of
  // the program or the user may have written the file since: the file is written
  // only for writes that no save has put there yet, and over the file as it is now.
  if (!flushOnDestroy_ || unsaved_.empty() || readOnly_ || path_.empty()) return;
  try {
    Reload();
  } catch (...) {
    return;  // a file that cannot be read now is not written over
  }
  Flush();
}

}  // namespace dorvane::fw
