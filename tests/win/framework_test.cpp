// The framework with real windows: definitions, ownership, docking, handles.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/UFrmMain.h"
#include "components/Ostrel.Components.TitledPanel.h"
#include "core/definition_text.h"
#include "framework/loader.h"
#include "framework/stdctrls.h"
#include "support.h"

namespace dorvane::test {
namespace {

using components::TOstrel_TitledPanel;



class FrameworkTest : public testing::Test {
 protected:
  void SetUp() override {
    app::RegisterProgramClasses();
    application_.Initialize();
  }
  FormPtr NewForm() { return FormPtr(new TTestForm(&application_)); }
  fw::TApplication application_;
};

// Where the child window really is, in its parent's client coordinates.
core::Rect ChildRect(fw::TWinControl& child) {
  RECT r{};
  GetWindowRect(child.Handle(), &r);
  MapWindowPoints(nullptr, GetParent(child.Handle()), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right, r.bottom};
}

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

TEST_F(FrameworkTest, DefinitionErrorsNameTheComponentAndProperty) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"object F: TTestForm\n object P: TPanel\n  Bogus = 1\n end\nend", "Error reading P.Bogus: property does not exist in TPanel"},
      {"object F: TTestForm\n object P: TPanel\n  Align = alSideways\n end\nend", "Error reading P.Align: unknown value alSideways"},
      {"object F: TTestForm\n object P: TPanel\n  Width = 'wide'\n end\nend", "Error reading P.Width: expected an integer"},
      {"object F: TTestForm\n object P: TNoSuchClass\n end\nend", "Class TNoSuchClass not found"},
      {"object F: TTestForm\n object P: TPanel\n end\n object p: TPanel\n end\nend", "A component named p already exists"},
      {"object F: TOtherForm\nend", "Definition of TOtherForm given to TTestForm"},
      {"object F: TTestForm\n object I: TImageList\n  Resources.Strings = (\n   'DIGIT1'\n   'DIGIT10')\n end\nend",
       "Icon resource DIGIT10 not found"},
  };
  for (const Case& c : cases) {
    FormPtr form = NewForm();
    try {
      form->Load(c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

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
  ASSERT_EQ(form->PixelsPerInch(), 96);

  EXPECT_EQ(ChildRect(fill), (core::Rect{0, 0, 366, 480}));
  EXPECT_EQ(separator.BoundsRect(), (core::Rect{366, 0, 368, 480}));
  EXPECT_EQ(ChildRect(right), (core::Rect{368, 0, 617, 480}));
  EXPECT_EQ(ChildRect(bottom), (core::Rect{0, 480, 617, 555}));

  form->SetClientSize(717, 600);
  EXPECT_EQ(ChildRect(fill), (core::Rect{0, 0, 466, 525}));
  EXPECT_EQ(ChildRect(right), (core::Rect{468, 0, 717, 525}));
  EXPECT_EQ(ChildRect(bottom), (core::Rect{0, 525, 717, 600}));

  // A hidden docked control gives its room to the fill area.
  right.SetVisible(false);
  EXPECT_EQ(ChildRect(fill), (core::Rect{0, 0, 715, 525}));
}

TEST_F(FrameworkTest, OwnerDestroysWhatItOwnsLastCreatedFirstAndFreesEveryHandle) {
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
    form->OnDestroy = [&](fw::TComponent*) {
      // Everything the form owns still exists when its destruction event runs.
      for (fw::TComponent* c : form->Components()) destroyed.push_back(L"alive " + c->Name());
    };
    form->Show();
    PumpMessages(50);
    EXPECT_GT(fw::HandleCounts::Live(fw::HandleKind::Window), windowsBefore);
  }
  const std::vector<std::wstring> expected = {L"alive A", L"alive B", L"alive L", L"alive C"};
  EXPECT_EQ(destroyed, expected);
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::Window), windowsBefore);
  EXPECT_EQ(fw::HandleCounts::Live(fw::HandleKind::GdiObject), gdiBefore);
}

const core::Property* FindProperty(const core::Node& node, std::string_view name) {
  for (const core::Property& p : node.properties) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

const core::Node* FindNode(const core::Node& node, std::string_view name) {
  if (node.name == name) return &node;
  for (const core::Node& child : node.children) {
    if (const core::Node* found = FindNode(child, name)) return found;
  }
  return nullptr;
}

TEST_F(FrameworkTest, WrittenDefinitionsHoldOnlyWhatDiffersFromTheDeclaredDefaults) {
  FormPtr form = NewForm();
  form->Load(R"(object Form1: TTestForm
  object Switch1: TOstrel_ToggleSwitch
  end
  object Label1: TLabel
  end
  object Panel1: TOstrel_TitledPanel
    Title = 'Log action'
  end
end)");
  auto& toggle = fw::FindRequired<components::TOstrel_ToggleSwitch>(*form, L"Switch1");
  toggle.SetAutoSize(true);
  fw::FindRequired<fw::TLabel>(*form, L"Label1").SetCaption(L"");
  const core::Node written = fw::WriteComponentTree(*form);

  const core::Node* switchNode = FindNode(written, "Switch1");
  ASSERT_NE(switchNode, nullptr);
  EXPECT_EQ(FindProperty(*switchNode, "AutoSize"), nullptr) << "true is the declared default";
  EXPECT_EQ(FindProperty(*switchNode, "IsOn"), nullptr);
  EXPECT_EQ(FindProperty(*switchNode, "Checked"), nullptr);
  EXPECT_EQ(FindProperty(*switchNode, "Caption"), nullptr) << "an empty text is left out";
  EXPECT_EQ(FindProperty(*switchNode, "ThumbOnColor"), nullptr);
  ASSERT_NE(FindProperty(*switchNode, "OuiNon"), nullptr) << "never empty, so always written";
  EXPECT_EQ(FindProperty(*switchNode, "OuiNon")->value, core::Value{std::string("N")});
  EXPECT_EQ(FindProperty(*FindNode(written, "Label1"), "Caption"), nullptr);
  const core::Node* panelNode = FindNode(written, "Panel1");
  ASSERT_NE(FindProperty(*panelNode, "Title"), nullptr);
  EXPECT_EQ(FindProperty(*panelNode, "ShowCaption"), nullptr) << "false is the titled panel's own default";
  EXPECT_EQ(FindProperty(*panelNode, "TitleHeight"), nullptr);

  // Loaded again, the switch comes out with AutoSize off: its constructor turns
  // it off and nothing in the definition turns it back on.
  form.reset();
  FormPtr again = NewForm();
  again->Load(core::WriteDefinition(written));
  EXPECT_FALSE(fw::FindRequired<components::TOstrel_ToggleSwitch>(*again, L"Switch1").AutoSize());
}

TEST_F(FrameworkTest, TheMainWindowWrittenAndReadBackWritesTheSameDefinition) {
  ProgramFixture program;
  core::Node written = fw::WriteComponentTree(program.Form());
  const core::Node* sound = FindNode(written, "ToggleSwitchMakeSoundOnScreenChange");
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(FindProperty(*sound, "State")->value, core::Value{core::Identifier{"tssOn"}});
  EXPECT_EQ(FindProperty(*sound, "AutoSize")->value, core::Value{core::Identifier{"False"}});
  EXPECT_EQ(FindProperty(*sound, "ThumbOnColor")->value, core::Value{core::Identifier{"clLime"}});
  EXPECT_EQ(FindProperty(*FindNode(written, "TitledPanelParameters"), "Title")->value,
            core::Value{std::string("Param\xC3\xA8trage")});
  EXPECT_EQ(FindProperty(*FindNode(written, "ToggleSwitchKeepApplicationOnTop"), "OnClick")->value,
            core::Value{core::Identifier{"ToggleSwitchKeepApplicationOnTopClick"}});

  written.className = "TTestForm";
  FormPtr copy = NewForm();
  copy->Load(core::WriteDefinition(written));
  core::Node rewritten = fw::WriteComponentTree(*copy);
  EXPECT_EQ(core::WriteDefinition(rewritten), core::WriteDefinition(written));
}

}  // namespace
}  // namespace dorvane::test
