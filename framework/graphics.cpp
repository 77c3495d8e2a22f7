/*
 * Turns colour values and font settings into what GDI paints with. Font setters store a value and,
 * if it differs, go through Changed, which drops the cached HFONT and then calls OnChange; the
 * next Handle call builds a new one. The high-contrast answer is cached in one variable shared by
 * HighContrast and RefreshHighContrast.
 */
#include "framework/graphics.h"

#include <stdexcept>
#include <utility>

#include "core/layout.h"

namespace dorvane::fw {

COLORREF ColorToRgb(TColor color) {
  const auto bits = static_cast<std::uint32_t>(color);
  // The low byte is the GetSysColor index: clBtnFace, 0xFF00000F, asks for index 15.
  if (IsSystemColor(color)) return GetSysColor(static_cast<int>(bits & 0xFFu));
  // Without this case the mask below would turn clNone, 0x1FFFFFFF, into white.
  if (color == clNone) return RGB(0, 0, 0);
  return bits & 0x00FFFFFFu;
}

std::function<bool()> HighContrastQuery = [] {
  HIGHCONTRASTW setting{};
  setting.cbSize = sizeof setting;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof setting, &setting, 0) != FALSE &&
         (setting.dwFlags & HCF_HIGHCONTRASTON) != 0;
};

namespace {

// -1 until first read.
int highContrast = -1;

bool ReadHighContrast() { return HighContrastQuery(); }

}  // namespace

bool HighContrast() {
  if (highContrast < 0) highContrast = ReadHighContrast() ? 1 : 0;
  return highContrast == 1;
}

// If nothing was read before, the stored -1 differs from either answer, so the first call returns
// true.
bool RefreshHighContrast() {
  const int before = highContrast;
  highContrast = ReadHighContrast() ? 1 : 0;
  return before != highContrast;
}

void TFont::SetName(const std::wstring& name) {
  if (name == name_) return;
  name_ = name;
  Changed();
}

void TFont::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  Changed();
}

// At 96 pixels per inch a height of -12 gives 9 points; a positive cell height gives a negative
// size.
int TFont::Size() const { return -core::ScaleForDpi(height_, 72, pixelsPerInch_); }

void TFont::SetSize(int points) { SetHeight(-core::ScaleForDpi(points, pixelsPerInch_, 72)); }

void TFont::SetStyle(unsigned style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TFont::ScaleTo(int pixelsPerInch) {
  if (pixelsPerInch == pixelsPerInch_) return;
  // From 96 to 144 a height of -12 becomes -18, so the point size stays 9.
  height_ = core::ScaleForDpi(height_, pixelsPerInch, pixelsPerInch_);
  pixelsPerInch_ = pixelsPerInch;
  Changed();
}

void TFont::SetCharsetName(const std::string& name) {
  if (name != "DEFAULT_CHARSET") throw std::invalid_argument("unsupported character set " + name);
}

// Copies the fields directly so that OnChange runs once; the handle and OnChange itself are not
// copied.
void TFont::Assign(const TFont& other) {
  if (SameAs(other)) return;
  name_ = other.name_;
  height_ = other.height_;
  style_ = other.style_;
  color_ = other.color_;
  pixelsPerInch_ = other.pixelsPerInch_;
  Changed();
}

bool TFont::SameAs(const TFont& other) const {
  return name_ == other.name_ && height_ == other.height_ && style_ == other.style_ && color_ == other.color_ &&
         pixelsPerInch_ == other.pixelsPerInch_;
}

HFONT TFont::Handle() const {
  if (!handle_) {
    LOGFONTW lf{};
    lf.lfHeight = height_;
    lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style_ & fsItalic) ? TRUE : FALSE;
    lf.lfUnderline = (style_ & fsUnderline) ? TRUE : FALSE;
    lf.lfStrikeOut = (style_ & fsStrikeOut) ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    // Cuts a longer name to 31 characters plus the terminating null.
    lstrcpynW(lf.lfFaceName, name_.c_str(), LF_FACESIZE);
    handle_.reset(CreateFontIndirectW(&lf));
  }
  return handle_.get();
}

void TFont::Changed() {
  // The old font lives until the controls that show it have been given the new
  // one: a window must never hold a deleted font, not even for one message.
  const UniqueFont previous = std::move(handle_);
  // handle_ is already empty here, so a listener calling Handle gets the new font.
  if (OnChange) OnChange();
}

}  // namespace dorvane::fw
