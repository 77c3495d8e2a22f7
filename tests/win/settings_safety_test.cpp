// The settings file is never lost, emptied or cut, and nothing else of the
// user's is touched: strange files at the settings path, failing reads and
// writes, a reader looking while the file is replaced, and the temporary files
// that saves leave behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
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

// The names in a folder, sorted, without "." and "..".
std::vector<std::wstring> Listing(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  fw::UniqueFileSearch search(FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (!search) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search.get(), &found));
  std::sort(names.begin(), names.end());
  return names;
}

using Names = std::vector<std::wstring>;

// Where a path leads once every link is followed; empty when nowhere.
std::wstring FinalPath(const std::wstring& path) {
  fw::UniqueFile file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return L"";
  std::wstring final(32768, L'\0');
  final.resize(GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()), 0));
  return final.rfind(L"\\\\?\\", 0) == 0 ? final.substr(4) : final;
}

using WineUnixFileName = char*(CDECL*)(const wchar_t*);

WineUnixFileName WineUnixFileNameFunction() {
  return reinterpret_cast<WineUnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

std::string UnixPath(WineUnixFileName unixFileName, const std::wstring& path) {
  char* name = unixFileName(path.c_str());
  if (name == nullptr) return {};
  std::string unix = name;
  HeapFree(GetProcessHeap(), 0, name);
  return unix;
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

// Removes a folder and all it holds; links are removed, not followed. Under Wine,
// deleting a Unix link deletes the file it leads to, so the Unix side does it.
void RemoveTree(const std::wstring& folder) {
  if (WineUnixFileName unixFileName = WineUnixFileNameFunction()) {
    RunUnixShell("rm -rf '" + UnixPath(unixFileName, folder) + "'");
    return;
  }
  for (const std::wstring& name : Listing(folder)) {
    const std::wstring path = folder + L"\\" + name;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      DeleteFileW(path.c_str());
    } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      RemoveDirectoryW(path.c_str());
    } else {
      RemoveTree(path);
    }
  }
  RemoveDirectoryW(folder.c_str());
}

// A settings folder of its own under the temporary folder, and one beside it for
// what the settings path may lead to.
class SettingsSafetyTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    root_ = std::wstring(temp) + L"dorvane-safety-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64());
    CreateDirectoryW(root_.c_str(), nullptr);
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

const std::string kOriginal = "[FrmMain]\r\nFormVersion=0\r\nToggleSwitchLogMouseAction_Checked=TRUE\r\n\r\n";
const std::string kChanged = "[FrmMain]\r\nFormVersion=0\r\nToggleSwitchLogMouseAction_Checked=FALSE\r\n\r\n";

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
         if (!WriteFileBytes(path_, kOriginal)) return testing::AssertionFailure() << "cannot write";
         held.reset(CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
         return held ? testing::AssertionSuccess() : testing::AssertionFailure() << "cannot hold the file";
       },
       "Cannot open file ",
       [&] {
         held.reset();
         EXPECT_EQ(ReadFileBytes(path_), kOriginal);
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
         if (!WriteFileBytes(elsewhere_ + L"\\Synced.ini", kOriginal)) {
           return testing::AssertionFailure() << "cannot write";
         }
         return MakeLink(path_, elsewhere_ + L"\\Synced.ini");
       },
       "",
       [&] {
         EXPECT_EQ(ReadFileBytes(elsewhere_ + L"\\Synced.ini"), kChanged);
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
         if (!WriteFileBytes(path_, kOriginal) ||
             !SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) {
           return testing::AssertionFailure() << "cannot write";
         }
         return testing::AssertionSuccess();
       },
       "",
       [&] {
         EXPECT_EQ(ReadFileBytes(path_), kChanged);
         const DWORD attributes = GetFileAttributesW(path_.c_str());
         EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE),
                   static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
         EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"});
       }},
      {"read-only",
       [&] {
         if (!WriteFileBytes(path_, kOriginal) || !SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY)) {
           return testing::AssertionFailure() << "cannot write";
         }
         return testing::AssertionSuccess();
       },
       "",
       [&] {
         EXPECT_EQ(ReadFileBytes(path_), kOriginal);
         EXPECT_TRUE(GetFileAttributesW(path_.c_str()) & FILE_ATTRIBUTE_READONLY);
         EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"});
       }},
      {"a folder where files may be written but not created",
       [&] {
         failures.emplace([](fw::FileStep step) -> DWORD {
           return step == fw::FileStep::CreateTemporary ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
         });
         return WriteFileBytes(path_, kOriginal + "; a longer file than the new one\r\n")
                    ? testing::AssertionSuccess()
                    : testing::AssertionFailure() << "cannot write";
       },
       "",
       [&] {
         failures.reset();
         EXPECT_EQ(ReadFileBytes(path_), kChanged) << "rewritten in place, its end cut";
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
  ASSERT_TRUE(WriteFileBytes(path_, kOriginal));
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

// A failed rename that took the old file with it (as Wine's ReplaceFileW may): the
// complete new file, still in the temporary file, is put in its place.
TEST_F(SettingsSafetyTest, ARenameThatFailsAfterTheOldFileWentPutsTheNewFileInPlace) {
  ASSERT_TRUE(WriteFileBytes(path_, kOriginal));
  const FileStepFailures failing([this](fw::FileStep step) -> DWORD {
    if (step != fw::FileStep::Replace) return ERROR_SUCCESS;
    DeleteFileW(path_.c_str());
    return ERROR_UNABLE_TO_MOVE_REPLACEMENT;
  });
  EXPECT_TRUE(fw::ReplaceFileContents(path_, kChanged));
  EXPECT_EQ(ReadFileBytes(path_), kChanged);
  EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"});
}

// Temporary files of saves that a crash or a kill cut short are removed by the next
// save that succeeds; newer ones may be another running copy's save, and the
// files of others stay.
TEST_F(SettingsSafetyTest, TheNextSuccessfulSaveRemovesTheTemporaryFilesThatEarlierRunsLeft) {
  ASSERT_TRUE(WriteFileBytes(path_, kOriginal));
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER hourAgo{};
  hourAgo.LowPart = now.dwLowDateTime;
  hourAgo.HighPart = now.dwHighDateTime;
  hourAgo.QuadPart -= 36000000000ull;
  const FILETIME before{hourAgo.LowPart, hourAgo.HighPart};
  struct Left {
    const wchar_t* name;
    bool old;        // last written before this process started
    bool removed;
  };
  const Left files[] = {
      {L"dvn00001A2B.tmp", true, true},   {L"dvnCB4C.tmp", true, true},     {L"dvn00001A2C.tmp", false, false},
      {L"rf1234.tmp", true, false},       {L"dvnotes.tmp", true, false},    {L"Other.ini", true, false},
  };
  for (const Left& file : files) {
    const std::wstring path = folder_ + L"\\" + file.name;
    ASSERT_TRUE(WriteFileBytes(path, "left"));
    if (file.old) {
      fw::UniqueFile handle(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(SetFileTime(handle.get(), &before, &before, &before));
    }
  }
  const Names all = Listing(folder_);
  {
    const FileStepFailures failing(
        [](fw::FileStep step) -> DWORD { return step == fw::FileStep::Flush ? ERROR_DISK_FULL : ERROR_SUCCESS; });
    EXPECT_FALSE(fw::ReplaceFileContents(path_, kChanged));
  }
  EXPECT_EQ(Listing(folder_), all) << "removed after a save that failed";
  ASSERT_TRUE(fw::ReplaceFileContents(path_, kChanged));
  Names kept{L"Dorvane.ini"};
  for (const Left& file : files) {
    if (!file.removed) kept.push_back(file.name);
  }
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Listing(folder_), kept);
  EXPECT_EQ(ReadFileBytes(path_), kChanged);
}

// A reader (another copy of the program, a backup, the user's editor) that looks
// at any moment finds the previous file or the new one, never no file or a part.
TEST_F(SettingsSafetyTest, APollerNeverFindsTheFileMissingOrPartialDuringAThousandSaves) {
  std::string longer = "[FrmMain]\r\n";
  for (int i = 0; i < 10; ++i) longer += "Key" + std::to_string(i) + "=" + std::string(200, 'x') + "\r\n";
  longer += "\r\n";
  const std::string versions[] = {kOriginal, longer};
  ASSERT_TRUE(WriteFileBytes(path_, kOriginal));
  std::atomic<bool> stop{false};
  std::atomic<int> looks{0};
  std::atomic<int> missing{0};
  std::atomic<int> partial{0};
  std::atomic<int> reads{0};
  std::thread poller([&] {
    while (!stop) {
      WIN32_FILE_ATTRIBUTE_DATA data{};
      if (!GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data)) ++missing;
      ++looks;
      SwitchToThread();
      // Reading holds the file open, which under Wine makes the rename fail: one
      // look in sixteen reads, and then leaves the saver a moment.
      if (looks % 16 != 0) continue;
      const std::optional<std::string> bytes = ReadFileBytes(path_);
      if (!bytes) {
        ++missing;
      } else if (*bytes != versions[0] && *bytes != versions[1]) {
        ++partial;
      }
      ++reads;
      Sleep(1);
    }
  });
  // A thousand saves at least, and on until the poller has read a thousand times:
  // on a busy machine it gets fewer turns while the saves run.
  int saved = 0;
  int attempts = 0;
  const ULONGLONG deadline = GetTickCount64() + 60000;
  while (attempts < 1000 || (reads < 1000 && GetTickCount64() < deadline)) {
    saved += fw::ReplaceFileContents(path_, versions[(attempts + 1) % 2]) ? 1 : 0;
    ++attempts;
  }
  stop = true;
  poller.join();
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(partial, 0);
  EXPECT_GE(looks, 10000) << "the poller looked too seldom to tell";
  EXPECT_GE(reads, 1000) << "the poller read too seldom to tell";
  // Under Wine a rename over a file that someone has open fails, so a save that
  // meets the poller's read every time it tries again is lost (the more often, the
  // busier the machine: a reader put aside while it holds the file holds it long);
  // most are not.
  EXPECT_GE(saved * 10, attempts * 8);
  EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"}) << "a temporary file was left";
  std::cout << "saves " << saved << " of " << attempts << ", looks " << looks << ", reads " << reads << "\n";
}

}  // namespace
}  // namespace dorvane::test
