/*
 * Keeps popup menus as component trees and builds a system menu from them afresh at each showing.
 * Popup runs the menu's handler, lets TrackMenu show the items and give back an index, then clicks
 * that item, which runs its own handler and after it its action. The position in the menu's item
 * list ties the two sides together, so the list must keep its order while the menu is open.
 */
#include "framework/menus.h"

#include <algorithm>
#include <stdexcept>

#include "framework/forms.h"
#include "framework/properties.h"

namespace dorvane::fw {
namespace {

const PropertyInfo kActionProperties[] = {
    TextProperty<TAction, &TAction::SetCaption>("Caption"),
    EventProperty<TAction, &TAction::OnExecute>("OnExecute"),
};

const PropertyInfo kMenuItemProperties[] = {
    {"Action",
     [](TComponent& c, const core::Value& v, EventBinder& binder) {
       // A reference that is not found and one to a component of another class both end as null
       // here, and both are refused.
       auto* action = dynamic_cast<TAction*>(binder.FindComponentReference(AsIdentifier(v)));
       if (action == nullptr) throw std::invalid_argument("no action " + AsIdentifier(v));
       As<TMenuItem>(c).SetAction(action);
     }},
    BooleanProperty<TMenuItem, &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck>("AutoCheck"),
    TextProperty<TMenuItem, &TMenuItem::SetCaption>("Caption"),
    BooleanProperty<TMenuItem, &TMenuItem::Checked, &TMenuItem::SetChecked>("Checked"),
    BooleanProperty<TMenuItem, &TMenuItem::Default, &TMenuItem::SetDefault>("Default"),
    BooleanProperty<TMenuItem, &TMenuItem::Enabled, &TMenuItem::SetEnabled>("Enabled"),
    EventProperty<TMenuItem, &TMenuItem::OnClick>("OnClick"),
};

const PropertyInfo kPopupMenuProperties[] = {
    EventProperty<TPopupMenu, &TPopupMenu::OnPopup>("OnPopup"),
};

template <typename T>
TComponent* Create(TComponent* owner) {
  return new T(owner);
}

// Gives the index of the chosen item, or -1 when nothing was chosen or no menu could be made. With
// TPM_RETURNCMD the command id is returned: the third item has id 3 and gives 2, and a dismissed
// menu returns 0 and gives -1.
int TrackWithTheSystem(const TPopupMenu& menu, HWND owner, int x, int y) {
  const UniqueMenu handle = BuildSystemMenu(menu);
  if (!handle) return -1;
  const int chosen =
      static_cast<int>(TrackPopupMenu(handle.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr));
  return chosen - 1;
}

}  // namespace

UniqueMenu BuildSystemMenu(const TPopupMenu& menu) {
  UniqueMenu handle(CreatePopupMenu());
  if (!handle) return handle;
  const auto& items = menu.Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TMenuItem& item = *items[i];
    if (item.IsSeparator()) {
      AppendMenuW(handle.get(), MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const UINT flags = MF_STRING | (item.Checked() ? MF_CHECKED : MF_UNCHECKED) | (item.Enabled() ? 0 : MF_GRAYED);
    // Ids start at 1 because 0 means no choice. A separator uses up its index too, so an item
    // after one still maps back to its own place.
    AppendMenuW(handle.get(), flags, i + 1, item.Caption().c_str());
    if (item.Default()) SetMenuDefaultItem(handle.get(), static_cast<UINT>(i + 1), FALSE);
  }
  return handle;
}

// A variable, so that another way of showing the menu can be put in its place; it must return an
// index into Items(), or a negative number for no choice.
std::function<int(const TPopupMenu&, HWND, int, int)> TrackMenu = &TrackWithTheSystem;

const ClassInfo TAction::kClassInfo{"TAction", &TComponent::kClassInfo, &Create<TAction>, kActionProperties};
const ClassInfo TActionList::kClassInfo{"TActionList", &TComponent::kClassInfo, &Create<TActionList>, {}};
const ClassInfo TMenuItem::kClassInfo{"TMenuItem", &TComponent::kClassInfo, &Create<TMenuItem>, kMenuItemProperties};
const ClassInfo TPopupMenu::kClassInfo{"TPopupMenu", &TComponent::kClassInfo, &Create<TPopupMenu>,
                                       kPopupMenuProperties};

void TAction::Execute() {
  if (OnExecute) OnExecute(this);
}

// A parent of any other class, or null, leaves the action without a list.
void TAction::SetParentComponent(TComponent* parent) { list_ = dynamic_cast<TActionList*>(parent); }

TComponent* TAction::ParentComponent() const { return list_; }

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// Takes the item out of its menu, which holds plain pointers and would otherwise keep one to a
// destroyed item.
TMenuItem::~TMenuItem() { SetParentComponent(nullptr); }

// An action's caption wins over the item's own, even when it is empty.
std::wstring TMenuItem::Caption() const { return action_ != nullptr ? action_->Caption() : caption_; }

// A disabled item does nothing, its action included. The check turns over first, so the form and
// OnClick already see the new state.
void TMenuItem::Click() {
  if (!enabled_) return;
  if (autoCheck_) {
    checked_ = !checked_;
    // A check the user turns over is a choice the form keeps, as a switch's is.
    if (auto* form = dynamic_cast<TForm*>(Owner())) form->UserChanged(*this);
  }
  if (OnClick) OnClick(this);
  if (action_ != nullptr) action_->Execute();
}

// Leaves the old menu before joining the new one, so an item is never listed twice; setting the
// same menu again moves it to the end. Items therefore show in the order they were given their
// parent.
void TMenuItem::SetParentComponent(TComponent* parent) {
  if (menu_ != nullptr) std::erase(menu_->items_, this);
  menu_ = dynamic_cast<TPopupMenu*>(parent);
  if (menu_ != nullptr) menu_->items_.push_back(this);
}

TComponent* TMenuItem::ParentComponent() const { return menu_; }

void TPopupMenu::Popup(HWND owner, int x, int y) {
  // Runs before the menu is built, so checks, captions and enabled states set by the handler show
  // in this very popup.
  if (OnPopup) OnPopup(this);
  const int chosen = TrackMenu(*this, owner, x, y);
  if (chosen >= 0 && chosen < static_cast<int>(items_.size())) items_[static_cast<std::size_t>(chosen)]->Click();
}

}  // namespace dorvane::fw
