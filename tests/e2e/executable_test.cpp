// What the built Dorvane.exe declares: its manifest and version information, read
// from the file as Windows reads them.

#include <gtest/gtest.h>

#include <string>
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

TEST(Executable, VersionInformationNamesTheProductAndItsMaker) {
  const std::wstring path = ExecutableWindowsPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 1)) << "file version 1.1";
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(4, 0)) << "file version .0.4";
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(1, 1));
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(VersionString(info, L"ProductName"), L"Dorvane");
  EXPECT_EQ(VersionString(info, L"CompanyName"), L"Ostrel Informatique");
  EXPECT_EQ(VersionString(info, L"FileVersion"), L"1.1.0.4");
  EXPECT_EQ(VersionString(info, L"ProductVersion"), L"1.1.0.0");
}

}  // namespace
}  // namespace dorvane::e2e
