// The tray icon in-process, with the shell's side watched (and refused when the
// test says so) and the menu's choice made by the test.

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/text_format.h"
#include "framework/image_list.h"
#include "framework/menus.h"
#include "framework/system.h"
#include "framework/tray_icon.h"
#include "support.h"

namespace dorvane::test {
namespace {

struct ShellCall {
  DWORD message;
  HICON icon;
  HWND window;
};

class TrayTest : public testing::Test {
 protected:
  void SetUp() override {
    // The icon shows the digit of the pointer's monitor, so each test starts from a known
    // position. The tests take this point and (2500, 500) to lie on different monitors.
    SetCursorPos(100, 100);
    shell_.emplace(fw::ShellNotifyIcon, [this](DWORD message, NOTIFYICONDATAW& data) -> BOOL {
      // Recorded before the answer is decided, so calls_ and Count include refused calls.
      calls_.push_back({message, data.hIcon, data.hWnd});
      // One counter serves adds and changes together, in the order they come. Setting the version
      // is not refused.
      if (refusals_ > 0 && (message == NIM_ADD || message == NIM_MODIFY)) {
        --refusals_;
        // Set directly before the return, because the reason for a refusal is read from the
        // thread's last error: some refusals lead to another try and others are final.
        SetLastError(refusalError_);
        return FALSE;
      }
      if (removalRefusals_ > 0 && message == NIM_DELETE) {
        --removalRefusals_;
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
      }
      return TRUE;
    });
    trackMenu_.emplace(fw::TrackMenu, [this](const fw::TPopupMenu& menu, HWND, int, int) {
      std::vector<std::wstring> lines;
      // The default item gets a leading "*", so that one comparison of strings also checks which
      // entry a double click stands for.
      for (const fw::TMenuItem* item : menu.Items()) lines.push_back((item->Default() ? L"*" : L"") + item->Caption());
      menus_.push_back(lines);
      return choice_;
    });
  }
  // Each comparison adds 0 or 1. The calls are counted from the start of the test or the last
  // calls_.clear(), so tests often compare with an earlier count.
  int Count(DWORD message) const {
    int n = 0;
    for (const ShellCall& call : calls_) n += call.message == message;
    return n;
  }
  // The monitor number is a zero-based index into the image list. Tests compare the handles
  // themselves, so the icon shown has to be the list's own.
  static HICON Digit(app::TFrmMain& form, int monitor) { return form.ImageListTrayIcon->Icon(monitor); }
  // Plays the shell reporting an event on the icon: the event is in the low word of lParam and the
  // icon's number, 1, in the high word. It is sent, not posted, so the handler has finished when
  // this returns.
  static void Callback(fw::TJvTrayIcon& tray, UINT mouseMessage) {
    SendMessageW(tray.Handle(), fw::kTrayIconCallbackMessage, 1, MAKELPARAM(mouseMessage, 1));
  }

  std::optional<ScopedOverride<decltype(fw::ShellNotifyIcon)>> shell_;
  std::optional<ScopedOverride<decltype(fw::TrackMenu)>> trackMenu_;
  std::vector<ShellCall> calls_;
  std::vector<std::vector<std::wstring>> menus_;
  int refusals_ = 0;  // of adds and changes
  int removalRefusals_ = 0;
  DWORD refusalError_ = 0;
  // The index of the entry to pick, with separators counted: 0 is the first line and 5 is
  // "Quitter". -1 picks nothing.
  int choice_ = -1;
};

TEST_F(TrayTest, ShowsTheDigitOfThePointersMonitorAndFollowsItOutsideTheHook) {
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  app::TFrmMain& form = program.Form();
  // Lets the loop work off what is already waiting, so that the icon is up to date before it is
  // examined.
  PumpMessages(0);
  ASSERT_EQ(form.ImageListTrayIcon->Count(), 9);
  EXPECT_EQ(Count(NIM_ADD), 1);
  const int left = form.OldMonitorNum();
  EXPECT_EQ(form.JvTrayIcon->ShownIcon(), Digit(form, left));

  const std::size_t before = calls_.size();
  // Stands in for the mouse hook's call. The new monitor may be noted here, but the shell may hear
  // of it only once the loop runs.
  form.MouseEvent(core::mouse_message::kMove, HookEventAt(2500, 500));
  EXPECT_EQ(calls_.size(), before) << "the shell was asked from inside the hook";
  PumpMessages(0);
  const int right = form.OldMonitorNum();
  // With both points on one monitor the digit would not change, and the checks below would say
  // nothing.
  ASSERT_NE(right, left);
  EXPECT_EQ(form.JvTrayIcon->ShownIcon(), Digit(form, right));
  // The icon is already there, so the new digit must arrive as a change and not as another add.
  ASSERT_EQ(calls_.back().message, static_cast<DWORD>(NIM_MODIFY));

  form.MouseEvent(core::mouse_message::kMove, HookEventAt(10, 500));
  PumpMessages(0);
  EXPECT_EQ(form.JvTrayIcon->ShownIcon(), Digit(form, left));
}

// What the shell was last told to show, read when the main window is about to
// appear: a thread hook sees the window's WM_SHOWWINDOW before anything else does.
class FirstShowWatch {
 public:
  FirstShowWatch(HWND window, const std::vector<ShellCall>& calls) : window_(window), calls_(calls) {
    // The hook procedure has no argument for an object of ours, so it finds the watch through this
    // static pointer. It is set before the hook is installed, and there can be only one watch at a
    // time.
    current_ = this;
    // No module and this thread's id limit the hook to messages sent to windows of this thread.
    // WH_CALLWNDPROC runs before the window's own procedure.
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &Procedure, nullptr, GetCurrentThreadId());
  }
  ~FirstShowWatch() {
    // The hook goes first, so that the procedure is no longer called for a watch that is being
    // destroyed.
    UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  FirstShowWatch(const FirstShowWatch&) = delete;
  FirstShowWatch& operator=(const FirstShowWatch&) = delete;
  bool Hooked() const { return hook_ != nullptr; }
  // The icon of the last add or change before the first showing; null before it.
  std::optional<HICON> ShownAtFirstShow() const { return shownAtFirstShow_; }

 private:
  static LRESULT CALLBACK Procedure(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    FirstShowWatch* self = current_;
    // Only the first showing counts. A WM_SHOWWINDOW with wParam FALSE announces hiding and is
    // passed over, as are messages for other windows.
    if (code >= 0 && self != nullptr && sent->hwnd == self->window_ && sent->message == WM_SHOWWINDOW &&
        sent->wParam != FALSE && !self->shownAtFirstShow_) {
      HICON icon = nullptr;
      // Walks the whole record and keeps the last match, which is the icon the shell was told
      // about most recently. If there was no add or change yet, icon stays null.
      for (const ShellCall& call : self->calls_) {
        if (call.message == NIM_ADD || call.message == NIM_MODIFY) icon = call.icon;
      }
      self->shownAtFirstShow_ = icon;
    }
    // The message must go on to the other hooks. The first argument is ignored by the system, so
    // null will do.
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline FirstShowWatch* current_ = nullptr;
  HWND window_;
  // A reference, so calls made after the watch was created are seen too. The list has to outlive
  // the watch.
  const std::vector<ShellCall>& calls_;
  HHOOK hook_ = nullptr;
  // Empty means that the window has not been shown; a null icon inside means that it was shown
  // before the shell had been given one.
  std::optional<HICON> shownAtFirstShow_;
};

TEST_F(TrayTest, ThePointersDigitIsShownBeforeTheWindowFirstAppears) {
  std::vector<int> monitors;
  // Two starting points, so that a digit which is merely fixed cannot pass both times.
  for (const POINT start : {POINT{2500, 500}, POINT{100, 100}}) {
    SCOPED_TRACE(testing::Message() << "pointer at " << start.x << ", " << start.y);
    SetCursorPos(start.x, start.y);
    // Drops the calls of the previous pass, including the removal when its program ended;
    // otherwise the watch could take an old icon for the current one.
    calls_.clear();
    ProgramFixture program(Settings::Fresh, Shell::AsSet);
    app::TFrmMain& form = program.Form();
    monitors.push_back(form.OldMonitorNum());
    // Created after the program, since it needs the form's window, and before Show, since it has
    // to see the first showing.
    FirstShowWatch watch(form.Handle(), calls_);
    ASSERT_TRUE(watch.Hooked());
    // As the application's run starts: the window shows before the loop's first turn.
    form.Show();
    ASSERT_TRUE(watch.ShownAtFirstShow().has_value());
    EXPECT_EQ(*watch.ShownAtFirstShow(), Digit(form, form.OldMonitorNum()));
  }
  EXPECT_NE(monitors[0], monitors[1]) << "the two starts were meant for two monitors";
}

TEST_F(TrayTest, ChangesWhileTheWindowIsShownReachTheShellOnceFromTheLoop) {
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  app::TFrmMain& form = program.Form();
  form.Show();
  PumpMessages(0);
  ASSERT_TRUE(form.JvTrayIcon->Shown());
  // Showing the form may already have caused changes, so the test counts from here.
  const int changes = Count(NIM_MODIFY);
  const int now = form.JvTrayIcon->IconIndex();
  form.JvTrayIcon->SetIconIndex((now + 1) % 9);
  // Two changes before the loop runs must reach the shell as one, carrying the later index. With
  // now = 8 the indexes are 0 and 1, and only 1 is shown.
  form.JvTrayIcon->SetIconIndex((now + 2) % 9);
  EXPECT_EQ(Count(NIM_MODIFY), changes) << "the shell is asked from the loop, not from the caller";
  PumpMessages(0);
  EXPECT_EQ(Count(NIM_MODIFY), changes + 1);
  EXPECT_EQ(form.JvTrayIcon->ShownIcon(), Digit(form, (now + 2) % 9));
}

TEST_F(TrayTest, AnIndexWithoutImageShowsTheApplicationIcon) {
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  app::TFrmMain& form = program.Form();
  PumpMessages(0);
  const HICON application = form.JvTrayIcon->ApplicationIcon();
  ASSERT_NE(application, nullptr);
  ICONINFO info{};
  // GetIconInfo hands out copies of both bitmaps, which belong to the caller and are therefore
  // deleted below once the size has been read.
  ASSERT_TRUE(GetIconInfo(application, &info));
  BITMAP bitmap{};
  GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_EQ(bitmap.bmWidth, 32) << "the application icon at the size of the digits";
  for (int i = 0; i < 9; ++i) EXPECT_NE(application, Digit(form, i));
  // The nine images have the indexes 0 to 8, so 9 is the first one without an image.
  form.JvTrayIcon->SetIconIndex(9);  // the tenth monitor
  PumpMessages(0);
  EXPECT_EQ(form.JvTrayIcon->ShownIcon(), application);
  // Going back to a valid index must bring the digit back, so the fallback does not stick.
  form.JvTrayIcon->SetIconIndex(8);
  PumpMessages(0);
  EXPECT_EQ(form.JvTrayIcon->ShownIcon(), Digit(form, 8));
}

TEST_F(TrayTest, ARefusedAddIsTriedAgainOnATimerWithoutHoldingTheThread) {
  refusals_ = 3;  // the first add, then a change and an add more
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  app::TFrmMain& form = program.Form();
  // A short interval, so that the retries fit well within the time the test waits.
  form.JvTrayIcon->SetRetryInterval(20);
  EXPECT_FALSE(form.JvTrayIcon->Shown());
  // The thread keeps serving the mouse meanwhile: the hook, then the message loop
  // that shows what the hook saw.
  form.MouseEvent(core::mouse_message::kMove, HookEventAt(-5, 7));
  PumpMessages(0);
  EXPECT_EQ(form.LabelCurrentMousePosition->Caption(), L"X: -5  Y: 7");
  // Ends as soon as the icon is shown. The three seconds are only the limit for a failing run.
  PumpMessages(3000, [&] { return form.JvTrayIcon->Shown(); });
  EXPECT_TRUE(form.JvTrayIcon->Shown());
  // Before each repeated add, a change: the shell may have added it after all.
  std::vector<DWORD> order;
  for (const ShellCall& call : calls_) {
    if (call.message != NIM_SETVERSION) order.push_back(call.message);
  }
  // With three refusals the add, the change and the second add fail, and the second change is the
  // first call to succeed. That ends the retrying.
  const std::vector<DWORD> expected = {NIM_ADD, NIM_MODIFY, NIM_ADD, NIM_MODIFY};
  // An assert, because the copy below reads four elements and would run past the end of a shorter
  // list.
  ASSERT_GE(order.size(), expected.size());
  EXPECT_EQ(std::vector<DWORD>(order.begin(), order.begin() + 4), expected);
}

TEST_F(TrayTest, AnAddThatSucceedsThroughAChangeStillSetsTheVersion) {
  refusals_ = 1;  // the first add; the retry's change then finds the icon there
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  app::TFrmMain& form = program.Form();
  form.JvTrayIcon->SetRetryInterval(20);
  PumpMessages(3000, [&] { return form.JvTrayIcon->Shown(); });
  ASSERT_TRUE(form.JvTrayIcon->Shown());
  std::vector<DWORD> order;
  // Nothing is filtered out here, because the place of NIM_SETVERSION is the point of the test.
  // There is no second add, as the change already found the icon.
  for (const ShellCall& call : calls_) order.push_back(call.message);
  const std::vector<DWORD> expected = {NIM_ADD, NIM_MODIFY, NIM_SETVERSION};
  EXPECT_EQ(order, expected) << "without the version the shell sends no menu request";
}

TEST_F(TrayTest, ARefusalForAnotherReasonIsFinal) {
  refusals_ = 1;
  // Set before the program is built, because the first add may be asked for during its
  // construction.
  refusalError_ = ERROR_ACCESS_DENIED;
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  app::TFrmMain& form = program.Form();
  form.JvTrayIcon->SetRetryInterval(20);
  // Fifteen intervals of 20 ms, time enough for a wrong retry to show. Only one refusal was set,
  // so a second try would succeed and make the icon appear.
  PumpMessages(300);
  EXPECT_FALSE(form.JvTrayIcon->Shown());
  EXPECT_EQ(Count(NIM_ADD), 1);
}

TEST_F(TrayTest, TheIconComesBackAfterAShellRestartAndStaysThroughAnEndOfSession) {
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  app::TFrmMain& form = program.Form();
  // Moves away from the starting monitor, so that the icon put back has to be the current digit
  // and not the one from the start.
  form.MouseEvent(core::mouse_message::kMove, HookEventAt(2500, 500));
  PumpMessages(0);
  const HICON current = form.JvTrayIcon->ShownIcon();

  // RegisterWindowMessageW gives the same number for the same string throughout the session, so
  // this is the number the program receives from the shell.
  SendMessageW(form.JvTrayIcon->Handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  // An add may be followed by a call that sets the version. If that is the last one, the add is
  // looked for one place earlier.
  ASSERT_EQ(calls_.back().message == NIM_SETVERSION ? calls_[calls_.size() - 2].message : calls_.back().message,
            static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(form.JvTrayIcon->ShownIcon(), current);
  EXPECT_EQ(Count(NIM_ADD), 2);

  // Explorer may be ending as well: the icon stays until the process ends.
  SendMessageW(form.JvTrayIcon->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
  EXPECT_TRUE(form.JvTrayIcon->Shown());
  // FALSE says that the session is not ending after all, so the program goes on and needs its
  // icon.
  SendMessageW(form.JvTrayIcon->Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_TRUE(form.JvTrayIcon->Shown());
  EXPECT_EQ(form.JvTrayIcon->ShownIcon(), current);
  EXPECT_EQ(Count(NIM_DELETE), 0);
}

// Back from a lock, a remote connection or sleep, a shell may have lost the icon
// without restarting: a change tells, and only a refused one adds it again.
TEST_F(TrayTest, AfterAnUnlockARemoteConnectionOrSleepTheIconIsPutBackIfTheShellLostIt) {
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  app::TFrmMain& form = program.Form();
  PumpMessages(0);
  ASSERT_TRUE(form.JvTrayIcon->Shown());
  // changes and adds are the numbers of further calls that the message may cause, not totals.
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    bool lost;  // the shell refuses the change
    int changes, adds;
  };
  const Case cases[] = {
      {"unlocked, icon kept", WM_WTSSESSION_CHANGE, 8 /* WTS_SESSION_UNLOCK */, false, 1, 0},
      {"unlocked, icon lost", WM_WTSSESSION_CHANGE, 8, true, 1, 1},
      {"remote session connected, icon lost", WM_WTSSESSION_CHANGE, 3 /* WTS_REMOTE_CONNECT */, true, 1, 1},
      {"locked: nothing asked", WM_WTSSESSION_CHANGE, 7 /* WTS_SESSION_LOCK */, true, 0, 0},
      {"resumed, icon lost", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, true, 1, 1},
      {"power status: nothing asked", WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int changes = Count(NIM_MODIFY);
    const int adds = Count(NIM_ADD);
    // One refusal hits the change only; the add that follows is accepted, so the icon is shown
    // again at the end of each row.
    refusals_ = c.lost ? 1 : 0;
    SendMessageW(form.JvTrayIcon->Handle(), c.message, c.wParam, 1);
    // Where the program asks nothing the refusal is left unused, so it is cleared before anything
    // else can meet it.
    refusals_ = 0;
    EXPECT_EQ(Count(NIM_MODIFY) - changes, c.changes);
    EXPECT_EQ(Count(NIM_ADD) - adds, c.adds);
    EXPECT_TRUE(form.JvTrayIcon->Shown());
  }
}

// Whatever the end of a session brings, to either window, nothing calls into the
// shell, which may be ending itself and could keep Windows waiting for the answer.
TEST_F(TrayTest, NothingAtTheEndOfASessionCallsTheShell) {
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  app::TFrmMain& form = program.Form();
  form.Show();
  PumpMessages(50);
  ASSERT_TRUE(form.JvTrayIcon->Shown());
  struct Message {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  // The order matters, since the same program receives them all: a log-off is asked for and called
  // off, then a shutdown is asked for and carried out.
  const Message messages[] = {
      {"query of a log-off", WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF},
      {"log-off cancelled", WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF},
      {"query of a shutdown", WM_QUERYENDSESSION, 0, 0},
      {"the session ends", WM_ENDSESSION, TRUE, 0},
  };
  // The application's window carries the icon's notifications and the form is the main window. The
  // system addresses both, so each gets the full series.
  for (const HWND window : {fw::Application->Handle(), form.Handle()}) {
    for (const Message& m : messages) {
      SCOPED_TRACE(testing::Message() << m.what << (window == form.Handle() ? " at the form" : " at the icon"));
      const std::size_t before = calls_.size();
      SendMessageW(window, m.message, m.wParam, m.lParam);
      // A call to the shell could also have been put off to the loop, so the loop gets time to
      // make it before the count is compared.
      PumpMessages(50);
      EXPECT_EQ(calls_.size(), before) << "the shell was asked";
      EXPECT_TRUE(form.JvTrayIcon->Shown());
    }
  }
  EXPECT_FALSE(fw::Application->Terminated()) << "a log-off ends the process, not the program's loop";
}

// Run as administrator, the icon's window still hears Explorer's TaskbarCreated:
// the window's own message filter lets it through, or the process's on Vista.
TEST_F(TrayTest, TaskbarCreatedIsLetThroughTheFilterOfLowerIntegrityLevels) {
  struct Call {
    HWND window;
    UINT message;
    DWORD action;
  };
  // Static, because the two lambdas must convert to plain function pointers and so cannot capture
  // anything. It therefore outlives a pass and is cleared at the start of each one.
  static std::vector<Call> calls;
  static BOOL(WINAPI * const forWindow)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT) =
      [](HWND window, UINT message, DWORD action, PCHANGEFILTERSTRUCT) -> BOOL {
    calls.push_back({window, message, action});
    return TRUE;
  };
  static BOOL(WINAPI * const forProcess)(UINT, DWORD) = [](UINT message, DWORD flag) -> BOOL {
    // The process-wide function has no window argument, so null is recorded in its place.
    calls.push_back({nullptr, message, flag});
    return TRUE;
  };
  struct Case {
    const char* system;
    fw::MessageFilters filters;
    bool byWindow;
  };
  // The first row offers both functions, and the one for a single window must win. Vista does not
  // have that function, which the null stands for.
  const Case cases[] = {
      {"Windows 7 and later", {forWindow, forProcess}, true},
      {"Vista", {nullptr, forProcess}, false},
  };
  const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    calls.clear();
    // In force before the program is built, because the filter is set during its construction. The
    // lambda refers to c, which lives as long as the pass.
    const ScopedOverride<decltype(fw::SystemMessageFilters)> filters(fw::SystemMessageFilters,
                                                                      [&c] { return c.filters; });
    ProgramFixture program(Settings::Fresh, Shell::AsSet);
    // Exactly one call: with both functions at hand the program may not use the second one as
    // well.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, taskbarCreated);
    if (c.byWindow) {
      EXPECT_EQ(calls[0].window, fw::Application->Handle()) << "the window the shell's broadcast reaches";
      EXPECT_EQ(calls[0].action, static_cast<DWORD>(MSGFLT_ALLOW));
    } else {
      EXPECT_EQ(calls[0].action, static_cast<DWORD>(MSGFLT_ADD));
    }
  }
}

// Another user of the application's window, whose handler comes after the icon's:
// it hears the window's messages and answers none.
class LaterHandler {
 public:
  // Subscribes on construction, so it has to be created after the ProgramFixture to come after the
  // icon's handler.
  LaterHandler()
      : subscription_(fw::Application->SubscribeMessages([this](UINT message, WPARAM wParam, LPARAM, LRESULT&) {
          heard_.emplace_back(message, wParam);
          // False leaves the message unanswered, so the window's usual handling goes on.
          return false;
        })) {}
  // The subscribed handler holds this object's address, so a copy would not receive any messages
  // of its own.
  LaterHandler(const LaterHandler&) = delete;
  LaterHandler& operator=(const LaterHandler&) = delete;
  int Heard(UINT message, WPARAM wParam) const {
    int n = 0;
    for (const auto& [m, w] : heard_) n += m == message && w == wParam;
    return n;
  }

 private:
  std::vector<std::pair<UINT, WPARAM>> heard_;
  // Declared after heard_, so the list already exists when the first message can arrive.
  core::Subscription subscription_;
};

// The shell's restart and the session's end reach every top-level window: the icon
// acts on them and leaves them to the window's other handlers, and the session may
// still end.
TEST_F(TrayTest, TheShellsBroadcastsStillReachTheApplicationWindowsOtherHandlers) {
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  app::TFrmMain& form = program.Form();
  PumpMessages(0);
  ASSERT_TRUE(form.JvTrayIcon->Shown());
  LaterHandler later;
  struct Broadcast {
    const char* name;
    UINT message;
    WPARAM wParam;
    bool shownAfter;
    LRESULT answer;
  };
  // For WM_QUERYENDSESSION the answer TRUE lets the session end; a zero from any handler would
  // hold it up. The other two expect 0.
  const Broadcast broadcasts[] = {
      {"TaskbarCreated", RegisterWindowMessageW(L"TaskbarCreated"), 0, true, 0},
      {"WM_QUERYENDSESSION", WM_QUERYENDSESSION, 0, true, TRUE},
      {"WM_ENDSESSION, cancelled", WM_ENDSESSION, FALSE, true, 0},
  };
  for (const Broadcast& broadcast : broadcasts) {
    SCOPED_TRACE(broadcast.name);
    const LRESULT answer =
        SendMessageW(fw::Application->Handle(), broadcast.message, broadcast.wParam, 0);
    EXPECT_EQ(later.Heard(broadcast.message, broadcast.wParam), 1)
        << "kept from the window's other handlers";
    EXPECT_EQ(form.JvTrayIcon->Shown(), broadcast.shownAfter) << "the icon did not do its part";
    EXPECT_EQ(answer, broadcast.answer);
  }
}

// Another user of the application's window numbers its timers from 1: their ticks
// reach it, open no menu, ask the shell nothing, and nothing stops them.
TEST_F(TrayTest, AnotherUsersTimersOnTheApplicationsWindowAreNotTheIcons) {
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  PumpMessages(0);
  LaterHandler later;
  const HWND window = fw::Application->Handle();
  // Low numbers such as these are what another user of the window would pick, so they are the ones
  // most likely to meet a timer of the icon's.
  for (const UINT_PTR id : {UINT_PTR{1}, UINT_PTR{2}}) {
    SCOPED_TRACE(testing::Message() << "timer " << id);
    const std::size_t shellCalls = calls_.size();
    const std::size_t menus = menus_.size();
    ASSERT_NE(SetTimer(window, id, 10, nullptr), 0u);
    // One tick would only show that the message arrives. Three show that nobody stopped the timer
    // after the first.
    PumpMessages(2000, [&] { return later.Heard(WM_TIMER, id) >= 3; });
    KillTimer(window, id);
    EXPECT_GE(later.Heard(WM_TIMER, id), 3) << "the ticks were taken, or the timer stopped";
    EXPECT_EQ(menus_.size(), menus) << "a tick opened the icon's menu";
    EXPECT_EQ(calls_.size(), shellCalls) << "a tick asked the shell";
  }
}

TEST_F(TrayTest, ASingleLeftClickOpensTheMenuOnlyAfterTheDoubleClickTime) {
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  app::TFrmMain& form = program.Form();
  // A single release looks the same whether or not a second click follows, so the program cannot
  // open the menu yet.
  Callback(*form.JvTrayIcon, WM_LBUTTONUP);
  // Half the time must pass without a menu, and the next wait allows up to twice the time for it.
  // With a setting of 500 ms these are 250 and 1000.
  PumpMessages(static_cast<int>(GetDoubleClickTime()) / 2);
  EXPECT_TRUE(menus_.empty()) << "held back for the double-click time";
  PumpMessages(static_cast<int>(GetDoubleClickTime()) * 2, [&] { return !menus_.empty(); });
  ASSERT_EQ(menus_.size(), 1u);
  const std::vector<std::wstring> expected = {
      L"*Restaure l'application", L"-", L"Afficher l'\u00e9cran atteint", L"D\u00e9marrer avec Windows", L"-",
      L"Quitter"};
  EXPECT_EQ(menus_[0], expected);

  // A request for the menu needs no waiting: it is handled within the call, so the second menu is
  // recorded without pumping.
  Callback(*form.JvTrayIcon, WM_CONTEXTMENU);  // the right button's request
  EXPECT_EQ(menus_.size(), 2u);
  EXPECT_EQ(menus_[1], expected);
}

// The icon has no window of its own: the application's carries its notifications,
// and the application's own messages there still reach the application.
TEST_F(TrayTest, TheIconSharesTheApplicationsWindowAndLeavesItsMessagesToIt) {
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  app::TFrmMain& form = program.Form();
  PumpMessages(0);
  ASSERT_FALSE(calls_.empty());
  // Holds for each recorded call, whatever it asked for, so later events also come back to that
  // one window.
  for (const ShellCall& call : calls_) EXPECT_EQ(call.window, fw::Application->Handle());
  fw::ReportException(std::make_exception_ptr(std::runtime_error("reported from a callback")));
  PumpMessages(2000, [&] { return !program.Reports().empty(); });
  ASSERT_EQ(program.Reports().size(), 1u);
  EXPECT_EQ(program.Reports()[0], L"reported from a callback");
  // A message mistaken for a click would open the menu only after the double-click time, so the
  // test waits that long before it looks.
  PumpMessages(static_cast<int>(GetDoubleClickTime()) * 2);
  EXPECT_TRUE(menus_.empty()) << "the application's message is no click on the icon";
  Callback(*form.JvTrayIcon, WM_CONTEXTMENU);
  EXPECT_EQ(menus_.size(), 1u);
}

TEST_F(TrayTest, MinimisingHidesToTheTrayAndADoubleClickRestoresWithoutAMenu) {
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  app::TFrmMain& form = program.Form();
  form.Show();
  PumpMessages(50);
  // What the system sends when the user minimises the window, so the program's own handling of the
  // command is used.
  SendMessageW(form.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(IsWindowVisible(form.Handle())) << "only the icon is left";

  // The shell reports a double click as press, release, double click, release.
  Callback(*form.JvTrayIcon, WM_LBUTTONDOWN);
  Callback(*form.JvTrayIcon, WM_LBUTTONUP);
  Callback(*form.JvTrayIcon, WM_LBUTTONDBLCLK);
  Callback(*form.JvTrayIcon, WM_LBUTTONUP);
  // The first release starts the wait for a single click, and the double click has to call that
  // off. The menu would show up within this time if it did not.
  PumpMessages(static_cast<int>(GetDoubleClickTime()) * 2);
  EXPECT_TRUE(menus_.empty()) << "a double click never opens the menu";
  EXPECT_TRUE(IsWindowVisible(form.Handle()));
  EXPECT_FALSE(IsIconic(form.Handle()));
  EXPECT_FALSE(IsWindowVisible(fw::Application->Handle())) << "the application's helper window was shown";
}

TEST_F(TrayTest, TheMenuRestoresAndQuitsThroughItsActions) {
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  app::TFrmMain& form = program.Form();
  form.Show();
  PumpMessages(50);
  SendMessageW(form.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_FALSE(IsWindowVisible(form.Handle()));
  // Twice: the helper window came up from the first restore on.
  for (int restore = 0; restore < 2; ++restore) {
    // Set before the callback, because the menu is opened and answered while the callback is still
    // running.
    choice_ = 0;  // "Restaure l'application"
    Callback(*form.JvTrayIcon, WM_CONTEXTMENU);
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
    EXPECT_FALSE(IsIconic(form.Handle()));
    EXPECT_FALSE(IsWindowVisible(fw::Application->Handle())) << "the application's helper window was shown";
  }

  SendMessageW(form.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  // Quitting has to work without bringing the window back first, so it is tried while only the
  // icon is left.
  choice_ = 5;  // "Quitter", from the hidden state
  Callback(*form.JvTrayIcon, WM_CONTEXTMENU);
  EXPECT_TRUE(fw::Application->Terminated());
}

// What the main window is sent while it is watched: whether it was shown, and
// whether it or one of its controls was activated or took the focus. A thread hook
// sees each sent message before the window does.
class AppearanceWatch {
 public:
  explicit AppearanceWatch(HWND window) : window_(window) {
    // Set before the hook is installed, since the procedure finds its object here. As with the
    // other watch, one object at a time.
    current_ = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &Procedure, nullptr, GetCurrentThreadId());
  }
  ~AppearanceWatch() {
    UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  AppearanceWatch(const AppearanceWatch&) = delete;
  AppearanceWatch& operator=(const AppearanceWatch&) = delete;
  bool Hooked() const { return hook_ != nullptr; }
  int Shows() const { return shows_; }
  int Activations() const { return activations_; }

 private:
  static LRESULT CALLBACK Procedure(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (AppearanceWatch* self = current_; code >= 0 && self != nullptr) {
      if (sent->hwnd == self->window_) {
        // A window can be shown with or without WM_SHOWWINDOW, so the flag in WM_WINDOWPOSCHANGED
        // is looked at too. One showing may count twice, so only zero and more than zero have a
        // meaning.
        const bool shown = (sent->message == WM_SHOWWINDOW && sent->wParam != FALSE) ||
                           (sent->message == WM_WINDOWPOSCHANGED &&
                            (reinterpret_cast<const WINDOWPOS*>(sent->lParam)->flags & SWP_SHOWWINDOW) != 0);
        self->shows_ += shown ? 1 : 0;
        // The high word of wParam tells whether the window is minimised, so only the low word is
        // compared.
        self->activations_ += sent->message == WM_ACTIVATE && LOWORD(sent->wParam) != WA_INACTIVE ? 1 : 0;
      }
      // The focus usually lands on a control, not on the form, so messages to the form's children
      // count as well.
      const bool ours = sent->hwnd == self->window_ || IsChild(self->window_, sent->hwnd);
      self->activations_ += ours && sent->message == WM_SETFOCUS ? 1 : 0;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline AppearanceWatch* current_ = nullptr;
  HWND window_;
  HHOOK hook_ = nullptr;
  int shows_ = 0;
  int activations_ = 0;
};

TEST_F(TrayTest, AStartAskedToBeMinimisedLeavesOnlyTheIconWithTheSettingsFileInForce) {
  // The file puts the window on the right-hand monitor and turns the log on.
  const std::string file =
      "[FrmMain]\r\nFormVersion=0\r\nPixelsPerInch=96\r\nNormPos=2000,100,2633,694\r\n"
      "ToggleSwitchLogMouseAction_Checked=TRUE\r\n\r\n";
  struct Case {
    const char* what;
    DWORD flags;
    WORD show;
    bool minimized;
  };
  // wShowWindow is valid only when dwFlags holds STARTF_USESHOWWINDOW. The last row has a
  // minimising value without the flag and has to start normally.
  const Case cases[] = {
      {"a shortcut's Run: Minimized", STARTF_USESHOWWINDOW, SW_SHOWMINNOACTIVE, true},
      {"start /min", STARTF_USESHOWWINDOW, SW_SHOWMINIMIZED, true},
      {"SW_MINIMIZE", STARTF_USESHOWWINDOW, SW_MINIMIZE, true},
      {"a plain shortcut", STARTF_USESHOWWINDOW, SW_SHOWNORMAL, false},
      {"a minimised command without its flag", 0, SW_SHOWMINIMIZED, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCursorPos(100, 100);
    // Written again for each pass, so a file changed by the previous program does not decide the
    // next start.
    ASSERT_TRUE(WriteFileBytes(SettingsFilePath(), file));
    const ScopedOverride<decltype(fw::StartupInfo)> startup(fw::StartupInfo, [&c] {
      STARTUPINFOW info{};
      info.cb = sizeof info;
      info.dwFlags = c.flags;
      info.wShowWindow = c.show;
      return info;
    });
    calls_.clear();
    // Keep leaves the file just written in place. The startup information is replaced before this
    // line, so it is in force while the program is built.
    ProgramFixture program(Settings::Keep, Shell::AsSet);
    app::TFrmMain& form = program.Form();
    EXPECT_EQ(fw::Application->StartsMinimized(), c.minimized);
    const AppearanceWatch watch(form.Handle());
    ASSERT_TRUE(watch.Hooked());
    fw::Application->ShowMainForm();
    PumpMessages(100);

    EXPECT_TRUE(form.ToggleSwitchLogMouseAction->Checked()) << "the file's options hold from the start";
    RECT r{};
    GetWindowRect(form.Handle(), &r);
    EXPECT_EQ(r.left, 2000) << "placed where the file says";
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(Count(NIM_ADD), 1);
    EXPECT_EQ(form.JvTrayIcon->ShownIcon(), Digit(form, form.OldMonitorNum()));
    // The normal starts also check the watch itself: if it could not see a showing, its zero for
    // the minimised starts would prove nothing.
    if (!c.minimized) {
      EXPECT_TRUE(IsWindowVisible(form.Handle()));
      EXPECT_GT(watch.Shows(), 0) << "the watch sees a showing";
      continue;
    }
    EXPECT_FALSE(IsWindowVisible(form.Handle()));
    EXPECT_EQ(watch.Shows(), 0) << "shown, even for a moment";
    EXPECT_EQ(watch.Activations(), 0) << "activated or focused";

    // Hidden, the program still follows the pointer and logs.
    const int left = form.OldMonitorNum();
    form.MouseEvent(core::mouse_message::kLeftDown, HookEventAt(2500, 500));
    form.MouseEvent(core::mouse_message::kLeftUp, HookEventAt(2500, 500));
    // The log is filled from the loop, so the press and the release are awaited until both lines
    // are there.
    PumpMessages(2000, [&] { return form.ListBoxLogAction->Count() >= 2; });
    EXPECT_EQ(form.ListBoxLogAction->Count(), 2);
    EXPECT_NE(form.OldMonitorNum(), left);
    EXPECT_EQ(form.JvTrayIcon->ShownIcon(), Digit(form, form.OldMonitorNum()));
    EXPECT_FALSE(IsWindowVisible(form.Handle()));

    Callback(*form.JvTrayIcon, WM_LBUTTONDOWN);
    Callback(*form.JvTrayIcon, WM_LBUTTONUP);
    Callback(*form.JvTrayIcon, WM_LBUTTONDBLCLK);
    Callback(*form.JvTrayIcon, WM_LBUTTONUP);
    // The position is checked again once the window is visible, because restoring could have moved
    // it away from the file's place.
    PumpMessages(100);
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
    EXPECT_FALSE(IsIconic(form.Handle()));
    GetWindowRect(form.Handle(), &r);
    EXPECT_EQ(r.left, 2000) << "shown where the file put it";
    EXPECT_EQ(r.top, 100);
    EXPECT_TRUE(menus_.empty());
  }
  // Otherwise the next test that keeps its settings would start with this window position and with
  // the log turned on.
  DeleteFileW(SettingsFilePath().c_str());
}

TEST_F(TrayTest, ChangingTheDigitAHundredThousandTimesLeaksNoHandle) {
  ProgramFixture program(Settings::Fresh, Shell::AsSet);
  app::TFrmMain& form = program.Form();
  const auto change = [&](int times) {
    for (int i = 0; i < times; ++i) {
      // The indexes 0 to 8 show digits and 9 shows the application icon, so both kinds are changed
      // over and over.
      form.JvTrayIcon->SetIconIndex(i % 10);
      // Needed after each step: without it the loop would see only the last index, and the changes
      // would melt into one.
      PumpMessages(0);
    }
  };
  // One full round uses each icon once, so handles created on first use and then kept are already
  // part of the counts taken below.
  change(10);
  const long icons = fw::HandleCounts::Live(fw::HandleKind::Icon);
  const long gdi = fw::HandleCounts::Live(fw::HandleKind::GdiObject);
  const long menus = fw::HandleCounts::Live(fw::HandleKind::Menu);
  change(100000);
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::Icon), icons);
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::GdiObject), gdi);
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::Menu), menus);
  // The index differs from the one before at each step, also from 9 back to 0, so none of the
  // changes can be skipped as having no effect.
  EXPECT_GE(Count(NIM_MODIFY), 100000) << "every change reached the shell";
}

TEST_F(TrayTest, DestructionRemovesTheIcon) {
  {
    // Lives only in the inner block, whose end destroys the program. The fixture's list stays and
    // can be read afterwards.
    ProgramFixture program(Settings::Fresh, Shell::AsSet);
    PumpMessages(0);
    EXPECT_EQ(Count(NIM_DELETE), 0);
  }
  // Exactly one: the shell accepts the removal here, so there is no reason to ask again.
  EXPECT_EQ(Count(NIM_DELETE), 1);
}

}  // namespace
}  // namespace dorvane::test
