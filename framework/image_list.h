#pragma once
// A list of icons of one size, loaded from the executable's icon resources.

#include <windows.h>

#include <string>
#include <vector>

#include "framework/component.h"
#include "framework/handles.h"

namespace dorvane::fw {

class TImageList : public TComponent {
 public:
  explicit TImageList(TComponent* owner) : TComponent(owner) {}
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  int Width() const { return width_; }
  void SetWidth(int width) { width_ = width; }
  int Height() const { return height_; }
  void SetHeight(int height) { height_ = height; }
  // The names of the icon resources, in image order.
  void SetResourceNames(const std::vector<std::wstring>& names);

  int Count() const { return static_cast<int>(icons_.size()); }
  // The list keeps the icon; null for an index outside the list.
  HICON Icon(int index) const;

 protected:
  void Loaded() override { CheckResources(); }

 private:
  // A missing resource is reported when the list is loaded; the icons themselves
  // are made when first asked for, since a run usually shows only one or two.
  void CheckResources();

  int width_ = 16;
  int height_ = 16;
  std::vector<std::wstring> names_;
  mutable std::vector<UniqueIcon> icons_;
};

}  // namespace dorvane::fw
