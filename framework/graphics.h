#pragma once
// Colours and fonts as window definitions state them, turned into GDI objects on
// demand.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "framework/handles.h"

namespace dorvane::fw {

// $00BBGGRR for an RGB colour; $FF0000nn for system colour nn.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
inline constexpr TColor clHighlight = static_cast<TColor>(0xFF00000D);
inline constexpr TColor clHighlightText = static_cast<TColor>(0xFF00000E);
inline constexpr TColor clBtnShadow = static_cast<TColor>(0xFF000010);
inline constexpr TColor clGrayText = static_cast<TColor>(0xFF000011);
inline constexpr TColor clBtnHighlight = static_cast<TColor>(0xFF000014);
inline constexpr TColor clHotLight = static_cast<TColor>(0xFF00001A);

// Whether the colour names a system colour, which the user's theme decides.
constexpr bool IsSystemColor(TColor color) { return (static_cast<std::uint32_t>(color) & 0xFF000000u) == 0xFF000000u; }

// The RGB value to paint with: system colours are looked up now, as the user may
// change them while the program runs.
COLORREF ColorToRgb(TColor color);

// Whether a high-contrast theme is on. While it is, controls that paint colours of
// their own paint system colours instead. The answer is kept until
// RefreshHighContrast, which the windows run when the system announces a change of
// settings or of colours: painting asks at every label.
bool HighContrast();
// Reads the setting again; whether the answer changed.
bool RefreshHighContrast();
// How the setting is read: SPI_GETHIGHCONTRAST. Tests replace it, as Wine 8 refuses
// to turn high contrast on.
extern std::function<bool()> HighContrastQuery;

enum FontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

class TFont {
 public:
  const std::wstring& Name() const { return name_; }
  void SetName(const std::wstring& name);
  // Negative: character height in pixels; positive: cell height.
  int Height() const { return height_; }
  void SetHeight(int height);
  // Size in points at the font's pixel density.
  int Size() const;
  void SetSize(int points);
  unsigned Style() const { return style_; }
  void SetStyle(unsigned style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int PixelsPerInch() const { return pixelsPerInch_; }
  // Rescales the height for another density, as the window moves between monitors.
  void ScaleTo(int pixelsPerInch);

  // Fonts are always created with the default character set; a definition may
  // say so, and any other set is refused rather than silently ignored.
  void SetCharsetName(const std::string& name);

  void Assign(const TFont& other);
  bool SameAs(const TFont& other) const;

  HFONT Handle() const;  // created on first use, kept until the font changes
  std::function<void()> OnChange;

 private:
  void Changed();

  std::wstring name_ = L"Segoe UI";
  int height_ = -12;
  unsigned style_ = 0;
  TColor color_ = clWindowText;
  int pixelsPerInch_ = 96;
  mutable UniqueFont handle_;
};

}  // namespace dorvane::fw
