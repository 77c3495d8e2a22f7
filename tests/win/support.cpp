#include "support.h"

#include <shlobj.h>

#include "core/definition_text.h"
#include "framework/loader.h"

namespace dorvane::test {

void PumpMessages(int milliseconds, const std::function<bool()>& done) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  for (;;) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done && done()) return;
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 10)), QS_ALLINPUT);
  }
}

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  LARGE_INTEGER size{};
  GetFileSizeEx(file, &size);
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  const BOOL read = bytes.empty() || ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(file);
  if (!read) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

std::wstring SettingsFilePath() {
  wchar_t folder[MAX_PATH]{};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, folder);
  std::wstring executable(MAX_PATH, L'\0');
  executable.resize(GetModuleFileNameW(nullptr, executable.data(), MAX_PATH));
  std::wstring name = executable.substr(executable.find_last_of(L"\\/") + 1);
  name = name.substr(0, name.rfind(L'.')) + L".ini";
  return std::wstring(folder) + L"\\Ostrel Informatique\\Kestrine\\" + name;
}

ProgramFixture::ProgramFixture(Settings settings, Shell shell)
    : sound_(app::ScreenChangeSound, [this] { ++sounds_; }), application_(std::make_unique<fw::TApplication>()) {
  if (shell == Shell::Answered) shell_.emplace(fw::ShellNotifyIcon, [](DWORD, NOTIFYICONDATAW&) { return TRUE; });
  if (settings == Settings::Fresh) {
    SetFileAttributesW(SettingsFilePath().c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(SettingsFilePath().c_str());
  }
  app::RegisterProgramClasses();
  application_->OnShowException = [this](const std::wstring& text) { reports_.push_back(text); };
  application_->Initialize();
  application_->SetMainFormOnTaskBar(true);
  application_->CreateForm(app::DmMain);
  application_->CreateForm(app::FrmMain);
}

ProgramFixture::~ProgramFixture() = default;

const fw::ClassInfo TTestForm::kClassInfo{"TTestForm", &fw::TForm::kClassInfo, nullptr, {}};

void TTestForm::Load(const std::string& text) { fw::ReadComponentTree(*this, core::ParseDefinition(text), *this); }

fw::TNotifyEvent TTestForm::FindNotifyHandler(std::string_view name) {
  return [this, name = std::string(name)](fw::TComponent* sender) {
    calls.push_back(name + "(" + fw::Narrow(sender->Name()) + ")");
  };
}

fw::TComponent* TTestForm::FindComponentReference(std::string_view name) {
  if (name.find('.') != std::string_view::npos) return fw::FindGlobalComponent(name);
  return FindComponent(fw::Widen(name));
}

}  // namespace dorvane::test
