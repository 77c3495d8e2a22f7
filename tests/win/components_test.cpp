// The maker's switch: one OnClick per real change of state, from any source.

#include <gtest/gtest.h>

#include "components/Ostrel.Components.ToggleSwitch.h"
#include "framework/application.h"

namespace dorvane::test {
namespace {

using components::TOstrel_ToggleSwitch;

// Sets the toggle switch through its three setters, SetChecked, SetIsOn and SetOuiNon, and checks
// that they act on one shared state. In the first test only SetChecked changes that state, so the
// two calls after it leave the count at 1.
TEST(ToggleSwitchTest, OnClickOncePerRealChangeAfterTheThumbColourFollows) {
  fw::TApplication application;
  std::unique_ptr<TOstrel_ToggleSwitch, fw::ComponentDeleter> toggle(new TOstrel_ToggleSwitch(&application));
  toggle->SetThumbOnColor(fw::clLime);
  int clicks = 0;
  toggle->OnClick = [&](fw::TComponent* sender) {
    ++clicks;
    EXPECT_EQ(sender, toggle.get());
    EXPECT_TRUE(toggle->IsOn());
    // Checked inside the handler, so the colour must already have changed when the click is
    // raised.
    EXPECT_EQ(toggle->ThumbColor(), fw::clLime);
  };
  toggle->SetChecked(true);
  toggle->SetIsOn(true);
  toggle->SetOuiNon(L"O");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(toggle->OuiNon(), L"O");
}

TEST(ToggleSwitchTest, OnlyTheExactLetterOSwitchesOn) {
  fw::TApplication application;
  std::unique_ptr<TOstrel_ToggleSwitch, fw::ComponentDeleter> toggle(new TOstrel_ToggleSwitch(&application));
  const std::pair<const wchar_t*, bool> cases[] = {{L"O", true}, {L"o", false}, {L"Oui", false},
                                                   {L"O ", false}, {L"", false},  {L"N", false}};
  for (const auto& [text, on] : cases) {
    // Switches on before each case, so a false result proves that the text switched it off;
    // otherwise "Oui" would merely find it still off after "o".
    toggle->SetOuiNon(L"O");
    toggle->SetOuiNon(text);
    EXPECT_EQ(toggle->IsOn(), on) << "'" << fw::Narrow(text) << "'";
  }
}

TEST(ToggleSwitchTest, NoneAsThumbColourPaintsWindowTextAndKeepsNone) {
  fw::TApplication application;
  std::unique_ptr<TOstrel_ToggleSwitch, fw::ComponentDeleter> toggle(new TOstrel_ToggleSwitch(&application));
  toggle->SetChecked(true);
  toggle->SetThumbOnColor(fw::clNone);
  EXPECT_EQ(toggle->ThumbOnColor(), fw::clNone);
  // The stored colour stays clNone; only the colour used for painting is replaced.
  EXPECT_EQ(toggle->ThumbColor(), fw::clWindowText);
}

}  // namespace
}  // namespace dorvane::test
