// The standard error report: an error that escapes an event handler or a window
// procedure is shown, and the message loop goes on.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/forms.h"
#include "support.h"

namespace dorvane::test {
namespace {

// These tests drive an application and its forms through real window messages and read the outcome
// from handlers that write into local variables. Two cases need the message loop: one pumps
// messages itself until a condition holds, the other hands control to Run and relies on an
// accepted close to return. The remaining cases replace the start-up information or throw inside
// RunProgram, to cover a minimised start and a start that fails.
constexpr UINT kThrow = WM_APP + 40;
constexpr UINT kAfter = WM_APP + 41;

class TThrowingForm : public fw::TForm {
 public:
  using fw::TForm::TForm;
  bool after = false;

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Thrown before the base class sees the message. The accented letters also check that the
    // narrow text reaches the report as the same wide characters.
    if (message == kThrow) throw std::runtime_error("Accès refusé");
    if (message == kAfter) after = true;
    return fw::TForm::WndProc(message, wParam, lParam);
  }
};

TEST(ApplicationTest, ErrorInAWindowProcedureIsReportedAndTheLoopGoesOn) {
  fw::TApplication application;
  std::vector<std::wstring> reports;
  application.OnShowException = [&](const std::wstring& text) { reports.push_back(text); };
  application.Initialize();
  // Declared after the application, so the form is destroyed first, while the application it was
  // constructed with still exists.
  std::unique_ptr<TThrowingForm, fw::ComponentDeleter> form(new TThrowingForm(&application));
  form->HandleNeeded();

  PostMessageW(form->Handle(), kThrow, 0, 0);
  // Posted messages keep their order, so this one can set the flag only if the loop outlived the
  // throw before it.
  PostMessageW(form->Handle(), kAfter, 0, 0);
  PumpMessages(2000, [&] { return form->after && !reports.empty(); });
  // Fatal on purpose: with no report, reading the first element below would be out of range.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], L"Accès refusé");
  EXPECT_TRUE(form->after);
}

TEST(ApplicationTest, ClosingTheMainFormAsksFirstAndThenEndsTheLoop) {
  fw::TApplication application;
  application.Initialize();
  fw::TForm* form = nullptr;
  application.CreateForm(form);
  ASSERT_EQ(application.MainForm(), form);
  bool allow = false;
  int asked = 0;
  form->OnCloseQuery = [&](fw::TComponent*, bool& canClose) {
    ++asked;
    canClose = allow;
  };
  form->Close();
  EXPECT_FALSE(application.Terminated());
  allow = true;
  // Posted, not sent: it waits in the queue until Run dispatches it, and the handler is then asked
  // a second time, after the refused Close above.
  PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
  application.Run();  // returns once the close is accepted
  EXPECT_TRUE(application.Terminated());
  EXPECT_EQ(asked, 2);
}

STARTUPINFOW StartedWith(WORD showCommand) {
  STARTUPINFOW info{};
  info.cb = sizeof info;
  // Without this flag Windows ignores wShowWindow.
  info.dwFlags = STARTF_USESHOWWINDOW;
  info.wShowWindow = showCommand;
  return info;
}

// Without a listener (no tray icon) the minimise command minimises the window, so
// a minimised start shows it minimised; it is placed once all the same.
TEST(ApplicationTest, AMinimisedStartWithoutListenersShowsTheMainFormMinimisedAndInactive) {
  // Declared before the application, so the override is in force for the application's whole life.
  const ScopedOverride<decltype(fw::StartupInfo)> startup(fw::StartupInfo,
                                                          [] { return StartedWith(SW_SHOWMINNOACTIVE); });
  fw::TApplication application;
  application.Initialize();
  ASSERT_TRUE(application.StartsMinimized());
  fw::TForm* form = nullptr;
  application.CreateForm(form);
  std::vector<std::string> events;
  form->OnFirstPlacement = [&](fw::TComponent*) { events.push_back("placement"); };
  form->OnShow = [&](fw::TComponent*) { events.push_back("show"); };

  application.ShowMainForm();
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_TRUE(IsIconic(form->Handle()));
  EXPECT_NE(GetActiveWindow(), form->Handle());
  // The minimised showing places the form but does not raise OnShow; the later Hide and Show add
  // "show" and no second "placement".
  EXPECT_EQ(events, std::vector<std::string>{"placement"});
  form->Hide();
  form->Show();
  EXPECT_EQ(events, (std::vector<std::string>{"placement", "show"})) << "placed once";
}

}  // namespace
}  // namespace dorvane::test

namespace dorvane::test {
namespace {

TEST(ApplicationTest, AnErrorDuringStartUpIsShownAndEndsWithExitCodeOne) {
  std::vector<std::wstring> shown;
  const int code = fw::RunProgram([&] {
    // Set inside the callback because the global application belongs to the run: it is null again
    // once RunProgram has returned.
    fw::Application->OnShowException = [&](const std::wstring& text) { shown.push_back(text); };
    fw::Application->Initialize();
    throw std::runtime_error("The drive cannot be found");
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(shown, std::vector<std::wstring>{L"The drive cannot be found"});
  EXPECT_EQ(fw::Application, nullptr);
}

}  // namespace
}  // namespace dorvane::test
