// The settings file is never lost, emptied or cut, and nothing else of the
// user's is touched by the store: strange files at the settings path, failing
// reads and writes. The replacement on its own is tested in file_replace_test.cpp.

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/handles.h"
#include "framework/ini_storage.h"
#include "support.h"
#include "unix_shell.h"

namespace dorvane::test {
namespace {

using Storage = fw::TJvAppIniFileStorage;
using StoragePtr = std::unique_ptr<Storage, fw::ComponentDeleter>;


// Where a path leads once every link is followed; empty when nowhere.
std::wstring FinalPath(const std::wstring& path) {
  fw::UniqueFile file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return L"";
  std::wstring final(32768, L'\0');
  final.resize(GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()), 0));
  return final.rfind(L"\\\\?\\", 0) == 0 ? final.substr(4) : final;
}

using files::RunUnixShell;

// Makes `link` a symbolic link to the existing `target`. Wine's
// CreateSymbolicLinkW does nothing, so under Wine it is a Unix link, which Wine
// follows as Windows follows its own (a link to a folder shows as a reparse point).
testing::AssertionResult MakeLink(const std::wstring& link, const std::wstring& target) {
  const DWORD targetAttributes = GetFileAttributesW(target.c_str());
  if (WineUnixFileName unixFileName = WineUnixFileNameFunction()) {
    const std::string command = "ln -s '" + UnixPath(unixFileName, target) + "' '" +
                                UnixPath(unixFileName, link.substr(0, link.rfind(L'\\'))) + "/" +
                                fw::Narrow(link.substr(link.rfind(L'\\') + 1)) + "'";
    if (!RunUnixShell(command)) return testing::AssertionFailure() << "cannot run " << command;
  } else {
    const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE |
                        ((targetAttributes & FILE_ATTRIBUTE_DIRECTORY) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), flags)) {
      return testing::AssertionFailure() << "cannot make a link: error " << GetLastError()
                                         << " (developer mode or the right to make links is needed)";
    }
  }
  // Wine starts a Unix program without a process handle to wait on.
  const ULONGLONG end = GetTickCount64() + 5000;
  while (FinalPath(link) != FinalPath(target)) {
    if (GetTickCount64() > end) {
      return testing::AssertionFailure() << "the link does not lead to its target";
    }
    Sleep(10);
  }
  return testing::AssertionSuccess();
}

// A settings folder of its own under the temporary folder, and one beside it for
// what the settings path may lead to.
class SettingsSafetyTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = NewTemporaryFolder(L"dorvane-safety");
    UseFolders(L"first");
  }
  void TearDown() override { RemoveTree(root_); }

  // A fresh settings folder and the folder beside it, for one case of a table.
  void UseFolders(const std::wstring& name) {
    const std::wstring base = root_ + L"\\" + name;
    folder_ = base + L"\\Kestrine";
    elsewhere_ = base + L"\\Elsewhere";
    CreateDirectoryW(base.c_str(), nullptr);
    CreateDirectoryW(folder_.c_str(), nullptr);
    CreateDirectoryW(elsewhere_.c_str(), nullptr);
    path_ = folder_ + L"\\Dorvane.ini";
  }

  // The store as the data module sets it up; what reading the file raised, if anything.
  StoragePtr Open(const std::wstring& path, std::string& error) {
    StoragePtr storage(new Storage(&application_));
    storage->SetAutoFlush(true);
    storage->SetAutoReload(true);
    storage->SetFlushOnDestroy(true);
    try {
      storage->SetFileName(path);
    } catch (const std::exception& e) {
      error = e.what();
    }
    return storage;
  }

  fw::TApplication application_;
  std::wstring root_;
  std::wstring folder_;
  std::wstring elsewhere_;
  std::wstring path_;
};


// Each case sets up the settings path, then a store opens it, saves the user's
// change of an option and is destroyed, as a run of the program does; then the
// user's files are looked at.
TEST_F(SettingsSafetyTest, StrangeFilesAtTheSettingsPathKeepWhatTheUserHas) {
  struct Case {
    const char* name;
    std::function<testing::AssertionResult()> prepare;
    std::string openError;  // the start of what reading the file raises; empty: it reads
    std::function<void()> check;
    bool link = false;  // the case needs a symbolic link
  };
  // Windows lets only some users make links (an administrator, or developer mode).
  const bool links = WineUnixFileNameFunction() != nullptr || [this] {
    const std::wstring probe = root_ + L"\\probe";
    const bool made = CreateSymbolicLinkW(probe.c_str(), root_.c_str(),
                                          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    RemoveDirectoryW(probe.c_str());
    return made;
  }();
  // Held by the first case while the store runs.
  fw::UniqueFile held;
  std::optional<FileStepFailures> failures;
  std::string large = "[FrmMain]\r\n";
  for (int i = 0; large.size() < 200000; ++i) large += "Key" + std::to_string(i) + "=" + std::string(40, 'v') + "\r\n";
  large += "ToggleSwitchLogMouseAction_Checked=TRUE\r\n\r\n";

  const Case cases[] = {
      {"held by another program that lets others write and delete it but not read it",
       [&] {
         if (!WriteFileBytes(path_, kSettingsBefore)) return testing::AssertionFailure() << "cannot write";
         held.reset(CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
         return held ? testing::AssertionSuccess() : testing::AssertionFailure() << "cannot hold the file";
       },
       "Cannot open file ",
       [&] {
         held.reset();
         EXPECT_EQ(ReadFileBytes(path_), kSettingsBefore);
         EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"});
       }},
      {"a folder",
       [&] {
         if (!CreateDirectoryW(path_.c_str(), nullptr) || !WriteFileBytes(path_ + L"\\notes.txt", "mine")) {
           return testing::AssertionFailure() << "cannot make the folder";
         }
         return testing::AssertionSuccess();
       },
       "Cannot open file ",
       [&] {
         EXPECT_TRUE(GetFileAttributesW(path_.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
         EXPECT_EQ(Listing(path_), Names{L"notes.txt"});
         EXPECT_EQ(ReadFileBytes(path_ + L"\\notes.txt"), "mine");
         EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"});
       }},
      {"a link to a file elsewhere: written through, the link kept",
       [&] {
         if (!WriteFileBytes(elsewhere_ + L"\\Synced.ini", kSettingsBefore)) {
           return testing::AssertionFailure() << "cannot write";
         }
         return MakeLink(path_, elsewhere_ + L"\\Synced.ini");
       },
       "",
       [&] {
         EXPECT_EQ(ReadFileBytes(elsewhere_ + L"\\Synced.ini"), kSettingsAfter);
         EXPECT_EQ(FinalPath(path_), FinalPath(elsewhere_ + L"\\Synced.ini")) << "the link was replaced";
         EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"});
         EXPECT_EQ(Listing(elsewhere_), Names{L"Synced.ini"});
       },
       true},
      {"a link to a folder",
       [&] {
         if (!WriteFileBytes(elsewhere_ + L"\\notes.txt", "mine")) return testing::AssertionFailure() << "cannot write";
         return MakeLink(path_, elsewhere_);
       },
       "Cannot open file ",
       [&] {
         EXPECT_EQ(FinalPath(path_), FinalPath(elsewhere_)) << "the link was replaced";
         EXPECT_EQ(Listing(elsewhere_), Names{L"notes.txt"});
         EXPECT_EQ(ReadFileBytes(elsewhere_ + L"\\notes.txt"), "mine");
         EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"});
       },
       true},
      {"hidden and system",
       [&] {
         if (!WriteFileBytes(path_, kSettingsBefore) ||
             !SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) {
           return testing::AssertionFailure() << "cannot write";
         }
         return testing::AssertionSuccess();
       },
       "",
       [&] {
         EXPECT_EQ(ReadFileBytes(path_), kSettingsAfter);
         const DWORD attributes = GetFileAttributesW(path_.c_str());
         EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE),
                   static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
         EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"});
       }},
      {"read-only",
       [&] {
         if (!WriteFileBytes(path_, kSettingsBefore) || !SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY)) {
           return testing::AssertionFailure() << "cannot write";
         }
         return testing::AssertionSuccess();
       },
       "",
       [&] {
         EXPECT_EQ(ReadFileBytes(path_), kSettingsBefore);
         EXPECT_TRUE(GetFileAttributesW(path_.c_str()) & FILE_ATTRIBUTE_READONLY);
         EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"});
       }},
      {"a folder where files may be written but not created",
       [&] {
         failures.emplace([](fw::FileStep step) -> DWORD {
           return step == fw::FileStep::CreateTemporary ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
         });
         return WriteFileBytes(path_, kSettingsBefore + "; a longer file than the new one\r\n")
                    ? testing::AssertionSuccess()
                    : testing::AssertionFailure() << "cannot write";
       },
       "",
       [&] {
         failures.reset();
         EXPECT_EQ(ReadFileBytes(path_), kSettingsAfter) << "rewritten in place, its end cut";
         EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"});
       }},
      {"a UTF-8 file with its mark, emptied and then written",
       [&] {
         return WriteFileBytes(path_, "\xEF\xBB\xBF; only a comment\r\n") ? testing::AssertionSuccess()
                                                                          : testing::AssertionFailure() << "cannot write";
       },
       "",
       [&] {
         EXPECT_EQ(ReadFileBytes(path_), "\xEF\xBB\xBF[FrmMain]\r\nToggleSwitchLogMouseAction_Checked=FALSE\r\n\r\n");
       }},
      {"a read that fails in the middle of the file",
       [&] {
         failures.emplace([reads = 0](fw::FileStep step) mutable -> DWORD {
           // The second part of every read: a bad spot on the disk.
           return step == fw::FileStep::Read && ++reads % 2 == 0 ? ERROR_CRC : ERROR_SUCCESS;
         });
         return WriteFileBytes(path_, large) ? testing::AssertionSuccess()
                                             : testing::AssertionFailure() << "cannot write";
       },
       "Cannot read file ",
       [&] {
         failures.reset();
         EXPECT_TRUE(ReadFileBytes(path_) == large) << "the file changed";
         EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"});
       }},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.link && !links) {
      std::cout << "not run, no right to make links: " << c.name << "\n";
      continue;
    }
    UseFolders(L"case" + std::to_wstring(++number));
    ASSERT_TRUE(c.prepare());
    {
      std::string error;
      StoragePtr storage = Open(path_, error);
      EXPECT_EQ(error.substr(0, c.openError.size()), c.openError) << error;
      EXPECT_EQ(error.empty(), c.openError.empty()) << error;
      EXPECT_EQ(storage->Unread(), !c.openError.empty());
      try {
        // An empty group first: for the marked file, the store is empty then.
        storage->BeginUpdate();
        storage->EndUpdate();
        storage->WriteBoolean(L"FrmMain\\ToggleSwitchLogMouseAction_Checked", false);
      } catch (const std::exception&) {
        // a store that cannot read its file says so again; nothing is written either way
      }
    }
    c.check();
  }
}

TEST_F(SettingsSafetyTest, AnEmptiedStoreWritesTheMarkAloneAndKeepsTheEncoding) {
  ASSERT_TRUE(WriteFileBytes(path_, std::string("\xFF\xFE;\0x\0\r\0\n\0", 10)));
  std::string error;
  StoragePtr storage = Open(path_, error);
  ASSERT_EQ(error, "");
  storage->Flush();
  EXPECT_EQ(ReadFileBytes(path_), std::string("\xFF\xFE", 2));
  storage->WriteString(L"A\\K", L"v");
  EXPECT_EQ(ReadFileBytes(path_), std::string("\xFF\xFE[\0A\0]\0\r\0\n\0K\0=\0v\0\r\0\n\0\r\0\n\0", 26));
}

TEST_F(SettingsSafetyTest, ADeviceIsNeitherReadNorReplaced) {
  std::string error;
  {
    StoragePtr storage = Open(L"\\\\.\\NUL", error);
    EXPECT_THROW(storage->WriteString(L"A\\K", L"v"), std::runtime_error) << "the store says so again";
  }
  EXPECT_EQ(error, "Cannot open file \\\\.\\NUL");
  EXPECT_FALSE(fw::ReplaceFileContents(L"\\\\.\\NUL", "[A]\r\n"));
}

// Another copy of the program, or the user, rewrote the file; reading it back
// then fails. The store keeps what it had and writes nothing over the newer file,
// and the next look reads again.
TEST_F(SettingsSafetyTest, AReloadThatFailsWritesNothingAndTheNextLookReadsAgain) {
  ASSERT_TRUE(WriteFileBytes(path_, kSettingsBefore));
  std::string error;
  StoragePtr storage = Open(path_, error);
  ASSERT_EQ(error, "");
  const std::string newer = "[FrmMain]\r\nFormVersion=5\r\n\r\n";
  Sleep(20);
  ASSERT_TRUE(WriteFileBytes(path_, newer));
  {
    const FileStepFailures failing(
        [](fw::FileStep step) -> DWORD { return step == fw::FileStep::Read ? ERROR_CRC : ERROR_SUCCESS; });
    EXPECT_THROW(storage->ReadInteger(L"FrmMain\\FormVersion", -1), std::runtime_error);
    EXPECT_THROW(storage->WriteInteger(L"FrmMain\\FormVersion", 1), std::runtime_error);
    EXPECT_THROW(storage->BeginUpdate(), std::runtime_error) << "a group's look";
  }
  EXPECT_TRUE(storage->Unread());
  storage->Flush();
  EXPECT_EQ(ReadFileBytes(path_), newer) << "written over a file it could not read";
  EXPECT_EQ(storage->ReadInteger(L"FrmMain\\FormVersion", -1), 5) << "the next look did not read again";
  EXPECT_FALSE(storage->Unread());
  storage->WriteInteger(L"FrmMain\\FormVersion", 6);
  EXPECT_EQ(ReadFileBytes(path_), "[FrmMain]\r\nFormVersion=6\r\n\r\n");
}

}  // namespace
}  // namespace dorvane::test
