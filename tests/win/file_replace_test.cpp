// The replacement of a user's file in one step: whatever fails or whoever looks,
// the file is the previous one or the complete new one, and what a save cut short
// leaves beside it goes with the next save.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/settings_save.h"
#include "framework/file_replace.h"
#include "framework/handles.h"
#include "support.h"

namespace dorvane::test {
namespace {

// A settings folder of its own under the temporary folder.
class FileReplaceTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = NewTemporaryFolder(L"dorvane-replace");
    path_ = folder_ + L"\\Dorvane.ini";
  }
  void TearDown() override { RemoveTree(folder_); }
  std::wstring folder_;
  std::wstring path_;
};


// A file marked read-only is refused, whatever the system would let a rename do
// (Wine renames over it), and keeps its bytes and its mark; the user's other
// marks are kept by a replacement.
TEST_F(FileReplaceTest, AReadOnlyFileIsRefusedAndOtherMarksAreKept) {
  struct Case {
    DWORD attributes;
    bool replaced;
  };
  const Case cases[] = {
      {FILE_ATTRIBUTE_READONLY, false},
      {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, false},
      {FILE_ATTRIBUTE_HIDDEN, true},
      {FILE_ATTRIBUTE_NORMAL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attributes " << c.attributes);
    SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(WriteFileBytes(path_, kSettingsBefore));
    ASSERT_TRUE(SetFileAttributesW(path_.c_str(), c.attributes));
    EXPECT_EQ(fw::ReplaceFileContents(path_, kSettingsAfter), c.replaced);
    EXPECT_EQ(ReadFileBytes(path_), c.replaced ? kSettingsAfter : kSettingsBefore);
    const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    EXPECT_EQ(GetFileAttributesW(path_.c_str()) & kept, c.attributes & kept);
    EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"}) << "a temporary file was left";
  }
}

// The file is replaced in one step: a write that cannot finish leaves the
// previous file whole instead of empty or cut.
TEST_F(FileReplaceTest, AWriteThatFailsLeavesThePreviousFileWhole) {
  ASSERT_TRUE(WriteFileBytes(path_, kSettingsBefore));
  // A folder in place of the new file's folder makes every step after the first fail.
  EXPECT_FALSE(fw::ReplaceFileContents(folder_ + L"\\missing\\deeper\\<bad>.ini", "x"));
  // Held open without sharing, the file cannot be replaced.
  HANDLE held = CreateFileW(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(fw::ReplaceFileContents(path_, kSettingsAfter));
  CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(path_), kSettingsBefore);
  const Names left = Listing(folder_);
  EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::wstring& name) { return name.rfind(L"dvn", 0) == 0; }), 0)
      << "no temporary file is left behind";
}

// Another program holds the file for 0.8 s without letting others delete it (a
// scanner reads it with read sharing only; a sync client may share nothing): the
// rename is refused while it holds it and goes through soon after it lets go.
TEST_F(FileReplaceTest, AReplaceRefusedWhileAnotherProgramHoldsTheFileGoesThroughOnceItLetsGo) {
  for (const DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{0}}) {
    SCOPED_TRACE(testing::Message() << "sharing " << share);
    ASSERT_TRUE(WriteFileBytes(path_, kSettingsBefore));
    const FileStepCount tries(fw::FileStep::Replace);
    const ULONGLONG start = GetTickCount64();
    {
      const FileHold hold(path_, GENERIC_READ, share, 800);
      ASSERT_TRUE(hold.Held());
      EXPECT_TRUE(fw::ReplaceFileContents(path_, kSettingsAfter));
    }
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_EQ(ReadFileBytes(path_), kSettingsAfter);
    EXPECT_GE(took, 780u) << "placed while the file was held";
    EXPECT_GT(tries.Count(), 2) << "not refused while held: the case shows nothing";
    EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"}) << "a temporary file was left";
    std::cout << "held with sharing " << share << ": placed after " << took << " ms, " << tries.Count() << " tries\n";
  }
}

// Held past the limit by a reader that shares no writing, the replacement is given
// up within the two seconds (the renames until the last resorts' reserve, then
// ReplaceFileW and the write in place, both refused), and the file is as it was.
TEST_F(FileReplaceTest, AReplaceRefusedPastTheLimitIsGivenUpWithinTwoSecondsAndLeavesTheFile) {
  ASSERT_TRUE(WriteFileBytes(path_, kSettingsBefore));
  const FileHold hold(path_, GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(hold.Held());
  const ULONGLONG start = GetTickCount64();
  fw::ReplaceFailure failure = fw::ReplaceFailure::None;
  EXPECT_FALSE(fw::ReplaceFileContents(path_, kSettingsAfter, nullptr, {}, &failure));
  const ULONGLONG took = GetTickCount64() - start;
  EXPECT_EQ(failure, fw::ReplaceFailure::Held);
  EXPECT_GE(took, 2000u - core::kLastResortReserveMilliseconds);
  EXPECT_LT(took, 2000u);
  EXPECT_EQ(ReadFileBytes(path_), kSettingsBefore);
  EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"}) << "a temporary file was left";
}

// Windows refuses a rename over a file that any other program has open. The
// close's save then tries ReplaceFileW, which Windows lets through a holder that
// shares deleting, and last writes the bytes in place for a holder that shares
// writing; a save on change tries the first two once and never writes in place.
// The refusals are the seam's here, on a file nobody holds (Wine's ReplaceFileW
// refuses any held file).
TEST_F(FileReplaceTest, ARefusedRenameFallsBackToReplaceFileThenToAWriteInPlaceAtTheClose) {
  using S = fw::FileStep;
  struct Case {
    const char* what;
    core::SaveOccasion occasion;
    std::vector<S> refused;
    bool replaced;
    S by;  // the step that put the bytes in place
  };
  const Case cases[] = {
      {"ReplaceFileW takes it", core::SaveOccasion::Close, {S::Replace}, true, S::ReplaceFile},
      {"written in place", core::SaveOccasion::Close, {S::Replace, S::ReplaceFile}, true, S::WriteInPlace},
      {"everything refused", core::SaveOccasion::Close, {S::Replace, S::ReplaceFile, S::WriteInPlace}, false, S::Read},
      {"a save on change: no write in place", core::SaveOccasion::Change, {S::Replace, S::ReplaceFile}, false, S::Read},
      {"a save on change through ReplaceFileW", core::SaveOccasion::Change, {S::Replace}, true, S::ReplaceFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileBytes(path_, kSettingsBefore));
    FastRetryClock clock;
    const std::uint64_t start = clock.Now();
    std::vector<std::pair<S, std::uint64_t>> asked;  // each try, when
    const FileStepFailures refusing([&](S step) -> DWORD {
      if (step == S::Replace || step == S::ReplaceFile || step == S::WriteInPlace) {
        asked.emplace_back(step, clock.Now() - start);
      }
      return std::find(c.refused.begin(), c.refused.end(), step) != c.refused.end() ? ERROR_SHARING_VIOLATION
                                                                                      : ERROR_SUCCESS;
    });
    fw::ReplaceFailure failure = fw::ReplaceFailure::None;
    EXPECT_EQ(fw::ReplaceFileContents(path_, kSettingsAfter, nullptr, {c.occasion, 2000}, &failure), c.replaced);
    EXPECT_EQ(ReadFileBytes(path_), c.replaced ? kSettingsAfter : kSettingsBefore);
    EXPECT_EQ(failure, c.replaced ? fw::ReplaceFailure::None : fw::ReplaceFailure::Held);
    EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"}) << "a temporary file was left";
    ASSERT_FALSE(asked.empty());
    const auto renames = std::count_if(asked.begin(), asked.end(), [](const auto& a) { return a.first == S::Replace; });
    const auto inPlace =
        std::count_if(asked.begin(), asked.end(), [](const auto& a) { return a.first == S::WriteInPlace; });
    if (c.occasion == core::SaveOccasion::Change) {
      EXPECT_EQ(renames, 1) << "a save on change tries the rename once";
      EXPECT_EQ(inPlace, 0);
      continue;
    }
    EXPECT_GT(renames, 20) << "the renames were not tried again";
    const auto firstResort = std::find_if(asked.begin(), asked.end(), [](const auto& a) { return a.first != S::Replace; });
    ASSERT_NE(firstResort, asked.end());
    EXPECT_EQ(firstResort->first, S::ReplaceFile) << "ReplaceFileW comes first";
    EXPECT_GE(firstResort->second, 2000u - core::kLastResortReserveMilliseconds) << "before the reserve";
    EXPECT_LT(firstResort->second, 2000u) << "no time left for the last resorts";
    if (c.replaced) {
      EXPECT_EQ(asked.back().first, c.by);
    }
  }
}

// Real holds across a close, as Wine shows them: a rename is refused whatever the
// holder shares, and so is Wine's ReplaceFileW; a holder sharing writing (an
// editor, a log reader) still gets the new bytes in place, its handle left open;
// one that shares only reading keeps the old file.
TEST_F(FileReplaceTest, AFileHeldAcrossTheCloseGetsTheNewBytesWhenItsHolderSharesWriting) {
  struct Case {
    const char* what;
    DWORD access, share;
    bool replaced;
  };
  const Case cases[] = {
      {"read and write, shared so", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {"every sharing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
      {"reading only", GENERIC_READ, FILE_SHARE_READ, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileBytes(path_, kSettingsBefore));
    FastRetryClock clock;
    {
      const FileHold hold(path_, c.access, c.share);
      ASSERT_TRUE(hold.Held());
      EXPECT_EQ(fw::ReplaceFileContents(path_, kSettingsAfter), c.replaced);
      EXPECT_EQ(ReadFileBytes(path_), c.replaced ? kSettingsAfter : kSettingsBefore);
    }
    // A file deleted while another handle is open on it goes when that handle closes.
    EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"}) << "a temporary file was left";
  }
}

// A failed rename that took the old file with it (as Wine's ReplaceFileW may): the
// complete new file, still in the temporary file, is put in its place.
TEST_F(FileReplaceTest, ARenameThatFailsAfterTheOldFileWentPutsTheNewFileInPlace) {
  ASSERT_TRUE(WriteFileBytes(path_, kSettingsBefore));
  const FileStepFailures failing([this](fw::FileStep step) -> DWORD {
    if (step != fw::FileStep::Replace) return ERROR_SUCCESS;
    DeleteFileW(path_.c_str());
    return ERROR_UNABLE_TO_MOVE_REPLACEMENT;
  });
  EXPECT_TRUE(fw::ReplaceFileContents(path_, kSettingsAfter));
  EXPECT_EQ(ReadFileBytes(path_), kSettingsAfter);
  EXPECT_EQ(Listing(folder_), Names{L"Dorvane.ini"});
}

// Temporary files of saves that a crash or a kill cut short are removed by the next
// save that succeeds; newer ones may be another running copy's save, and the
// files of others stay.
TEST_F(FileReplaceTest, TheNextSuccessfulSaveRemovesTheTemporaryFilesThatEarlierRunsLeft) {
  ASSERT_TRUE(WriteFileBytes(path_, kSettingsBefore));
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
    EXPECT_FALSE(fw::ReplaceFileContents(path_, kSettingsAfter));
  }
  EXPECT_EQ(Listing(folder_), all) << "removed after a save that failed";
  ASSERT_TRUE(fw::ReplaceFileContents(path_, kSettingsAfter));
  Names kept{L"Dorvane.ini"};
  for (const Left& file : files) {
    if (!file.removed) kept.push_back(file.name);
  }
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Listing(folder_), kept);
  EXPECT_EQ(ReadFileBytes(path_), kSettingsAfter);
}

// A reader (another copy of the program, a backup, the user's editor) that looks
// at any moment finds the previous file or the new one, never no file or a part.
TEST_F(FileReplaceTest, APollerNeverFindsTheFileMissingOrPartialDuringAThousandSaves) {
  std::string longer = "[FrmMain]\r\n";
  for (int i = 0; i < 10; ++i) longer += "Key" + std::to_string(i) + "=" + std::string(200, 'x') + "\r\n";
  longer += "\r\n";
  const std::string versions[] = {kSettingsBefore, longer};
  ASSERT_TRUE(WriteFileBytes(path_, kSettingsBefore));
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
