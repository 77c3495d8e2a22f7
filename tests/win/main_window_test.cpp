// The main window in-process: focus order, the link, clicks on the other labels,
// memos that take typing, and the move to a monitor of another density.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support.h"

namespace dorvane::test {
namespace {

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override { SetCursorPos(100, 100); }
  // The addresses asked for so far; the link asks from a thread of its own.
  std::vector<std::wstring> Opened() {
    const std::lock_guard lock(mutex_);
    return opened_;
  }
  std::mutex mutex_;
  std::vector<std::wstring> opened_;
  // Last, so that the shell is given back before what the stand-in fills goes.
  ScopedOverride<decltype(app::ShellOpen)> shellOpen_{app::ShellOpen, [this](const wchar_t* address) {
                                                        const std::lock_guard lock(mutex_);
                                                        opened_.push_back(address);
                                                      }};
};

// A click as the window system delivers it to the window under the pointer.
void ClickInside(fw::TControl& control) {
  fw::TWinControl& parent = *control.Parent();
  const core::Rect& r = control.BoundsRect();
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageW(parent.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(parent.Handle(), WM_LBUTTONUP, 0, at);
}

TEST_F(MainWindowTest, OnlyTheLinkReactsToClicksAndItOpensTheMakersSecureAddress) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  ClickInside(*form.Label1);
  ClickInside(*form.LabelCurrentMousePosition);
  ClickInside(*form.Label2);
  PumpMessages(3000, [&] { return !Opened().empty(); });
  PumpMessages(100);
  const std::vector<std::wstring> opened = Opened();
  ASSERT_EQ(opened.size(), 1u) << "only the link opens anything";
  EXPECT_EQ(opened[0], L"https://" + form.Label2->Caption());
  EXPECT_EQ(form.Label2->Caption().rfind(L".example"), form.Label2->Caption().size() - 8)
      << "a host reserved for documentation can never lead to a third party";
  EXPECT_EQ(form.Label2->Cursor(), fw::TCursor::crHandPoint);
  EXPECT_TRUE(form.Label2->Font().Style() & fw::fsUnderline);
  EXPECT_EQ(form.Label2->Font().Color(), fw::clBlue);
}

// The shell may show a dialog that waits on the user, or never answer at all:
// the program's exit does not wait for the link's opening.
TEST_F(MainWindowTest, TheExitNeverWaitsForTheShellToOpenTheLink) {
  // Shared with the opening's thread, which outlives the test's scope.
  const auto release = std::make_shared<fw::UniqueKernelObject>(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(*release);
  const auto asked = std::make_shared<std::atomic<int>>(0);
  const ScopedOverride<decltype(app::ShellOpen)> hanging(app::ShellOpen, [release, asked](const wchar_t*) {
    ++*asked;
    WaitForSingleObject(release->get(), 30000);
  });
  ULONGLONG closing = 0;
  {
    ProgramFixture program;
    ClickInside(*program.Form().Label2);
    PumpMessages(3000, [&] { return asked->load() == 1; });
    ASSERT_EQ(asked->load(), 1);
    closing = GetTickCount64();
  }
  EXPECT_LT(GetTickCount64() - closing, 2000u) << "the exit waited for the shell";
  SetEvent(release->get());
}

// The main window shown and in the foreground, so that real keys reach it.
void ShowInFront(app::TFrmMain& form) {
  form.Show();
  SetForegroundWindow(form.Handle());
  PumpMessages(3000, [&] { return GetForegroundWindow() == form.Handle(); });
}

TEST_F(MainWindowTest, TheControlThatHadTheFocusGetsItBackAfterARestoreOrAReturnFromAnotherWindow) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  ShowInFront(form);
  form.Memo2->SetFocus();
  ASSERT_TRUE(form.Memo2->Focused());

  SendMessageW(form.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  PumpMessages(50);
  ASSERT_FALSE(IsWindowVisible(form.Handle()));
  form.ActionRestore->Execute();
  PumpMessages(3000, [&] { return form.Memo2->Focused(); });
  EXPECT_TRUE(form.Memo2->Focused()) << "after the restore from the tray";

  form.ToggleSwitchKeepApplicationOnTop->SetFocus();
  std::unique_ptr<fw::TForm, fw::ComponentDeleter> other(new fw::TForm(fw::Application));
  other->SetBounds(50, 50, 200, 100);
  other->Show();
  SetForegroundWindow(other->Handle());
  PumpMessages(3000, [&] { return GetForegroundWindow() == other->Handle(); });
  ASSERT_FALSE(form.ToggleSwitchKeepApplicationOnTop->Focused());
  SetForegroundWindow(form.Handle());
  PumpMessages(3000, [&] { return form.ToggleSwitchKeepApplicationOnTop->Focused(); });
  EXPECT_TRUE(form.ToggleSwitchKeepApplicationOnTop->Focused()) << "after a switch to another window and back";
}

TEST_F(MainWindowTest, DisablingAPanelTakesTheFocusFromTheSwitchInsideSoSpaceNoLongerTogglesIt) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  ShowInFront(form);
  fw::TWinControl& toggle = *form.ToggleSwitchLogMouseAction;
  toggle.SetFocus();
  ASSERT_TRUE(toggle.Focused());
  form.TitledPanelParameters->SetEnabled(false);
  EXPECT_FALSE(toggle.Focused());
  input::PressKey(VK_SPACE);
  PumpMessages(300);
  EXPECT_FALSE(form.ToggleSwitchLogMouseAction->Checked()) << "Space reached a switch in a disabled panel";

  // The same keys do toggle it once the panel is enabled again: the check above can fail.
  form.TitledPanelParameters->SetEnabled(true);
  toggle.SetFocus();
  input::PressKey(VK_SPACE);
  PumpMessages(3000, [&] { return form.ToggleSwitchLogMouseAction->Checked(); });
  EXPECT_TRUE(form.ToggleSwitchLogMouseAction->Checked());
}

TEST_F(MainWindowTest, TabGoesThroughTheMemosTheSwitchesAndTheLog) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  form.Show();
  PumpMessages(50);
  const std::vector<HWND> expected = {
      form.MemoDetectedScreen->Handle(),
      form.Memo2->Handle(),
      form.ToggleSwitchMakeSoundOnScreenChange->Handle(),
      form.ToggleSwitchKeepApplicationOnTop->Handle(),
      form.ToggleSwitchLogMouseAction->Handle(),
      form.ListBoxLogAction->Handle(),
  };
  std::vector<HWND> order;
  HWND at = form.MemoDetectedScreen->Handle();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    order.push_back(at);
    at = GetNextDlgTabItem(form.Handle(), at, FALSE);
  }
  EXPECT_EQ(order, expected);
  EXPECT_EQ(at, expected.front()) << "and round again";

  // In a memo, Tab moves on instead of typing a tab; Enter still types a line break.
  MSG tab{form.Memo2->Handle(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  const LRESULT forTab = SendMessageW(form.Memo2->Handle(), WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab));
  EXPECT_FALSE(forTab & (DLGC_WANTTAB | DLGC_WANTALLKEYS));
  MSG enter{form.Memo2->Handle(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  const LRESULT forEnter =
      SendMessageW(form.Memo2->Handle(), WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter));
  EXPECT_TRUE(forEnter & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE));
}

TEST_F(MainWindowTest, MemosTakeTypingAndWrapWords) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  for (fw::TMemo* memo : {form.MemoDetectedScreen, form.Memo2}) {
    const auto style = GetWindowLongPtrW(memo->Handle(), GWL_STYLE);
    EXPECT_FALSE(style & ES_READONLY);
    EXPECT_FALSE(style & ES_AUTOHSCROLL) << "word wrap";
    EXPECT_FALSE(style & WS_HSCROLL);
    EXPECT_FALSE(GetWindowLongPtrW(memo->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << "no border";
  }
  EXPECT_TRUE(GetWindowLongPtrW(form.Memo2->Handle(), GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLongPtrW(form.MemoDetectedScreen->Handle(), GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(SendMessageW(form.ListBoxLogAction->Handle(), LB_GETITEMHEIGHT, 0, 0), 15);
}

// Wine gives every monitor the same density, so the move to a denser monitor is
// announced to the window as Windows would announce it.
TEST_F(MainWindowTest, MovingToADenserMonitorScalesTheLayoutAndTheFonts) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  ASSERT_EQ(form.PixelsPerInch(), 96);
  RECT window{};
  GetWindowRect(form.Handle(), &window);
  RECT suggested{0, 0, 926, 833};
  AdjustWindowRectEx(&suggested, static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE)));
  OffsetRect(&suggested, window.left - suggested.left, window.top - suggested.top);
  SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));

  EXPECT_EQ(form.PixelsPerInch(), 144);
  EXPECT_EQ(form.ClientWidth(), 926);
  EXPECT_EQ(form.ClientHeight(), 833);
  EXPECT_EQ(form.TitledPanelLogAction->Width(), 374);       // 249 at 96 DPI
  EXPECT_EQ(form.TitledPanelParameters->Height(), 113);     // 75
  EXPECT_EQ(form.TitledPanelDetectedScreen->Height(), 194); // 129
  EXPECT_EQ(form.Panel2->Height(), 62);                     // 41
  EXPECT_EQ(form.TitledPanelLogAction->Left() - form.PanelLeft->Width(), 3);  // the 2-pixel separator
  EXPECT_EQ(form.PanelLeft->Width() + 3 + 374, 926);
  EXPECT_EQ(form.Font().Height(), -18);                     // -12
  EXPECT_EQ(form.Label2->Font().Height(), -18);
  EXPECT_EQ(form.TitledPanelParameters->TitleHeight(), 32); // 21
  EXPECT_EQ(form.ToggleSwitchLogMouseAction->SwitchWidth(), 75);
  RECT memo{};
  GetWindowRect(form.Memo2->Handle(), &memo);
  EXPECT_EQ(memo.right - memo.left, form.PanelLeft->Width()) << "the windows themselves follow";
}

}  // namespace
}  // namespace dorvane::test
