// The framework with real windows: definitions, ownership, docking, handles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/UFrmMain.h"
#include "components/Ostrel.Components.TitledPanel.h"
#include "core/definition_text.h"
#include "framework/forms.h"
#include "framework/loader.h"
#include "framework/properties.h"
#include "framework/stdctrls.h"
#include "picture.h"
#include "real_input.h"
#include "support.h"

namespace dorvane::test {
namespace {

using components::TOstrel_TitledPanel;



// Exercises the form framework on real windows: a test builds a form from definition text or by
// hand, acts on it, then reads the outcome from component getters, Win32 queries or rendered
// pixels. The fixture registers the component classes and initializes one application object
// before each test, and the forms and data modules built here are constructed with that object.
// Layout checks convert window rectangles to parent coordinates. Painting checks compare what a
// window shows, or paints into a bitmap, with expected colours or with a fresh rendering. Lifetime
// checks compare live handle counts before and after a form is destroyed or a window is remade.
class FrameworkTest : public testing::Test {
 protected:
  // Registration has to come before any Load, because a definition names its classes as text and a
  // name that is not found ends the load with "Class ... not found".
  void SetUp() override {
    app::RegisterProgramClasses();
    application_.Initialize();
  }
  // The form is held by a local of the test, so it is destroyed before application_, the fixture
  // member it was constructed with.
  FormPtr NewForm() { return FormPtr(new TTestForm(&application_)); }
  fw::TApplication application_;
};

// Where the child window really is, in its parent's client coordinates.
core::Rect ChildRect(fw::TWinControl& child) {
  // The window rectangle comes back in screen coordinates and includes any border. With a parent
  // client area starting at (100, 200), a child at screen position (110, 220) gives left 10 and
  // top 20.
  RECT r{};
  GetWindowRect(child.Handle(), &r);
  // A null source window means screen coordinates, and the count of 2 treats the RECT as two
  // points, its top-left and bottom-right corners.
  MapWindowPoints(nullptr, GetParent(child.Handle()), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right, r.bottom};
}

// NamedOnly states no Title and ends with its name as title, while WithTitle keeps the Title it
// states. Both come out right when the name is set first and the stated properties are applied
// over it.
TEST_F(FrameworkTest, DefinitionNamesEachComponentBeforeItsProperties) {
  FormPtr form = NewForm();
  form->Load(R"(object Form1: TTestForm
  ClientWidth = 300
  ClientHeight = 200
  object NamedOnly: TOstrel_TitledPanel
    Align = alTop
  end
  object WithTitle: TOstrel_TitledPanel
    Title = 'Log action'
  end
  object Plain: TPanel
    Caption = 'Own caption'
  end
end)");
  auto& namedOnly = fw::FindRequired<TOstrel_TitledPanel>(*form, L"NamedOnly");
  auto& withTitle = fw::FindRequired<TOstrel_TitledPanel>(*form, L"WithTitle");
  EXPECT_EQ(namedOnly.Title(), L"NamedOnly");
  EXPECT_EQ(withTitle.Title(), L"Log action");
  EXPECT_EQ(fw::FindRequired<fw::TPanel>(*form, L"Plain").Caption(), L"Own caption");

  // After loading, a rename carries a title that still equals the name, and
  // leaves a title of its own alone.
  namedOnly.SetName(L"Renamed");
  withTitle.SetName(L"Other");
  EXPECT_EQ(namedOnly.Title(), L"Renamed");
  EXPECT_EQ(withTitle.Title(), L"Log action");
}

// Each faulty definition must throw, and the whole message must match, so rewording an error or
// changing a range limit in the framework means changing this table too.
TEST_F(FrameworkTest, DefinitionErrorsNameTheComponentAndProperty) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The fifth case shows that component names are compared without regard to case, since p
  // collides with P. In the range messages a position may be negative, a width or height starts at
  // 0, and a list box's ItemHeight starts at 1.
  const Case cases[] = {
      {"object F: TTestForm\n object P: TPanel\n  Bogus = 1\n end\nend", "Error reading P.Bogus: property does not exist in TPanel"},
      {"object F: TTestForm\n object P: TPanel\n  Align = alSideways\n end\nend", "Error reading P.Align: unknown value alSideways"},
      {"object F: TTestForm\n object P: TPanel\n  Width = 'wide'\n end\nend", "Error reading P.Width: expected an integer"},
      {"object F: TTestForm\n object P: TNoSuchClass\n end\nend", "Class TNoSuchClass not found"},
      {"object F: TTestForm\n object P: TPanel\n end\n object p: TPanel\n end\nend", "A component named p already exists"},
      {"object F: TOtherForm\nend", "Definition of TOtherForm given to TTestForm"},
      {"object F: TTestForm\n object I: TImageList\n  Resources.Strings = (\n   'DIGIT1'\n   'DIGIT10')\n end\nend",
       "Icon resource DIGIT10 not found"},
      // Numbers beyond what a window can take, which would overflow the layout's sums.
      {"object F: TTestForm\n object P: TPanel\n  Left = 2000000000\n  Width = 2000000000\n end\nend",
       "Error reading P.Left: 2000000000 is out of range (-32768 to 32767)"},
      {"object F: TTestForm\n object P: TPanel\n  Top = -32769\n end\nend",
       "Error reading P.Top: -32769 is out of range (-32768 to 32767)"},
      {"object F: TTestForm\n object P: TPanel\n  Width = -1\n end\nend",
       "Error reading P.Width: -1 is out of range (0 to 32767)"},
      {"object F: TTestForm\n object L: TLabel\n  Height = 32768\n end\nend",
       "Error reading L.Height: 32768 is out of range (0 to 32767)"},
      {"object F: TTestForm\n  ClientWidth = 2000000000\nend",
       "Error reading F.ClientWidth: 2000000000 is out of range (0 to 32767)"},
      {"object F: TTestForm\n object L: TLabel\n  Font.Height = -40000\n end\nend",
       "Error reading L.Font.Height: -40000 is out of range (-32768 to 32767)"},
      {"object F: TTestForm\n object B: TListBox\n  ItemHeight = 0\n end\nend",
       "Error reading B.ItemHeight: 0 is out of range (1 to 255)"},
      {"object F: TTestForm\n object P: TOstrel_TitledPanel\n  TitleHeight = 99999\n end\nend",
       "Error reading P.TitleHeight: 99999 is out of range (-32768 to 32767)"},
      // Components written where nothing can hold them.
      {"object F: TTestForm\n object L: TLabel\n  object M: TMemo\n  end\n end\nend",
       "Error reading M: L has no window to hold a control"},
      {"object F: TTestForm\n object I: TImageList\n  object L: TLabel\n  end\n end\nend",
       "Error reading L: I has no window to hold a control"},
      {"object F: TTestForm\n object P: TPanel\n  object A: TAction\n  end\n end\nend",
       "Error reading A: P cannot hold a TAction"},
      {"object F: TTestForm\n object A: TActionList\n  object M: TMenuItem\n  end\n end\nend",
       "Error reading M: A cannot hold a TMenuItem"},
  };
  for (const Case& c : cases) {
    // A new form for each case keeps components that a failed load may have left behind, many of
    // them called P, from clashing with the next definition.
    FormPtr form = NewForm();
    try {
      form->Load(c.text);
      // Reached only when Load returns without throwing. The failure is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const std::exception& e) {
      // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Calls the tree reader directly with a data module as the root. The module is built without a
// name here, so the D in the expected message also shows that the root had taken its name from the
// definition before its child P was read.
TEST_F(FrameworkTest, AControlInADataModuleIsADefinitionError) {
  std::unique_ptr<fw::TDataModule, fw::ComponentDeleter> module(new fw::TDataModule(&application_));
  FormPtr binder = NewForm();
  try {
    fw::ReadComponentTree(*module, core::ParseDefinition("object D: TDataModule\n object P: TPanel\n end\nend"),
                          *binder);
    ADD_FAILURE() << "a panel in a data module loaded";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Error reading P: D has no window to hold a control");
  }
}

TEST_F(FrameworkTest, NumbersAtTheEndsOfTheirRangesLoad) {
  FormPtr form = NewForm();
  form->Load(R"(object Form1: TTestForm
  object Far: TPanel
    Left = -32768
    Top = 32767
    Width = 32767
    Height = 0
  end
  object Tall: TListBox
    ItemHeight = 255
  end
end)");
  const auto& farthest = fw::FindRequired<fw::TPanel>(*form, L"Far");
  // The right edge is -32768 + 32767 = -1 and the bottom edge is 32767 + 0 = 32767, so extreme but
  // accepted values come through without being clamped or wrapped.
  EXPECT_EQ(farthest.BoundsRect(), (core::Rect{-32768, 32767, -1, 32767}));
  EXPECT_EQ(fw::FindRequired<fw::TListBox>(*form, L"Tall").ItemHeight(), 255);
}

// The fill panel comes first in the definition yet must get only what the docked controls leave
// over, so alClient has to be laid out after the other alignments, whatever the order of creation.
TEST_F(FrameworkTest, DockingKeepsFixedSizesAsTheFormGrows) {
  FormPtr form = NewForm();
  form->Load(R"(object Form1: TTestForm
  ClientWidth = 617
  ClientHeight = 555
  object Fill: TPanel
    Left = 0
    Top = 0
    Width = 366
    Height = 480
    Align = alClient
  end
  object Separator: TBevel
    Left = 366
    Width = 2
    Height = 480
    Align = alRight
  end
  object Right: TPanel
    Left = 368
    Width = 249
    Height = 480
    Align = alRight
  end
  object Bottom: TPanel
    Top = 480
    Width = 617
    Height = 75
    Align = alBottom
  end
end)");
  auto& fill = fw::FindRequired<fw::TPanel>(*form, L"Fill");
  auto& right = fw::FindRequired<fw::TPanel>(*form, L"Right");
  auto& bottom = fw::FindRequired<fw::TPanel>(*form, L"Bottom");
  auto& separator = fw::FindRequired<fw::TBevel>(*form, L"Separator");
  // The rectangles below are unscaled pixel values that hold only at 96 pixels per inch, so at
  // another density the test stops here instead of reporting a row of misleading mismatches.
  ASSERT_EQ(form->PixelsPerInch(), 96);

  // The bottom panel takes 75 of 555 across the full width, leaving 480. The right panel then
  // takes 249 of 617 and starts at 368, the separator takes 2 and starts at 366, and the fill
  // panel gets 0 to 366.
  EXPECT_EQ(ChildRect(fill), (core::Rect{0, 0, 366, 480}));
  EXPECT_EQ(separator.BoundsRect(), (core::Rect{366, 0, 368, 480}));
  EXPECT_EQ(ChildRect(right), (core::Rect{368, 0, 617, 480}));
  EXPECT_EQ(ChildRect(bottom), (core::Rect{0, 480, 617, 555}));

  // Growing by 100 by 45 changes only the fill area's size: the bottom panel starts at 600 - 75 =
  // 525, the right one at 717 - 249 = 468, and the fill ends at 468 - 2 = 466.
  form->SetClientSize(717, 600);
  EXPECT_EQ(ChildRect(fill), (core::Rect{0, 0, 466, 525}));
  EXPECT_EQ(ChildRect(right), (core::Rect{468, 0, 717, 525}));
  EXPECT_EQ(ChildRect(bottom), (core::Rect{0, 525, 717, 600}));

  // A hidden docked control gives its room to the fill area.
  right.SetVisible(false);
  // With the right panel gone, only the separator's 2 pixels are taken from the width: 717 - 2 =
  // 715.
  EXPECT_EQ(ChildRect(fill), (core::Rect{0, 0, 715, 525}));
}

TEST_F(FrameworkTest, OwnerDestroysWhatItOwnsLastCreatedFirstAndFreesEveryHandle) {
  // Both counts are taken before the form exists and compared after the inner scope has destroyed
  // it, so a handle of either kind that outlives the form shows up as a difference.
  const long windowsBefore = fw::HandleCounts::Live(fw::HandleKind::Window);
  const long gdiBefore = fw::HandleCounts::Live(fw::HandleKind::GdiObject);
  std::vector<std::wstring> destroyed;
  {
    FormPtr form = NewForm();
    form->Load(R"(object Form1: TTestForm
  ClientWidth = 200
  ClientHeight = 100
  object A: TPanel
    object B: TMemo
    end
    object L: TLabel
      Caption = 'x'
    end
  end
  object C: TListBox
  end
end)");
    for (fw::TComponent* c : form->Components()) {
      if (auto* panel = dynamic_cast<fw::TPanel*>(c)) panel->OnResize = nullptr;
    }
    // The handler runs while the inner scope is closing, and it writes to a vector captured by
    // reference. That vector therefore has to be declared outside the scope.
    form->OnDestroy = [&](fw::TComponent*) {
      // Everything the form owns still exists when its destruction event runs.
      for (fw::TComponent* c : form->Components()) destroyed.push_back(L"alive " + c->Name());
    };
    form->Show();
    PumpMessages(50);
    EXPECT_GT(fw::HandleCounts::Live(fw::HandleKind::Window), windowsBefore);
  }
  // B and L sit inside A in the definition, yet the form's own list holds them too: ownership is
  // flat and follows the order of the definition, whatever the parent.
  const std::vector<std::wstring> expected = {L"alive A", L"alive B", L"alive L", L"alive C"};
  EXPECT_EQ(destroyed, expected);
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::Window), windowsBefore);
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::GdiObject), gdiBefore);
}

TEST_F(FrameworkTest, DefinitionsSetWhatTheyStateAndLeaveTheRestAsConstructed) {
  // The switch's constructor turns AutoSize off, and nothing here turns it back on.
  FormPtr form = NewForm();
  form->Load("object Form1: TTestForm\n  object Switch1: TOstrel_ToggleSwitch\n  end\nend");
  EXPECT_FALSE(fw::FindRequired<components::TOstrel_ToggleSwitch>(*form, L"Switch1").AutoSize());

  // Turns from a definition written for the test to the program's own form, to check that values
  // such as State, ThumbOnColor and Title arrive there while the unstated AutoSize stays off.
  ProgramFixture program;
  const auto& sound =
      fw::FindRequired<components::TOstrel_ToggleSwitch>(program.Form(), L"ToggleSwitchMakeSoundOnScreenChange");
  EXPECT_EQ(sound.State(), fw::TToggleSwitchState::tssOn);
  EXPECT_FALSE(sound.AutoSize());
  EXPECT_EQ(sound.ThumbOnColor(), fw::clLime);
  EXPECT_EQ(fw::FindRequired<components::TOstrel_TitledPanel>(program.Form(), L"TitledPanelParameters").Title(),
            L"Param\u00E8trage");
  // Checks only that a handler is attached to the event; it is not called.
  EXPECT_TRUE(fw::FindRequired<components::TOstrel_ToggleSwitch>(program.Form(), L"ToggleSwitchKeepApplicationOnTop")
                  .OnClick);
}

// A message as a control's window procedure received it, and whether the control
// knew its window by then.
struct ReceivedMessage {
  UINT message;
  // Read afterwards only for WM_SIZE, where it packs the client width into the low word and the
  // height into the high word. For messages such as WM_CREATE it is a pointer that is valid only
  // during the call, so it must not be followed from the recording.
  LPARAM lParam;
  bool knewWindow;
};

template <class Base>
class MessageRecording : public Base {
 public:
  using Base::Base;
  std::vector<ReceivedMessage> received;

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Recorded before the base class acts, so messages sent from inside the handling of another
    // one are listed after it, and knewWindow tells the state on arrival. Recording after the base
    // call would turn the order of nested messages around.
    received.push_back({message, lParam, this->HandleAllocated()});
    return Base::WndProc(message, wParam, lParam);
  }
};

TEST_F(FrameworkTest, OwnClassControlsHearTheirWindowsCreationFromWmNcCreateOn) {
  std::unique_ptr<MessageRecording<TTestForm>, fw::ComponentDeleter> form(
      new MessageRecording<TTestForm>(&application_));
  auto* panel = new MessageRecording<fw::TPanel>(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(10, 20, 120, 60);
  // Only the form is asked for its window. The panel's window must come into being along with it,
  // which the next line verifies before its handle is used.
  form->HandleNeeded();
  ASSERT_TRUE(panel->HandleAllocated());
  RECT panelClient{};
  // The expected WM_SIZE value is taken from the real client area rather than from the 120 by 60
  // given to SetBounds, because a border would make the client area smaller.
  GetClientRect(panel->Handle(), &panelClient);

  struct Case {
    const char* name;
    // Refers to the recorder's live list, so form and panel must outlive the table.
    const std::vector<ReceivedMessage>& received;
    // What the first WM_SIZE, sent during the creation, gives. A top-level window
    // hears of its size only when it is first sized or shown.
    std::optional<LPARAM> sizeAtCreation;
  };
  const Case cases[] = {
      {"form", form->received, std::nullopt},
      {"panel", panel->received, MAKELPARAM(panelClient.right, panelClient.bottom)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.received.empty());
    // Windows can send a top-level window WM_GETMINMAXINFO before WM_NCCREATE. Such an early
    // message must not reach the control's WndProc, because the control could not know its window
    // yet.
    EXPECT_EQ(c.received.front().message, static_cast<UINT>(WM_NCCREATE)) << "the first message the control hears";
    const auto create = std::find_if(c.received.begin(), c.received.end(),
                                     [](const ReceivedMessage& r) { return r.message == WM_CREATE; });
    ASSERT_NE(create, c.received.end());
    if (c.sizeAtCreation) {
      const auto size = std::find_if(c.received.begin(), c.received.end(),
                                     [](const ReceivedMessage& r) { return r.message == WM_SIZE; });
      ASSERT_NE(size, c.received.end());
      // These are iterators into one vector, so "less than" means that WM_CREATE was received
      // before the first WM_SIZE.
      EXPECT_LT(create, size);
      EXPECT_EQ(size->lParam, *c.sizeAtCreation);
    }
    EXPECT_TRUE(std::all_of(c.received.begin(), c.received.end(), [](const ReceivedMessage& r) { return r.knewWindow; }))
        << "a message came before the control knew its window";
  }
  EXPECT_EQ(panel->BoundsRect(), core::RectFromBounds(10, 20, 120, 60));
}

// ---------------------------------------------------------------------------
// A window's user data is its maker's: a control is found only in windows whose
// procedure is ours, our own class or a system control we took over; a colour
// request naming a window of someone else is left to the system.
TEST_F(FrameworkTest, OnlyWindowsOfOursAreTakenForControls) {
  FormPtr form = NewForm();
  auto* panel = new fw::TPanel(form.get());
  panel->SetParent(form.get());
  auto* memo = new fw::TMemo(form.get());
  memo->SetParent(form.get());
  form->HandleNeeded();
  // Created straight through Win32, without a control behind it. It is declared after the form and
  // so destroyed first; destroying the form's window would take this child along and leave the
  // holder with a dead handle.
  const fw::UniqueWindow foreign(CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, form->Handle(), nullptr,
                                                 nullptr, nullptr));
  ASSERT_TRUE(foreign);
  // What another program's code could have put there: the address of a control.
  SetWindowLongPtrW(foreign.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(panel));
  EXPECT_EQ(fw::TWinControl::FromHandle(form->Handle()), form.get());
  EXPECT_EQ(fw::TWinControl::FromHandle(panel->Handle()), panel);
  EXPECT_EQ(fw::TWinControl::FromHandle(memo->Handle()), memo) << "an EDIT we subclassed";
  EXPECT_EQ(fw::TWinControl::FromHandle(foreign.get()), nullptr);
  EXPECT_EQ(fw::TWinControl::FromHandle(nullptr), nullptr);
  // This message carries the handle of the window to be coloured in lParam. The comparison sends
  // 0, which can name no control, to obtain the answer given when no control is found.
  const LRESULT brush = SendMessageW(form->Handle(), WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(foreign.get()));
  EXPECT_EQ(brush, SendMessageW(form->Handle(), WM_CTLCOLORSTATIC, 0, 0)) << "the system's answer, not the panel's brush";
}

// Colours, fonts, the mouse and selections

TEST_F(FrameworkTest, AFormDisabledBeforeItsWindowExistsGetsADisabledWindow) {
  // Trying both values shows that the window follows the setting, rather than simply being created
  // disabled or enabled each time.
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    FormPtr form = NewForm();
    form->SetEnabled(enabled);
    form->HandleNeeded();
    EXPECT_EQ(IsWindowEnabled(form->Handle()) != FALSE, enabled);
    EXPECT_FALSE(IsWindowVisible(form->Handle())) << "a form shows only through Show";
  }
}

TEST_F(FrameworkTest, AControlGivenAParentTakesItsColourPassesItOnAndFollowsIt) {
  FormPtr form = NewForm();
  form->SetColor(fw::clWindow);
  // Built before it has a parent, as a component's constructor builds its parts.
  auto* panel = new fw::TPanel(form.get());
  auto* label = new fw::TLabel(form.get());
  label->SetParent(panel);
  auto* own = new fw::TLabel(form.get());
  own->SetParent(panel);
  own->SetColor(fw::clLime);
  auto* inner = new fw::TPanel(form.get());
  inner->SetParent(panel);
  auto* innerLabel = new fw::TLabel(form.get());
  innerLabel->SetParent(inner);
  // The panel has no parent yet, so the form's colour cannot have reached its label, which still
  // has the default. Without this check, the change after SetParent would prove little.
  ASSERT_EQ(label->Color(), fw::clBtnFace);

  // This one call has to carry the colour down two levels, through panel to label and inner, and
  // through inner to innerLabel.
  panel->SetParent(form.get());
  for (const fw::TControl* c : {static_cast<fw::TControl*>(panel), static_cast<fw::TControl*>(label),
                                static_cast<fw::TControl*>(inner), static_cast<fw::TControl*>(innerLabel)}) {
    EXPECT_EQ(c->Color(), fw::clWindow) << c->ClassType().name;
  }
  EXPECT_EQ(own->Color(), fw::clLime) << "a colour of its own stays";

  // The controls took the colour without making it their own, so they go on following later
  // changes, while the label given clLime stays cut off from its parent.
  form->SetColor(fw::clBlue);
  EXPECT_EQ(label->Color(), fw::clBlue);
  EXPECT_EQ(innerLabel->Color(), fw::clBlue);
  EXPECT_EQ(own->Color(), fw::clLime);
}

TEST_F(FrameworkTest, TheTitledPanelsCloseGlyphSitsOnThePanelsColourNotButtonFace) {
  FormPtr form = NewForm();
  form->Load(R"(object Form1: TTestForm
  Color = clWindow
  object Panel1: TOstrel_TitledPanel
    Width = 200
    ShowCloseButton = True
  end
end)");
  auto& panel = fw::FindRequired<TOstrel_TitledPanel>(*form, L"Panel1");
  const fw::TLabel& close = *panel.LabelCloseButton();
  EXPECT_EQ(close.Color(), fw::clWindow);
  const Picture picture(panel);
  const core::Rect& r = close.BoundsRect();
  const Box box{r.left, r.top, r.right, r.bottom};
  // An empty box would hold no pixels at all, and the count of zero expected below would then pass
  // without testing anything.
  ASSERT_FALSE(box.Empty());
  // Builds a predicate that matches one system colour, looked up when each pixel is compared. The
  // two checks below rely on button face and window being different colours on the machine.
  const auto is = [](int systemColor) { return [systemColor](COLORREF c) { return c == GetSysColor(systemColor); }; };
  EXPECT_EQ(picture.Count(is(COLOR_BTNFACE), box), 0) << "close glyph box " << box;
  EXPECT_GT(picture.Count(is(COLOR_WINDOW), box), 0);
}

// A memo that notes, at each WM_SETFONT, whether the font its window held until
// then is still a font.
class FontWatchingMemo : public fw::TMemo {
 public:
  using fw::TMemo::TMemo;
  std::vector<bool> heldFontAlive;

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SETFONT) {
      // Asks the EDIT itself, past this override, while the new font has not yet been passed on,
      // so the answer is the font still in use. A null answer means the system font, which leaves
      // nothing to check.
      if (auto held = reinterpret_cast<HGDIOBJ>(DefaultHandler(WM_GETFONT, 0, 0))) {
        // GetObjectType returns 0 for a handle that is no longer valid, so a font deleted too
        // early is noted as false.
        heldFontAlive.push_back(GetObjectType(held) == OBJ_FONT);
      }
    }
    return fw::TMemo::WndProc(message, wParam, lParam);
  }
};

TEST_F(FrameworkTest, AWindowGetsItsNewFontBeforeTheOldOneIsDeleted) {
  FormPtr form = NewForm();
  auto* own = new FontWatchingMemo(form.get());
  own->SetParent(form.get());
  auto* following = new FontWatchingMemo(form.get());
  following->SetParent(form.get());
  form->HandleNeeded();
  ASSERT_TRUE(own->HandleAllocated());
  // Fonts may already have been set while the windows were being created; clearing both lists
  // leaves just the changes made below.
  own->heldFontAlive.clear();
  following->heldFontAlive.clear();

  own->Font().SetHeight(-20);                // the control's own font
  form->Font().SetName(L"Tahoma");           // a font taken from the parent
  form->ScaleForDpi(144, 96);                // a new density
  // Two entries each, from different changes: own hears its height change and the new density but
  // not the form's rename, since it has its own font by then, while following hears the rename and
  // the new density.
  EXPECT_EQ(own->heldFontAlive, (std::vector<bool>{true, true}));
  EXPECT_EQ(following->heldFontAlive, (std::vector<bool>{true, true}));
}

TEST_F(FrameworkTest, APressWhoseCaptureWasLostIsNoClickOnRelease) {
  FormPtr form = NewForm();
  form->Load(R"(object Form1: TTestForm
  ClientWidth = 200
  ClientHeight = 100
  object Panel1: TPanel
    Align = alClient
    object Link: TLabel
      Left = 10
      Top = 10
      Caption = 'www.example'
      OnClick = LinkClick
    end
  end
end)");
  form->Show();
  auto& panel = fw::FindRequired<fw::TPanel>(*form, L"Panel1");
  const core::Rect& r = fw::FindRequired<fw::TLabel>(*form, L"Link").BoundsRect();
  // The label's bounds are in its parent's client coordinates, the same ones a mouse message to
  // the panel's window uses, so the middle of the label can be sent without conversion.
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  HWND window = panel.Handle();

  // Capture lost to nobody, then to another window (a menu, a dialog).
  for (HWND taker : {static_cast<HWND>(nullptr), form->Handle()}) {
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ASSERT_EQ(GetCapture(), window);
    if (taker == nullptr) {
      ReleaseCapture();
    } else {
      SetCapture(taker);
    }
    // Sent directly to the panel, which no longer holds the capture, so the release arrives over
    // the label just as a real click's would. Only the lost capture tells the two apart.
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    // In the second round the form still holds the capture; letting go here keeps it out of the
    // press that follows the loop.
    ReleaseCapture();
    EXPECT_TRUE(form->calls.empty()) << "released after the capture went to " << taker;
  }

  // A press and release with the capture kept is still a click.
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(window, WM_LBUTTONUP, 0, at);
  // The whole list is compared, so this also proves that the handler ran exactly once and that
  // neither interrupted press was counted late.
  EXPECT_EQ(form->calls, (std::vector<std::string>{"LinkClick(Link)"}));
  EXPECT_EQ(GetCapture(), nullptr);
}

// What the window shows of its client area now, read from its own DC; as 0xRRGGBB.
std::vector<std::uint32_t> ShownPixels(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  const fw::WindowDc dc(window);
  return input::DcPixels(dc.get(), r);
}

// How many pixels of the window differ from what its paint message paints.
int PixelsUnlikeItsPaint(fw::TWinControl& control) {
  const std::vector<std::uint32_t> shown = ShownPixels(control.Handle());
  const Picture painted(control);
  int differing = 0;
  for (int y = 0; y < control.Height(); ++y) {
    for (int x = 0; x < control.Width(); ++x) {
      const COLORREF c = painted.At(x, y);
      // A COLORREF keeps red in its lowest byte, so the channels are reordered to match the screen
      // pixels: RGB(255, 128, 0) is 0x0080FF as a COLORREF and becomes 0xFF8000.
      const std::uint32_t rgb = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
      // The shown pixels are stored row by row over the client area, so this index needs a control
      // whose client width equals its Width, that is, one without a border. At width 300, the
      // pixel (10, 2) is entry 610.
      differing += shown[static_cast<std::size_t>(y * control.Width() + x)] != rgb ? 1 : 0;
    }
  }
  return differing;
}

// A panel with a label that shows the pointer's position, as the main window has.
constexpr char kPositionPanel[] = R"(object Form1: TTestForm
  ClientWidth = 300
  ClientHeight = 60
  object Panel1: TPanel
    Align = alClient
    object Position: TLabel
      Left = 10
      Top = 10
      Caption = 'X: 0  Y: 0'
    end
  end
end)";

TEST_F(FrameworkTest, ALabelsNewTextIsPaintedAtOnceAsItsPaintMessageWouldPaintIt) {
  FormPtr form = NewForm();
  form->Load(kPositionPanel);
  form->Show();
  auto& panel = fw::FindRequired<fw::TPanel>(*form, L"Panel1");
  auto& label = fw::FindRequired<fw::TLabel>(*form, L"Position");
  HWND window = panel.Handle();
  // Pumps messages with the pixel comparison as its condition; the assertion after it tells a
  // finished first paint from a wait that ended without one.
  PumpFormMessages(form->Handle(), 5000, [&] { return PixelsUnlikeItsPaint(panel) == 0; });
  ASSERT_EQ(PixelsUnlikeItsPaint(panel), 0) << "the first paint";

  // Wider, narrower (the old text's end must go), as wide: no message is handled
  // in between.
  for (const wchar_t* text : {L"X: -1280  Y: 1079", L"X: 5  Y: 7", L"X: 6  Y: 7"}) {
    label.SetCaption(text);
    // With a null rectangle and no erasing, this only asks whether an update region exists and
    // does not clear it. Since no messages are pumped in the loop, the new text must have been
    // drawn inside SetCaption.
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE)) << "a paint left pending for " << fw::Narrow(text);
    EXPECT_EQ(PixelsUnlikeItsPaint(panel), 0) << fw::Narrow(text);
  }
}

// Nothing is marked for a paint while a window does not show; what changed meanwhile
// must still be what it shows once it does.
TEST_F(FrameworkTest, WhatChangesWhileAWindowDoesNotShowIsWhatItShowsOnceItDoes) {
  enum class Hidden { FormBeforeItsFirstShow, FormShownThenHidden, PanelHidden };
  for (const Hidden hidden : {Hidden::FormBeforeItsFirstShow, Hidden::FormShownThenHidden, Hidden::PanelHidden}) {
    SCOPED_TRACE(static_cast<int>(hidden));
    FormPtr form = NewForm();
    form->Load(kPositionPanel);
    auto& panel = fw::FindRequired<fw::TPanel>(*form, L"Panel1");
    auto& label = fw::FindRequired<fw::TLabel>(*form, L"Position");
    // The form that has not been shown skips this block, so its changes are made before any first
    // paint. The other two start from a correct picture that the changes then make stale.
    if (hidden != Hidden::FormBeforeItsFirstShow) {
      form->Show();
      PumpFormMessages(form->Handle(), 5000, [&] { return PixelsUnlikeItsPaint(panel) == 0; });
      ASSERT_EQ(PixelsUnlikeItsPaint(panel), 0) << "the first paint";
      if (hidden == Hidden::FormShownThenHidden) form->Hide();
      if (hidden == Hidden::PanelHidden) panel.SetVisible(false);
    }
    // IsWindowVisible also looks at the ancestors, so it is false for the panel whether the panel
    // itself or its form is hidden.
    ASSERT_FALSE(IsWindowVisible(panel.Handle()));
    {
      // Within the scope the position's label uses, and outside it.
      const fw::TWinControl::ImmediatePaint immediate(&panel);
      label.SetCaption(L"X: -1280  Y: 1079");
    }
    panel.SetColor(fw::clWindow);
    // Differs from the previous caption by one digit, so a picture left over from the immediate
    // paint above would still be caught.
    label.SetCaption(L"X: -1279  Y: 1079");

    if (hidden == Hidden::PanelHidden) panel.SetVisible(true);
    form->Show();
    PumpFormMessages(form->Handle(), 5000, [&] { return PixelsUnlikeItsPaint(panel) == 0; });
    EXPECT_EQ(PixelsUnlikeItsPaint(panel), 0) << "the window shows what it paints now";
  }
}

// The pixels of `color` in the window's client area as the window paints it.
int PrintedPixels(HWND window, COLORREF color) {
  RECT r{};
  GetClientRect(window, &r);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // Made compatible with the screen's DC, because a new memory DC holds a one-pixel monochrome
  // bitmap and a bitmap made to match it would have no colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  // SendMessageW returns only once the window has painted, so the pixels can be read at once. The
  // background is requested as well, since the new bitmap has no defined content of its own.
  SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
  const std::vector<std::uint32_t> pixels = input::DcPixels(memory, r);
  // A bitmap cannot be deleted properly while it is selected into a DC, so the previous one goes
  // back first; the pixels have already been copied out.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  const std::uint32_t wanted = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  return static_cast<int>(std::count(pixels.begin(), pixels.end(), wanted));
}

TEST_F(FrameworkTest, AMemoHidesItsSelectionWithoutTheFocusUnlessHideSelectionIsFalse) {
  FormPtr form = NewForm();
  form->Load(R"(object Form1: TTestForm
  ClientWidth = 300
  ClientHeight = 200
  object Hiding: TMemo
    Width = 200
    Height = 50
    Lines.Strings = (
      'selected text')
  end
  object Showing: TMemo
    Top = 60
    Width = 200
    Height = 50
    HideSelection = False
    Lines.Strings = (
      'selected text')
  end
  object Other: TListBox
    Top = 120
  end
end)");
  form->Show();
  auto& hiding = fw::FindRequired<fw::TMemo>(*form, L"Hiding");
  auto& showing = fw::FindRequired<fw::TMemo>(*form, L"Showing");
  auto& other = fw::FindRequired<fw::TListBox>(*form, L"Other");
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_TRUE(hiding.HideSelection());
  EXPECT_FALSE(showing.HideSelection());

  for (fw::TMemo* memo : {&hiding, &showing}) {
    // Selects the whole text in both memos and proves that the highlight can be seen with the
    // focus. Otherwise, finding no highlight later could just mean that nothing was selected.
    SendMessageW(memo->Handle(), EM_SETSEL, 0, -1);
    memo->SetFocus();
    EXPECT_GT(PrintedPixels(memo->Handle(), highlight), 0) << fw::Narrow(memo->Name()) << " with the focus";
  }
  other.SetFocus();
  EXPECT_EQ(PrintedPixels(hiding.Handle(), highlight), 0) << "the selection hides with the focus gone";
  EXPECT_GT(PrintedPixels(showing.Handle(), highlight), 0) << "HideSelection false keeps it shown";

  // Changed on a memo whose window exists, which the system's EDIT takes only at
  // its creation: the window is made again with its text, selection, place and focus.
  const long windows = fw::HandleCounts::Live(fw::HandleKind::Window);
  hiding.SetFocus();
  // A partial range, "lected", so that neither a lost selection nor a select-all could pass for
  // the restored one.
  SendMessageW(hiding.Handle(), EM_SETSEL, 2, 8);
  hiding.SetHideSelection(false);
  // The old window must be gone as well as the new one made, which leaves the count as it was. The
  // handle itself may differ, so the checks below ask for it again each time.
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::Window), windows);
  EXPECT_EQ(hiding.Text(), L"selected text");
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(hiding.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 8u);
  EXPECT_EQ(GetFocus(), hiding.Handle());
  EXPECT_EQ(GetParent(hiding.Handle()), form->Handle());
  EXPECT_EQ(ChildRect(hiding), (core::Rect{0, 0, 200, 50}));
  EXPECT_EQ(GetWindow(form->Handle(), GW_CHILD), hiding.Handle()) << "first in tab order, as before";
  other.SetFocus();
  EXPECT_GT(PrintedPixels(hiding.Handle(), highlight), 0);
}

}  // namespace
}  // namespace dorvane::test
