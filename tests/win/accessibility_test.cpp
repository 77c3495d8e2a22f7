// What a screen reader finds: the objects that the windows hand out for
// WM_GETOBJECT, taken as a client takes them (AccessibleObjectFromWindow), and
// the WinEvents that a client's hook sees.

#include <gtest/gtest.h>
#include <oleacc.h>
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/Ostrel.Components.ToggleSwitch.h"
#include "support.h"

namespace dorvane::test {
namespace {

using components::TOstrel_ToggleSwitch;

// IAccessible's id. (MinGW's oleacc import library offers IID_IAccessible as an
// imported symbol that the header does not declare as one: read without the
// import, it is not the id.)
constexpr GUID kIidAccessible{
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// A client's reference to an accessible object.
class Accessible {
 public:
  Accessible() = default;
  explicit Accessible(IAccessible* object) : object_(object) {}
  ~Accessible() {
    if (object_ != nullptr) object_->Release();
  }
  Accessible(Accessible&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Accessible& operator=(Accessible&&) = delete;

  // The client object of a window, as a client obtains it.
  static Accessible OfWindow(HWND window) {
    void* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                          &object))) {
      return Accessible();
    }
    return Accessible(static_cast<IAccessible*>(object));
  }
  static Accessible OfDispatch(IDispatch* dispatch) {
    void* object = nullptr;
    if (dispatch == nullptr || FAILED(dispatch->QueryInterface(kIidAccessible, &object)))
      return Accessible();
    return Accessible(static_cast<IAccessible*>(object));
  }

  IAccessible* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  std::wstring Name(long child = CHILDID_SELF) const {
    return Text(&IAccessible::get_accName, child);
  }
  std::wstring Value(long child = CHILDID_SELF) const {
    return Text(&IAccessible::get_accValue, child);
  }
  std::wstring DefaultAction(long child = CHILDID_SELF) const {
    return Text(&IAccessible::get_accDefaultAction, child);
  }
  long Role(long child = CHILDID_SELF) const { return Number(&IAccessible::get_accRole, child); }
  long State(long child = CHILDID_SELF) const { return Number(&IAccessible::get_accState, child); }
  long ChildCount() const {
    long count = -1;
    object_->get_accChildCount(&count);
    return count;
  }
  // The window of a child that is an object of its own; null for a simple element.
  HWND ChildWindow(long child) const {
    IDispatch* dispatch = nullptr;
    if (object_->get_accChild(Id(child), &dispatch) != S_OK) return nullptr;
    const Accessible object = OfDispatch(dispatch);
    dispatch->Release();
    HWND window = nullptr;
    if (object) WindowFromAccessibleObject(object.object_, &window);
    return window;
  }
  HRESULT DoDefaultAction(long child = CHILDID_SELF) const {
    return object_->accDoDefaultAction(Id(child));
  }

  static VARIANT Id(long child) {
    VARIANT id{};
    id.vt = VT_I4;
    id.lVal = child;
    return id;
  }

 private:
  std::wstring Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*),
                    long child) const {
    BSTR text = nullptr;
    const HRESULT result = (object_->*get)(Id(child), &text);
    std::wstring value =
        SUCCEEDED(result) && text != nullptr ? std::wstring(text, SysStringLen(text)) : L"";
    SysFreeString(text);
    return value;
  }
  long Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), long child) const {
    VARIANT value{};
    if (FAILED((object_->*get)(Id(child), &value)) || value.vt != VT_I4) return -1;
    return value.lVal;
  }

  IAccessible* object_ = nullptr;
};

// The WinEvents of this process, as a screen reader's hook receives them: after
// the fact, through the message loop.
class WinEvents {
 public:
  struct Event {
    DWORD event;
    HWND window;
    LONG object;
    LONG child;
    friend bool operator==(const Event&, const Event&) = default;
  };

  WinEvents() {
    current_ = this;
    hook_ = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_NAMECHANGE, nullptr, &Record,
                            GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  }
  ~WinEvents() {
    UnhookWinEvent(hook_);
    current_ = nullptr;
  }
  WinEvents(const WinEvents&) = delete;
  WinEvents& operator=(const WinEvents&) = delete;

  bool Hooked() const { return hook_ != nullptr; }
  // The events of one kind about one window, waiting up to a second for `count`.
  std::vector<Event> Of(DWORD event, HWND window, std::size_t count = 1) {
    std::vector<Event> found;
    const auto collect = [&] {
      found.clear();
      for (const Event& e : events_) {
        if (e.event == event && e.window == window) found.push_back(e);
      }
      return found.size() >= count;
    };
    PumpMessages(1000, collect);
    collect();
    return found;
  }
  void Clear() {
    PumpMessages(50);
    events_.clear();
  }

 private:
  static void CALLBACK Record(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child,
                              DWORD, DWORD) {
    if (current_ != nullptr) current_->events_.push_back({event, window, object, child});
  }
  static inline WinEvents* current_ = nullptr;
  HWINEVENTHOOK hook_ = nullptr;
  std::vector<Event> events_;
};

std::ostream& operator<<(std::ostream& out, const WinEvents::Event& e) {
  return out << "{event " << std::hex << e.event << std::dec << ", object " << e.object
             << ", child " << e.child << "}";
}

// ---------------------------------------------------------------------------
// The switch, on a form of its own

class AccessibilityTest : public SwitchOnAFormTest {
 protected:
  AccessibilityTest() : SwitchOnAFormTest(250, 25) {}
  void SetUp() override {
    SwitchOnAFormTest::SetUp();
    toggle_->SetCaption(L"Jouer un son");
    other_ = AddSwitch(20, 70, 250, 25);
    PumpMessages(50);
  }

  TOstrel_ToggleSwitch* other_ = nullptr;
};

TEST_F(AccessibilityTest, SwitchIsACheckButtonNamedByItsCaptionWithItsStateAndAction) {
  // The state captions say something else than the caption: they are not the name.
  toggle_->StateCaptions().SetCaptionOn(L"Oui");
  toggle_->StateCaptions().SetCaptionOff(L"Non");
  const Accessible object = Accessible::OfWindow(toggle_->Handle());
  ASSERT_TRUE(object);
  EXPECT_EQ(object.Role(), ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_EQ(object.Name(), L"Jouer un son");

  struct Case {
    bool enabled;
    bool readOnly;
    bool on;
    bool focused;
    long state;
    const wchar_t* action;
  };
  const Case cases[] = {
      {true, false, false, false, STATE_SYSTEM_FOCUSABLE, L"Cocher"},
      {true, false, true, true,
       STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_CHECKED, L"D\u00E9cocher"},
      {true, true, true, false,
       STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_CHECKED | STATE_SYSTEM_READONLY, L""},
      {false, false, true, false, STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_CHECKED, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << ", read-only " << c.readOnly
                                    << ", on " << c.on << ", focused " << c.focused);
    toggle_->SetEnabled(c.enabled);
    toggle_->SetReadOnly(c.readOnly);
    toggle_->SetChecked(c.on);
    if (c.focused) {
      toggle_->SetFocus();
    } else {
      other_->SetFocus();
    }
    ASSERT_EQ(toggle_->Focused(), c.focused);
    EXPECT_EQ(object.State(), c.state);
    EXPECT_EQ(object.DefaultAction(), c.action);
  }
}

TEST_F(AccessibilityTest, WithoutACaptionTheWindowTextNamesTheSwitch) {
  fw::TControl& asControl = *other_;
  asControl.SetCaption(L"Garder au dessus");
  EXPECT_EQ(Accessible::OfWindow(other_->Handle()).Name(), L"Garder au dessus");
  other_->SetCaption(L"Loguer");
  EXPECT_EQ(Accessible::OfWindow(other_->Handle()).Name(), L"Loguer");
}

TEST_F(AccessibilityTest, DefaultActionTogglesFromTheMessageLoopAndEveryChangeIsAnnounced) {
  WinEvents events;
  ASSERT_TRUE(events.Hooked());
  const Accessible object = Accessible::OfWindow(toggle_->Handle());
  ASSERT_TRUE(object);
  HWND window = toggle_->Handle();

  EXPECT_EQ(object.DoDefaultAction(), S_OK);
  EXPECT_FALSE(toggle_->IsOn()) << "the client does not wait for the action";
  PumpMessages(1000, [&] { return toggle_->IsOn(); });
  EXPECT_TRUE(toggle_->IsOn());
  EXPECT_EQ(clicks_, 1);
  EXPECT_EQ(events.Of(EVENT_OBJECT_STATECHANGE, window),
            (std::vector<WinEvents::Event>{
                {EVENT_OBJECT_STATECHANGE, window, OBJID_CLIENT, CHILDID_SELF}}));
  EXPECT_EQ(object.State() & STATE_SYSTEM_CHECKED, STATE_SYSTEM_CHECKED);

  // A change by code is announced as well; setting the same state is no change.
  toggle_->SetChecked(false);
  toggle_->SetChecked(false);
  EXPECT_EQ(events.Of(EVENT_OBJECT_STATECHANGE, window, 3).size(), 2u);

  // Read-only, the switch has no action; the state says so.
  events.Clear();
  toggle_->SetReadOnly(true);
  EXPECT_EQ(events.Of(EVENT_OBJECT_STATECHANGE, window).size(), 1u);
  EXPECT_EQ(object.DoDefaultAction(), DISP_E_MEMBERNOTFOUND);
  PumpMessages(200);
  EXPECT_FALSE(toggle_->IsOn());
  EXPECT_EQ(clicks_, 2);
}

TEST_F(AccessibilityTest, ObjectOutlivesItsSwitchAndThenAnswersNotConnected) {
  Accessible object = Accessible::OfWindow(toggle_->Handle());
  ASSERT_TRUE(object);
  // An action asked for just before the switch goes must find nothing to act on.
  ASSERT_EQ(object.DoDefaultAction(), S_OK);
  form_.reset();
  PumpMessages(100);

  BSTR name = nullptr;
  EXPECT_EQ(object->get_accName(Accessible::Id(CHILDID_SELF), &name), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(name, nullptr);
  VARIANT state{};
  EXPECT_EQ(object->get_accState(Accessible::Id(CHILDID_SELF), &state), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(state.vt, VT_EMPTY);
  EXPECT_EQ(object.DoDefaultAction(), CO_E_OBJNOTCONNECTED);
  long count = -1;
  EXPECT_EQ(object->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  HWND window = reinterpret_cast<HWND>(1);
  EXPECT_TRUE(FAILED(WindowFromAccessibleObject(object.operator->(), &window)));
  EXPECT_EQ(clicks_, 0);
  // The client's last reference frees the object: nothing crashes here.
}

// ---------------------------------------------------------------------------
// The main window

class AccessibilityProgramTest : public testing::Test {
 protected:
  void SetUp() override { SetCursorPos(100, 100); }
  std::vector<std::wstring> opened_;
  ScopedOverride<decltype(app::ShellOpen)> shellOpen_{
      app::ShellOpen, [this](const wchar_t* address) { opened_.push_back(address); }};
};

TEST_F(AccessibilityProgramTest, SwitchesMemosAndLogAreNamedAsTheWindowShowsThem) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  const std::pair<TOstrel_ToggleSwitch*, const wchar_t*> switches[] = {
      {form.ToggleSwitchMakeSoundOnScreenChange, L"Jouer un son au changement d'\u00E9cran"},
      {form.ToggleSwitchKeepApplicationOnTop, L"Garder l'application au dessus"},
      {form.ToggleSwitchLogMouseAction, L"\"Loguer\" les actions de la souris"},
  };
  for (const auto& [toggle, name] : switches) {
    const Accessible object = Accessible::OfWindow(toggle->Handle());
    ASSERT_TRUE(object);
    EXPECT_EQ(object.Name(), name);
    EXPECT_EQ(object.Role(), ROLE_SYSTEM_CHECKBUTTON);
    EXPECT_EQ((object.State() & STATE_SYSTEM_CHECKED) != 0, toggle->IsOn()) << fw::Narrow(name);
  }

  // The memos and the list take the title of their panel; the rest is the
  // system's object for their class (the text of a memo is its value).
  form.MemoDetectedScreen->SetText(L"Ecran 1");
  const std::pair<fw::TWinControl*, const wchar_t*> named[] = {
      {form.MemoDetectedScreen, L"Ecrans d\u00E9tect\u00E9s"},
      {form.Memo2, L"Informations \u00E9crans"},
      {form.ListBoxLogAction, L"Log action"},
  };
  for (const auto& [control, name] : named) {
    const Accessible object = Accessible::OfWindow(control->Handle());
    ASSERT_TRUE(object);
    EXPECT_EQ(object.Name(), name);
  }
  const Accessible memo = Accessible::OfWindow(form.MemoDetectedScreen->Handle());
  EXPECT_EQ(memo.Role(), ROLE_SYSTEM_TEXT);
  EXPECT_EQ(memo.Value(), L"Ecran 1");
}

TEST_F(AccessibilityProgramTest, TitledPanelsAreNamedGroupsOfTheirControls) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  const Accessible log = Accessible::OfWindow(form.TitledPanelLogAction->Handle());
  ASSERT_TRUE(log);
  EXPECT_EQ(log.Role(), ROLE_SYSTEM_GROUPING);
  EXPECT_EQ(log.Name(), L"Log action");
  ASSERT_EQ(log.ChildCount(), 1) << "the title strip is the group's name, not a child";
  EXPECT_EQ(log.ChildWindow(1), form.ListBoxLogAction->Handle());

  // The options: the note beside the logging switch, then the switches in tab order.
  const Accessible options = Accessible::OfWindow(form.TitledPanelParameters->Handle());
  ASSERT_TRUE(options);
  EXPECT_EQ(options.Name(), L"Param\u00E8trage");
  ASSERT_EQ(options.ChildCount(), 4);
  EXPECT_EQ(options.Role(1), ROLE_SYSTEM_STATICTEXT);
  EXPECT_EQ(options.Name(1), form.Label1->Caption());
  EXPECT_EQ(options.ChildWindow(1), nullptr);
  EXPECT_EQ(options.ChildWindow(2), form.ToggleSwitchMakeSoundOnScreenChange->Handle());
  EXPECT_EQ(options.ChildWindow(3), form.ToggleSwitchKeepApplicationOnTop->Handle());
  EXPECT_EQ(options.ChildWindow(4), form.ToggleSwitchLogMouseAction->Handle());
}

TEST_F(AccessibilityProgramTest, PositionIsStaticTextThatAnnouncesEachChange) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  WinEvents events;
  HWND panel = form.Panel2->Handle();
  const Accessible object = Accessible::OfWindow(panel);
  ASSERT_TRUE(object);
  ASSERT_EQ(object.ChildCount(), 2);
  EXPECT_EQ(object.Role(1), ROLE_SYSTEM_STATICTEXT);

  form.LabelCurrentMousePosition->SetCaption(L"X : 12 - Y : 34");
  EXPECT_EQ(object.Name(1), L"X : 12 - Y : 34");
  EXPECT_EQ(events.Of(EVENT_OBJECT_NAMECHANGE, panel),
            (std::vector<WinEvents::Event>{{EVENT_OBJECT_NAMECHANGE, panel, OBJID_CLIENT, 1}}));
}

TEST_F(AccessibilityProgramTest, LinkIsALinkThatTheDefaultActionOpensAndThatTakesNoFocus) {
  ProgramFixture program;
  app::TFrmMain& form = program.Form();
  form.Show();
  SetForegroundWindow(form.Handle());
  PumpMessages(3000, [&] { return GetForegroundWindow() == form.Handle(); });
  HWND panel = form.Panel2->Handle();
  const Accessible object = Accessible::OfWindow(panel);
  ASSERT_TRUE(object);
  constexpr long kLink = 2;
  EXPECT_EQ(object.Role(kLink), ROLE_SYSTEM_LINK);
  EXPECT_EQ(object.Name(kLink), form.Label2->Caption());
  EXPECT_EQ(object.State(kLink), STATE_SYSTEM_LINKED) << "the link takes no focus";
  EXPECT_EQ(object.State(1), 0) << "the position label takes no focus";

  // Neither the panel nor the link is a place for the keyboard: no tab stop, and a
  // client asking to focus the link is refused and moves nothing.
  EXPECT_EQ(GetWindowLongPtrW(panel, GWL_STYLE) & WS_TABSTOP, 0);
  EXPECT_EQ(object.State() & STATE_SYSTEM_FOCUSABLE, 0);
  form.Memo2->SetFocus();
  ASSERT_EQ(GetFocus(), form.Memo2->Handle());
  EXPECT_EQ(object->accSelect(SELFLAG_TAKEFOCUS, Accessible::Id(kLink)), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(GetFocus(), form.Memo2->Handle());

  // The default action opens the address, from the message loop, once per request.
  EXPECT_EQ(object.DoDefaultAction(kLink), S_OK);
  PumpMessages(1000, [&] { return !opened_.empty(); });
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(object.DoDefaultAction(kLink), S_OK);
  PumpMessages(1000, [&] { return opened_.size() == 2; });
  EXPECT_EQ(opened_.size(), 2u);
  for (const std::wstring& address : opened_) EXPECT_EQ(address, app::TFrmMain::kMakerAddress);
  EXPECT_EQ(object.DoDefaultAction(1), DISP_E_MEMBERNOTFOUND) << "the position label has no action";
}

}  // namespace
}  // namespace dorvane::test
