/*
 * Keeps a list of icons named by resources in the program's own module. Names are checked
 * together, but each icon is loaded only when first asked for, then owned by the list.
 */
#include "framework/image_list.h"

#include <stdexcept>

#include "framework/properties.h"

namespace dorvane::fw {
namespace {

const PropertyInfo kProperties[] = {
    IntegerProperty<TImageList, &TImageList::SetHeight>("Height"),
    TextListProperty<TImageList, &TImageList::SetResourceNames>("Resources.Strings"),
    IntegerProperty<TImageList, &TImageList::SetWidth>("Width"),
};

TComponent* Create(TComponent* owner) { return new TImageList(owner); }

}  // namespace

const ClassInfo TImageList::kClassInfo{"TImageList", &TComponent::kClassInfo, &Create, kProperties};

void TImageList::SetResourceNames(const std::vector<std::wstring>& names) {
  names_ = names;
  // While a definition loads, the names are only stored.
  if (!IsLoading()) CheckResources();
}

void TImageList::CheckResources() {
  for (const std::wstring& name : names_) {
    if (FindResourceW(GetModuleHandleW(nullptr), name.c_str(), RT_GROUP_ICON) == nullptr) {
      throw std::runtime_error("Icon resource " + Narrow(name) + " not found");
    }
  }
  // Destroys the icons loaded so far, so handles handed out earlier become invalid.
  icons_.clear();
  icons_.resize(names_.size());
}

HICON TImageList::Icon(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  UniqueIcon& icon = icons_[static_cast<std::size_t>(index)];
  // A failed load leaves the slot empty, so the next call tries again.
  if (!icon) {
    const std::wstring& name = names_[static_cast<std::size_t>(index)];
    icon.reset(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), name.c_str(), IMAGE_ICON, width_, height_, 0)));
  }
  return icon.get();
}

}  // namespace dorvane::fw
