// The screen object's monitor list and the facts read about the system.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/application.h"
#include "framework/screen.h"
#include "framework/system.h"

namespace dorvane::test {
namespace {

// The test session says which version Wine pretends to be; the program must see
// the same through RtlGetVersion, whatever a compatibility layer would tell it.
TEST(SystemTest, RealWindowsVersionIsTheOneTheSessionSet) {
  const char* expected = std::getenv("DORVANE_EXPECT_WINDOWS");
  const std::string want = expected != nullptr ? expected : "6.1";
  const fw::WindowsVersion version = fw::RealWindowsVersion();
  EXPECT_EQ(std::to_string(version.major) + "." + std::to_string(version.minor), want);
  EXPECT_EQ(version.AtLeast(6, 3), want == "10.0");
}

TEST(ScreenTest, SessionChangeRebuildsTheList) {
  fw::TApplication application;
  application.Initialize();
  const int builds = fw::Screen->Builds();
  SendMessageW(application.Handle(), WM_WTSSESSION_CHANGE, 8 /* WTS_SESSION_UNLOCK */, 1);
  EXPECT_EQ(fw::Screen->Builds(), builds + 1);
  EXPECT_EQ(fw::Screen->MonitorCount(), GetSystemMetrics(SM_CMONITORS));
}

TEST(ScreenTest, LookupOfAnUnknownHandleRebuildsOnceAndFindsNothing) {
  fw::TApplication application;
  application.Initialize();
  const int builds = fw::Screen->Builds();
  EXPECT_EQ(fw::Screen->FindMonitor(reinterpret_cast<HMONITOR>(static_cast<std::intptr_t>(0x7654321))), nullptr);
  EXPECT_EQ(fw::Screen->Builds(), builds + 1);
  const RECT onPrimary{10, 10, 15, 15};
  ASSERT_NE(fw::Screen->MonitorFromRectNearest(onPrimary), nullptr);
  EXPECT_EQ(fw::Screen->Builds(), builds + 1) << "a known monitor needs no rebuild";
  EXPECT_TRUE(fw::Screen->MonitorFromRectNearest(onPrimary)->Primary());
}

}  // namespace
}  // namespace dorvane::test
