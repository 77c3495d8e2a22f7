// What the built Dorvane.exe declares: its manifest and version information, read
// from the file as Windows reads them. The versions it must carry are the ones the
// build states (DORVANE_FILE_VERSION, DORVANE_PRODUCT_VERSION), so that a version
// changed in one place and not carried into the executable shows here.

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver.h"

namespace dorvane::e2e {
namespace {

struct LoadedImage {
  HMODULE module;
  explicit LoadedImage(const std::wstring& path)
      : module(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~LoadedImage() {
    if (module != nullptr) FreeLibrary(module);
  }
};

std::string Manifest() {
  LoadedImage image(ExecutableWindowsPath());
  if (image.module == nullptr) return {};
  HRSRC resource = FindResourceW(image.module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  if (resource == nullptr) return {};
  HGLOBAL data = LoadResource(image.module, resource);
  return std::string(static_cast<const char*>(LockResource(data)), SizeofResource(image.module, resource));
}

std::wstring VersionString(const std::vector<char>& info, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040C04E4\\") + name;
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return {};
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

TEST(Executable, ManifestDeclaresDensityAwarenessControlsPrivilegesAndSystems) {
  const std::string manifest = Manifest();
  ASSERT_FALSE(manifest.empty());
  const char* expected[] = {
      "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2, PerMonitor</dpiAwareness>",
      "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
      "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
      "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
      "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10
  };
  for (const char* text : expected) EXPECT_NE(manifest.find(text), std::string::npos) << text;
}

std::vector<char> VersionInformation() {
  const std::wstring path = ExecutableWindowsPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<char> info(size);
  if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, info.data())) return {};
  return info;
}

// A version as the build states it, "1.2.3.4": its text, and its four numbers packed
// two by two as VS_FIXEDFILEINFO holds them.
struct StatedVersion {
  std::wstring text;
  DWORD high = 0;  // the first number, then the second
  DWORD low = 0;   // the third, then the fourth
};

// The version in the environment variable `name`; nothing when it is missing or is
// not four numbers of 16 bits.
std::optional<StatedVersion> Stated(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  const std::string_view text = value;
  WORD numbers[4] = {};
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && (at == end || *at++ != '.')) return std::nullopt;
    const auto [next, error] = std::from_chars(at, end, numbers[i]);
    if (error != std::errc() || next == at) return std::nullopt;
    at = next;
  }
  if (at != end) return std::nullopt;
  return StatedVersion{std::wstring(text.begin(), text.end()), static_cast<DWORD>(MAKELONG(numbers[1], numbers[0])),
                       static_cast<DWORD>(MAKELONG(numbers[3], numbers[2]))};
}

// The value of `attribute` in the manifest's assemblyIdentity element that names the
// program itself (not an assembly it depends on); nothing when there is none.
std::optional<std::string> ProgramIdentity(const std::string& manifest, const std::string& attribute) {
  const auto value = [](const std::string& element, const std::string& name) -> std::optional<std::string> {
    for (std::size_t at = element.find(name + "=\""); at != std::string::npos;
         at = element.find(name + "=\"", at + 1)) {
      if (at == 0 || !std::isspace(static_cast<unsigned char>(element[at - 1]))) continue;
      const std::size_t start = at + name.size() + 2;
      const std::size_t close = element.find('"', start);
      if (close == std::string::npos) return std::nullopt;
      return element.substr(start, close - start);
    }
    return std::nullopt;
  };
  for (std::size_t at = manifest.find("<assemblyIdentity"); at != std::string::npos;
       at = manifest.find("<assemblyIdentity", at + 1)) {
    const std::string element = manifest.substr(at, manifest.find('>', at) - at);
    if (value(element, "name") == "Ostrel.Dorvane") return value(element, attribute);
  }
  return std::nullopt;
}

TEST(Executable, VersionInformationNamesTheProductAndItsMaker) {
  const std::vector<char> info = VersionInformation();
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(VersionString(info, L"ProductName"), L"Dorvane");
  EXPECT_EQ(VersionString(info, L"CompanyName"), L"Ostrel Informatique");
}

// The numbers Windows shows and compares, and the texts of the file's properties,
// both as the build states them.
TEST(Executable, VersionInformationCarriesTheFileAndProductVersionsTheBuildStates) {
  const std::optional<StatedVersion> file = Stated("DORVANE_FILE_VERSION");
  const std::optional<StatedVersion> product = Stated("DORVANE_PRODUCT_VERSION");
  ASSERT_TRUE(file) << "DORVANE_FILE_VERSION is not a version of four numbers";
  ASSERT_TRUE(product) << "DORVANE_PRODUCT_VERSION is not a version of four numbers";
  const std::vector<char> info = VersionInformation();
  ASSERT_FALSE(info.empty());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, file->high) << "the file version's first two numbers, for " << file->text;
  EXPECT_EQ(fixed->dwFileVersionLS, file->low) << "the file version's last two numbers, for " << file->text;
  EXPECT_EQ(fixed->dwProductVersionMS, product->high)
      << "the product version's first two numbers, for " << product->text;
  EXPECT_EQ(fixed->dwProductVersionLS, product->low) << "the product version's last two numbers, for " << product->text;
  EXPECT_EQ(VersionString(info, L"FileVersion"), file->text);
  EXPECT_EQ(VersionString(info, L"ProductVersion"), product->text);
}

TEST(Executable, ManifestCarriesTheFileVersionTheBuildStates) {
  const std::optional<StatedVersion> file = Stated("DORVANE_FILE_VERSION");
  ASSERT_TRUE(file) << "DORVANE_FILE_VERSION is not a version of four numbers";
  const std::string manifest = Manifest();
  ASSERT_FALSE(manifest.empty());
  const std::optional<std::string> version = ProgramIdentity(manifest, "version");
  ASSERT_TRUE(version) << "the manifest has no assemblyIdentity named Ostrel.Dorvane with a version";
  EXPECT_EQ(std::wstring(version->begin(), version->end()), file->text);
}

// Wine's choice, for the programs of one file name, of the DLL on disk over its
// own copy of a system DLL, as Windows always makes it; taken back at the end.
// (An environment variable would reach only processes that Wine starts itself.)
class PreferDllOnDisk {
 public:
  PreferDllOnDisk(const std::wstring& executableName, const wchar_t* dll)
      : key_(L"Software\\Wine\\AppDefaults\\" + executableName) {
    const std::wstring order = L"native,builtin";
    set_ = RegSetKeyValueW(HKEY_CURRENT_USER, (key_ + L"\\DllOverrides").c_str(), dll, REG_SZ, order.c_str(),
                           static_cast<DWORD>((order.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  ~PreferDllOnDisk() { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }
  PreferDllOnDisk(const PreferDllOnDisk&) = delete;
  PreferDllOnDisk& operator=(const PreferDllOnDisk&) = delete;
  bool Set() const { return set_; }

 private:
  std::wstring key_;
  bool set_ = false;
};

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Runs `command` and waits for it; its exit code.
DWORD RunAndWait(std::wstring command) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    return GetLastError();
  }
  const fw::UniqueKernelObject process(started.hProcess);
  const fw::UniqueKernelObject thread(started.hThread);
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(process.get(), 30000) == WAIT_OBJECT_0) GetExitCodeProcess(process.get(), &code);
  return code;
}

// A DLL named like a system one beside the executable is never loaded by name
// once the program's start-up has begun: the search is System32 only. Wine
// prefers its own copy of a system DLL unless told otherwise; told to prefer the
// one on disk, as Windows always does, it takes the copy beside a plain program,
// which shows that the test would see such a load. (Wine's own DLLs resolve their
// delayed imports without the program's search rule: the common controls still
// load this msimg32.dll into Dorvane under Wine, so the program itself is checked
// through the framework's start-up, which its wWinMain calls first.)
TEST(Executable, ADllNamedLikeASystemOneBesideTheExecutableIsNotLoadedOnceTheProgramStarts) {
  wchar_t temporary[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temporary);
  const std::wstring folder = std::wstring(temporary) + L"dorvane-dll-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring loader = folder + L"\\plain_loader.exe";
  const std::wstring dll = folder + L"\\msimg32.dll";
  const std::wstring marker = dll + L".loaded";
  ASSERT_TRUE(CopyFileW(WindowsPathFrom("DORVANE_PLAIN_LOADER").c_str(), loader.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(WindowsPathFrom("DORVANE_MARKER_DLL").c_str(), dll.c_str(), FALSE));
  DeleteFileW(marker.c_str());
  const PreferDllOnDisk preferOnDisk(L"plain_loader.exe", L"msimg32");
  ASSERT_TRUE(preferOnDisk.Set());

  EXPECT_EQ(RunAndWait(L"\"" + loader + L"\" msimg32.dll"), 0u);
  ASSERT_TRUE(Exists(marker)) << "a plain load did not take the DLL beside it: the test would prove nothing";
  ASSERT_TRUE(DeleteFileW(marker.c_str()));

  EXPECT_EQ(RunAndWait(L"\"" + loader + L"\" --in-program msimg32.dll"), 0u) << "the system's copy is found";
  EXPECT_FALSE(Exists(marker)) << "the DLL beside the executable was loaded";

  for (const std::wstring& file : {loader, dll, marker}) DeleteFileW(file.c_str());
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace dorvane::e2e
