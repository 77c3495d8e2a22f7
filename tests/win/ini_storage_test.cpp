// The settings store on real files: rewrites whole and in one step, keeps what it
// found, reads back what changed on disk, and never writes a read-only file.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/application.h"
#include "framework/ini_storage.h"
#include "support.h"

namespace dorvane::test {
namespace {

using Storage = fw::TJvAppIniFileStorage;
using StoragePtr = std::unique_ptr<Storage, fw::ComponentDeleter>;

class IniStorageTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = NewTemporaryFolder(L"dorvane-ini");
    path_ = folder_ + L"\\Dorvane.ini";
  }
  void TearDown() override {
    SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path_.c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  StoragePtr NewStorage() {
    StoragePtr storage(new Storage(&application_));
    storage->SetAutoFlush(true);
    storage->SetAutoReload(true);
    storage->SetFlushOnDestroy(true);
    storage->SetFileName(path_);
    return storage;
  }
  void WriteRaw(const std::string& bytes) { ASSERT_TRUE(fw::ReplaceFileContents(path_, bytes)); }
  std::string ReadRaw() const { return ReadFileBytes(path_).value_or("<missing>"); }
  fw::TApplication application_;
  std::wstring folder_;
  std::wstring path_;
};

TEST_F(IniStorageTest, AGroupWritesTheWholeFileOnceInItsOrderWithCrLf) {
  StoragePtr storage = NewStorage();
  storage->BeginUpdate();
  storage->WriteInteger(L"FrmMain\\FormVersion", 0);
  storage->WriteString(L"FrmMain\\NormPos", L"100,50,733,644");
  storage->WriteBoolean(L"FrmMain\\ToggleSwitchLogMouseAction_Checked", true);
  EXPECT_EQ(ReadRaw(), "<missing>") << "nothing is written inside the group";
  storage->EndUpdate();
  EXPECT_EQ(ReadRaw(),
            "[FrmMain]\r\nFormVersion=0\r\nNormPos=100,50,733,644\r\nToggleSwitchLogMouseAction_Checked=TRUE\r\n\r\n");
}

TEST_F(IniStorageTest, AnEmptyStoreIsWrittenAsAnEmptyFile) {
  StoragePtr storage = NewStorage();
  storage->BeginUpdate();
  storage->EndUpdate();
  EXPECT_EQ(ReadRaw(), "");
}

TEST_F(IniStorageTest, NamesAreFoundWhateverTheirCaseAndStayAsFound) {
  WriteRaw("; a comment\r\n[frmmain]\r\nformversion=3\r\n");
  StoragePtr storage = NewStorage();
  EXPECT_EQ(storage->ReadInteger(L"FrmMain\\FormVersion", 0), 3);
  storage->WriteInteger(L"FrmMain\\FormVersion", 0);
  EXPECT_EQ(ReadRaw(), "[frmmain]\r\nformversion=0\r\n\r\n") << "comment gone, spelling kept";
}

TEST_F(IniStorageTest, UnreadableNumbersAndBooleansRaiseConversionErrors) {
  WriteRaw("[FrmMain]\r\nFlags=abc\r\nA=maybe\r\nB= yes \r\nC=2\r\nD\r\n");
  StoragePtr storage = NewStorage();
  try {
    storage->ReadInteger(L"FrmMain\\Flags", 0);
    ADD_FAILURE() << "no error";
  } catch (const fw::EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
  EXPECT_THROW(storage->ReadBoolean(L"FrmMain\\A", false), fw::EConvertError);
  EXPECT_TRUE(storage->ReadBoolean(L"FrmMain\\B", false));
  EXPECT_TRUE(storage->ReadBoolean(L"FrmMain\\C", false));
  EXPECT_TRUE(storage->ValueExists(L"FrmMain\\D"));
  EXPECT_FALSE(storage->ReadBoolean(L"FrmMain\\D", true)) << "a key without value reads as empty, that is off";
  EXPECT_EQ(storage->ReadInteger(L"FrmMain\\Missing", 42), 42);
}

TEST_F(IniStorageTest, ChangesOnDiskAreReadBeforeTheNextUse) {
  StoragePtr storage = NewStorage();
  storage->WriteInteger(L"FrmMain\\FormVersion", 0);
  // Another copy of the program rewrites the file meanwhile.
  Sleep(20);
  WriteRaw("[FrmMain]\r\nFormVersion=0\r\nNormPos(3840x1080)=1,2,3,4\r\n");
  EXPECT_EQ(storage->ReadString(L"FrmMain\\NormPos(3840x1080)", L""), L"1,2,3,4");
}

TEST_F(IniStorageTest, AByteOrderMarkIsKeptAndAReadOnlyFileIsNeverWritten) {
  const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("[\0A\0]\0\r\0\n\0K\0=\0\xE9\0\r\0\n\0", 20);
  WriteRaw(utf16);
  {
    StoragePtr storage = NewStorage();
    EXPECT_EQ(storage->ReadString(L"A\\K", L""), L"\u00e9");
    storage->WriteString(L"A\\K", L"\u00e8");
  }
  const std::string kept = ReadRaw();
  ASSERT_GE(kept.size(), 2u);
  EXPECT_EQ(kept.substr(0, 2), std::string("\xFF\xFE", 2));
  EXPECT_NE(kept.find(std::string("\xE8\0", 2)), std::string::npos);

  SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY);
  {
    StoragePtr storage = NewStorage();
    EXPECT_TRUE(storage->ReadOnly());
    storage->WriteString(L"A\\K", L"x");
    EXPECT_EQ(storage->ReadString(L"A\\K", L""), L"\u00e8") << "the copy in memory stays as read";
  }
  EXPECT_EQ(ReadRaw(), kept);
}

// A save that would put back the very bytes the file holds writes nothing; any
// difference in the bytes, or a file changed or gone since it was read, is written.
TEST_F(IniStorageTest, ASaveOfTheBytesAlreadyOnDiskWritesNothing) {
  const std::string canonical = "[FrmMain]\r\nFormVersion=0\r\n\r\n";
  struct Case {
    const char* what;
    std::optional<std::string> before;  // the file at reading; none: no file
    int version;                        // the value then written
    std::optional<std::string> meanwhile;  // what another program puts there after the read
    bool written;
  };
  const Case cases[] = {
      {"the same value, the same bytes", canonical, 0, std::nullopt, false},
      {"another value", canonical, 1, std::nullopt, true},
      {"the same value, bytes spelled otherwise", "[FrmMain]\nFormVersion=0\n", 0, std::nullopt, true},
      {"no file yet", std::nullopt, 0, std::nullopt, true},
      {"the file changed after the read", canonical, 0, "[FrmMain]\r\nFormVersion=7\r\n", true},
      {"the file removed after the read", canonical, 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileW(path_.c_str());
    if (c.before) WriteRaw(*c.before);
    StoragePtr storage = NewStorage();
    storage->SetAutoReload(false);  // so that a change meanwhile is not read back first
    if (c.meanwhile) {
      Sleep(20);  // a time of last write of its own
      if (c.meanwhile->empty()) {
        DeleteFileW(path_.c_str());
      } else {
        WriteRaw(*c.meanwhile);
      }
    }
    const FileStepCount creations(fw::FileStep::CreateTemporary);
    storage->WriteInteger(L"FrmMain\\FormVersion", c.version);
    EXPECT_EQ(creations.Count() > 0, c.written);
    EXPECT_EQ(ReadRaw(), "[FrmMain]\r\nFormVersion=" + std::to_string(c.version) + "\r\n\r\n");
  }
}

TEST_F(IniStorageTest, AfterAWriteTheSameBytesAgainAreNotWrittenAgain) {
  StoragePtr storage = NewStorage();
  const FileStepCount creations(fw::FileStep::CreateTemporary);
  storage->WriteInteger(L"FrmMain\\FormVersion", 0);
  EXPECT_EQ(creations.Count(), 1) << "created";
  storage->WriteInteger(L"FrmMain\\FormVersion", 0);
  EXPECT_EQ(creations.Count(), 1) << "read back, then found the same";
  storage->WriteInteger(L"FrmMain\\FormVersion", 2);
  EXPECT_EQ(creations.Count(), 2);
  EXPECT_EQ(ReadRaw(), "[FrmMain]\r\nFormVersion=2\r\n\r\n");
}

// The store's last write, when it is destroyed at exit, comes seconds after the
// close's save under Wine: what another copy of the program or the user wrote in
// between stays, byte for byte, and only this store's own unsaved writes go over it.
TEST_F(IniStorageTest, TheWriteAtDestructionKeepsWhatWasWrittenSinceTheLastSave) {
  const std::string other = "[FrmMain]\r\nFormVersion=0\r\nNormPos=1,2,3,4\r\n\r\n[Other]\r\nA=1\r\n";
  struct Case {
    const char* what;
    bool saveFails;    // the store's save of its write cannot replace the file
    bool unreadable;   // the file cannot be read when the store is destroyed
    std::string after;
  };
  const Case cases[] = {
      {"saved, then written by another copy", false, false, other},
      {"a save that failed is made over the other copy's file", true, false,
       "[FrmMain]\r\nFormVersion=0\r\nNormPos=5,6,7,8\r\n\r\n[Other]\r\nA=1\r\n\r\n"},
      {"a file that cannot be read then is not written over", true, true, other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileW(path_.c_str());
    WriteRaw("[FrmMain]\r\nFormVersion=0\r\n");
    {
      StoragePtr storage = NewStorage();
      {
        // Every move refused, the last resorts too: the rename, ReplaceFileW, the write in place.
        FastRetryClock clock;
        FileStepFailures failing([&](fw::FileStep step) {
          const bool move =
              step == fw::FileStep::Replace || step == fw::FileStep::ReplaceFile || step == fw::FileStep::WriteInPlace;
          return c.saveFails && move ? DWORD{ERROR_ACCESS_DENIED} : DWORD{ERROR_SUCCESS};
        });
        storage->BeginUpdate();
        storage->WriteString(L"FrmMain\\NormPos", L"5,6,7,8");
        storage->EndUpdate();
      }
      Sleep(20);  // a time of last write of its own
      WriteRaw(other);
      FileStepFailures failing([&](fw::FileStep step) {
        return c.unreadable && step == fw::FileStep::Read ? DWORD{ERROR_READ_FAULT} : DWORD{ERROR_SUCCESS};
      });
      storage.reset();
    }
    EXPECT_EQ(ReadRaw(), c.after);
  }
}

// Another program writes the file while the store replaces it: during the flush
// of the new file (about 10 ms under Wine), or as a sync client that writes it and
// then holds it with read sharing only, so that the rename waits. Either way its
// write is read and merged in again, as at the start of the save, under the
// store's own writes, instead of being replaced by a file made without it.
TEST_F(IniStorageTest, AnotherProgramsWriteDuringTheSaveIsMergedNotLost) {
  const std::string theirs = "[FrmMain]\r\nFormVersion=0\r\nNormPos=1,2,3,4\r\nFlags=2\r\n\r\n[Other]\r\nA=1\r\n";
  struct Case {
    const char* what;
    DWORD hold;  // how long it holds the file after its write, in milliseconds
  };
  const Case cases[] = {{"written during the flush", 0}, {"written, then held for 0.3 s", 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileW(path_.c_str());
    WriteRaw("[FrmMain]\r\nFormVersion=0\r\n");
    StoragePtr storage = NewStorage();
    std::optional<FileHold> other;
    int flushes = 0;
    FileStepFailures writing([&](fw::FileStep step) {
      if (step == fw::FileStep::Flush && ++flushes == 1) {
        if (c.hold == 0) {
          EXPECT_TRUE(WriteFileBytes(path_, theirs));
        } else {
          other.emplace(path_, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, c.hold, theirs);
          EXPECT_TRUE(other->Held());
        }
      }
      return DWORD{ERROR_SUCCESS};
    });
    storage->BeginUpdate();
    storage->WriteString(L"FrmMain\\NormPos", L"5,6,7,8");
    storage->WriteBoolean(L"FrmMain\\ToggleSwitchLogMouseAction_Checked", true);
    storage->EndUpdate();
    other.reset();
    EXPECT_EQ(ReadRaw(),
              "[FrmMain]\r\nFormVersion=0\r\nNormPos=5,6,7,8\r\nFlags=2\r\nToggleSwitchLogMouseAction_Checked=TRUE\r\n\r\n"
              "[Other]\r\nA=1\r\n\r\n");
    EXPECT_EQ(flushes, 2) << "the new file was made once more, from the file the other program wrote";
    EXPECT_FALSE(storage->HasUnsavedWrites());
    EXPECT_EQ(storage->ReadInteger(L"Other\\A", 0), 1) << "the store reads what it merged";
  }
}

// A read-only mark is looked at by every save: set while the program runs (by the
// user, a backup or a sync tool), it keeps the file as it is, and cleared again it
// lets the next save through. A file read-only when the program started is not
// written in that run at all.
TEST_F(IniStorageTest, AFileMarkedReadOnlyIsNeverReplaced) {
  const std::string first = "[FrmMain]\r\nFormVersion=0\r\n";
  struct Case {
    const char* what;
    bool readOnlyAtStart;
    std::string afterMarked;    // the file after a write while the mark is set
    std::string afterCleared;   // the file after a write once the mark is cleared
  };
  const Case cases[] = {
      {"writable at start", false, first, "[FrmMain]\r\nFormVersion=2\r\nFlags=3\r\n\r\n"},
      {"read-only at start", true, first, first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path_.c_str());
    WriteRaw(first);
    if (c.readOnlyAtStart) SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY);
    StoragePtr storage = NewStorage();
    SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY);
    storage->WriteInteger(L"FrmMain\\FormVersion", 2);
    EXPECT_EQ(ReadRaw(), c.afterMarked);
    EXPECT_EQ(GetFileAttributesW(path_.c_str()) & FILE_ATTRIBUTE_READONLY, DWORD{FILE_ATTRIBUTE_READONLY});
    SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    storage->WriteInteger(L"FrmMain\\Flags", 3);
    EXPECT_EQ(ReadRaw(), c.afterCleared);
    storage.reset();
    EXPECT_EQ(ReadRaw(), c.afterCleared) << "nothing more at destruction";
  }
}

}  // namespace
}  // namespace dorvane::test

#include "support.h"

namespace dorvane::test {
namespace {

TEST(SettingsFileName, RoamingFolderThenTheMakersFolderThenTheExecutablesNameWithIni) {
  ProgramFixture program;
  const std::wstring path = app::DmMain->JvAppIniFileStorageMain->FileName();
  const std::wstring expectedEnd = L"\\Ostrel Informatique\\Kestrine\\win_tests.ini";
  ASSERT_GE(path.size(), expectedEnd.size());
  EXPECT_EQ(path.substr(path.size() - expectedEnd.size()), expectedEnd) << fw::Narrow(path);
  EXPECT_EQ(path.rfind(app::DmMain->JvComputerInfoEx->AppDataFolder(), 0), 0u);
  const std::wstring folder = path.substr(0, path.rfind(L'\\'));
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the folder was created with its parents";
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
}  // namespace dorvane::test

#include "framework/system.h"

namespace dorvane::test {
namespace {

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring ErrorOf(const std::wstring& folder) {
  try {
    fw::ForceDirectories(folder);
  } catch (const std::runtime_error& error) {
    return fw::Widen(error.what());
  }
  return L"";
}

TEST(SettingsFolder, AMissingDriveOrAPathTooLongBeforeWindows10StopsBeforeAnythingIsCreated) {
  ASSERT_EQ(GetDriveTypeW(L"Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR)) << "the test prefix maps no drive Q:";
  EXPECT_EQ(ErrorOf(L"Q:\\Missing\\Ostrel Informatique\\Kestrine\\"), L"The drive cannot be found");

  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring base = std::wstring(temp) + L"dorvane-force-" + std::to_wstring(GetCurrentProcessId());
  // Folders of 247 and 248 characters with their final backslash, as the
  // settings folder is given: the second is the first one too long.
  const std::wstring shorter = base + L"\\" + std::wstring(245 - base.size(), L'a') + L"\\";
  const std::wstring longer = shorter.substr(0, shorter.size() - 1) + L"b\\";
  ASSERT_EQ(longer.size(), 248u);
  const bool windows10 = fw::RealWindowsVersion().AtLeast(10, 0);
  EXPECT_EQ(ErrorOf(longer), windows10 ? L"" : L"The specified path is too long");
  EXPECT_EQ(IsFolder(longer), windows10);
  EXPECT_EQ(ErrorOf(shorter), L"");
  EXPECT_TRUE(IsFolder(shorter)) << "created with its missing parent";
  // A folder that is there is taken as it is, but before Windows 10 a path that long
  // is refused even then.
  ASSERT_TRUE(IsFolder(longer) || CreateDirectoryW(longer.c_str(), nullptr));
  EXPECT_EQ(ErrorOf(longer), windows10 ? L"" : L"The specified path is too long");
  EXPECT_EQ(ErrorOf(shorter), L"");
  RemoveDirectoryW(longer.c_str());
  RemoveDirectoryW(shorter.c_str());
  RemoveDirectoryW(base.c_str());
}

}  // namespace
}  // namespace dorvane::test
