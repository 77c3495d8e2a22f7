/*
 * Implements five kinds of control in two families. The label and bevel have no window of their
 * own and draw into the device context they are handed, while the memo, list box and panel each
 * own a window, the first two being the system's EDIT and LISTBOX. Tables at the top tie property
 * names to setters, and each class's ClassInfo joins its table to its parent class and factory.
 * Memo and list box content lives in a pending member until the window exists and in the window
 * from then on; HandleCreated moves it across. Setters of painted controls generally ignore an
 * unchanged value, store a new one, then realign or repaint.
 */
#include "framework/stdctrls.h"

#include <oleacc.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "framework/paint.h"
#include "framework/properties.h"

namespace dorvane::fw {
namespace {

constexpr EnumName<TScrollStyle> kScrollStyleNames[] = {{"ssNone", TScrollStyle::ssNone},
                                                        {"ssHorizontal", TScrollStyle::ssHorizontal},
                                                        {"ssVertical", TScrollStyle::ssVertical},
                                                        {"ssBoth", TScrollStyle::ssBoth}};
constexpr EnumName<TBorderStyle> kBorderStyleNames[] = {{"bsNone", TBorderStyle::bsNone},
                                                        {"bsSingle", TBorderStyle::bsSingle}};
constexpr EnumName<TBevelCut> kBevelCutNames[] = {
    {"bvNone", TBevelCut::bvNone}, {"bvLowered", TBevelCut::bvLowered}, {"bvRaised", TBevelCut::bvRaised}};
constexpr EnumName<TBevelShape> kBevelShapeNames[] = {
    {"bsBox", TBevelShape::bsBox},           {"bsFrame", TBevelShape::bsFrame},
    {"bsTopLine", TBevelShape::bsTopLine},   {"bsBottomLine", TBevelShape::bsBottomLine},
    {"bsLeftLine", TBevelShape::bsLeftLine}, {"bsRightLine", TBevelShape::bsRightLine},
    {"bsSpacer", TBevelShape::bsSpacer}};
constexpr EnumName<TBevelStyle> kBevelStyleNames[] = {{"bsLowered", TBevelStyle::bsLowered},
                                                      {"bsRaised", TBevelStyle::bsRaised}};

// A list box's lines are at most 255 pixels high (LB_SETITEMHEIGHT); a bevel is at
// least one pixel wide.
constexpr core::IntegerRange kItemHeights{1, 255};
constexpr core::IntegerRange kBevelWidths{1, core::kDefinitionSizes.max};

const PropertyInfo kLabelProperties[] = {
    EnumProperty<TLabel, &TLabel::SetAlignment, kAlignmentNames>("Alignment"),
    BooleanProperty<TLabel, &TLabel::AutoSize, &TLabel::SetAutoSize>("AutoSize"),
    EnumProperty<TLabel, &TLabel::SetLayout, kTextLayoutNames>("Layout"),
    BooleanProperty<TLabel, &TLabel::Transparent, &TLabel::SetTransparent>("Transparent"),
};

const PropertyInfo kMemoProperties[] = {
    EnumProperty<TMemo, &TMemo::SetBorderStyle, kBorderStyleNames>("BorderStyle"),
    BooleanProperty<TMemo, &TMemo::HideSelection, &TMemo::SetHideSelection>("HideSelection"),
    TextListProperty<TMemo, &TMemo::SetLines>("Lines.Strings"),
    BooleanProperty<TMemo, &TMemo::ReadOnly, &TMemo::SetReadOnly>("ReadOnly"),
    EnumProperty<TMemo, &TMemo::SetScrollBars, kScrollStyleNames>("ScrollBars"),
    BooleanProperty<TMemo, &TMemo::WordWrap, &TMemo::SetWordWrap>("WordWrap"),
};

const PropertyInfo kListBoxProperties[] = {
    EnumProperty<TListBox, &TListBox::SetBorderStyle, kBorderStyleNames>("BorderStyle"),
    IntegerProperty<TListBox, &TListBox::SetItemHeight, kItemHeights>("ItemHeight"),
    TextListProperty<TListBox, &TListBox::SetItems>("Items.Strings"),
};

const PropertyInfo kPanelProperties[] = {
    EnumProperty<TCustomPanel, &TCustomPanel::SetBevelInner, kBevelCutNames>("BevelInner"),
    EnumProperty<TCustomPanel, &TCustomPanel::SetBevelOuter, kBevelCutNames>("BevelOuter"),
    IntegerProperty<TCustomPanel, &TCustomPanel::SetBevelWidth, kBevelWidths>("BevelWidth"),
    BooleanProperty<TCustomPanel, &TCustomPanel::ShowCaption, &TCustomPanel::SetShowCaption>("ShowCaption"),
    EventProperty<TCustomPanel, &TCustomPanel::OnResize>("OnResize"),
};

const PropertyInfo kBevelProperties[] = {
    EnumProperty<TBevel, &TBevel::SetShape, kBevelShapeNames>("Shape"),
    EnumProperty<TBevel, &TBevel::SetStyle, kBevelStyleNames>("Style"),
};

// Turns a constructor, whose address cannot be taken, into an ordinary function with the same
// signature for each class, so that ClassInfo can hold a pointer to it.
template <typename T>
TComponent* Create(TComponent* owner) {
  return new T(owner);
}

}  // namespace

const ClassInfo TLabel::kClassInfo{"TLabel", &TControl::kClassInfo, &Create<TLabel>, kLabelProperties};
const ClassInfo TMemo::kClassInfo{"TMemo", &TWinControl::kClassInfo, &Create<TMemo>, kMemoProperties};
const ClassInfo TListBox::kClassInfo{"TListBox", &TWinControl::kClassInfo, &Create<TListBox>, kListBoxProperties};
// The null factory marks a class that is not created by name. TPanel supplies a factory and has an
// empty table of its own, so its properties are the ones listed here.
const ClassInfo TCustomPanel::kClassInfo{"TCustomPanel", &TWinControl::kClassInfo, nullptr, kPanelProperties};
const ClassInfo TPanel::kClassInfo{"TPanel", &TCustomPanel::kClassInfo, &Create<TPanel>, {}};
const ClassInfo TBevel::kClassInfo{"TBevel", &TControl::kClassInfo, &Create<TBevel>, kBevelProperties};

// ---------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* owner) : TControl(owner) { SetBounds(0, 0, 65, 17); }

// Switching this off keeps the last measured size, because AdjustSize then returns at once;
// switching it on measures straight away.
void TLabel::SetAutoSize(bool value) {
  if (value == autoSize_) return;
  autoSize_ = value;
  AdjustSize();
}

void TLabel::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  Invalidate();
}

// A repaint is enough here: the text's size does not depend on its alignment. AdjustSize reads the
// alignment only to decide which edge stays put at the next measurement.
void TLabel::SetAlignment(TAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  Invalidate();
}

void TLabel::SetLayout(TTextLayout value) {
  if (value == layout_) return;
  layout_ = value;
  Invalidate();
}

// Both colours are stored in any case, but Paint reads them only under high contrast, so at other
// times nothing visible has changed.
void TLabel::SetHighContrastColors(TColor background, TColor text) {
  highContrastBackground_ = background;
  highContrastText_ = text;
  if (HighContrast()) Invalidate();
}

long TLabel::AccessibleRole() const { return IsLink() ? ROLE_SYSTEM_LINK : ROLE_SYSTEM_STATICTEXT; }

// Adds the link flag to the base state rather than replacing it. As IsLink looks at OnClick, role
// and state follow as soon as a handler is attached or removed.
long TLabel::AccessibleState() const {
  long state = TControl::AccessibleState();
  if (IsLink()) state |= STATE_SYSTEM_LINKED;
  return state;
}

// A disabled link keeps its link role but offers no action.
std::wstring TLabel::AccessibleDefaultAction() const { return IsLink() && Enabled() ? L"Cliquer" : L""; }

void TLabel::TextChanged() {
  // Painted at once: a label may follow something that changes many times a second.
  const TWinControl::ImmediatePaint now(Parent());
  // A new size repaints the old and new places; otherwise the text alone changes.
  const core::Rect before = BoundsRect();
  // The bounds can stay equal though the text differs: with auto-size off, or when "10" becomes
  // "20" in a font whose digits share one width. The comparison below then asks for the repaint
  // that no move has caused.
  AdjustSize();
  if (BoundsRect() == before) Invalidate();
}

// Repaints even when the size is unchanged, since a new font may differ only in colour or in the
// shape of its letters.
void TLabel::FontChanged() {
  AdjustSize();
  Invalidate();
}

// AdjustSize does nothing while the label is loading, so the measurement put off until then is
// made here, once caption, font and alignment are all known.
void TLabel::Loaded() { AdjustSize(); }

// Measures the caption on one line with DT_CALCRECT, which computes the rectangle without drawing.
// DT_SINGLELINE and DT_NOPREFIX must match the flags in Paint, or the measured width would not fit
// the text drawn.
void TLabel::AdjustSize() {
  if (!autoSize_ || IsLoading()) return;
  HDC dc = MeasuringDc();
  SelectedObject font(dc, Font().Handle());
  RECT r{0, 0, 0, 0};
  // An empty caption still takes one line's height, as a label does.
  const std::wstring& text = Caption().empty() ? std::wstring(L" ") : Caption();
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  const int width = Caption().empty() ? 0 : r.right - r.left;
  const int height = r.bottom - r.top;
  // With the right edge at 200, a caption growing from 60 to 80 pixels moves the left edge from
  // 140 to 120. The subtraction is done in 64 bits and clamped, so extreme coordinates cannot
  // overflow.
  int left = Left();
  // The right edge stays where it was.
  if (alignment_ == TAlignment::taRightJustify) left = core::ClampToInt32(std::int64_t{BoundsRect().right} - width);
  SetBounds(left, Top(), width, height);
}

// Settles both colours first, then fills, then draws the text, so the fill never covers the
// letters.
void TLabel::Paint(HDC dc) {
  const RECT area = ToRect(BoundsRect());
  TColor background = Color();
  TColor text = Enabled() ? Font().Color() : clGrayText;
  // Colours given through SetHighContrastColors win; otherwise system colours stay, as the theme
  // already controls them. A label in fixed red on fixed yellow, with neither colour set, is
  // painted in clWindowText on clWindow, or in clHotLight if it is a link.
  if (HighContrast()) {
    if (highContrastBackground_ != clNone) {
      // Grey text needs the window colour under it.
      background = Enabled() ? highContrastBackground_ : clWindow;
    } else if (!IsSystemColor(background)) {
      background = clWindow;
    }
    // A disabled label skips the chosen text colour and keeps clGrayText, which is itself a system
    // colour and so passes the next test unchanged.
    if (Enabled() && highContrastText_ != clNone) {
      text = highContrastText_;
    } else if (!IsSystemColor(text)) {
      text = IsLink() ? clHotLight : clWindowText;
    }
  }
  // Filling comes before the empty-caption return, so that clearing a caption also wipes the old
  // text.
  if (!transparent_) FillSolid(dc, area, background);
  if (Caption().empty()) return;
  SelectedObject font(dc, Font().Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRgb(text));
  // DT_VCENTER and DT_BOTTOM work only together with DT_SINGLELINE. DT_NOPREFIX draws an ampersand
  // as it is instead of underlining the next letter.
  UINT format = DT_SINGLELINE | DT_NOPREFIX;
  if (alignment_ == TAlignment::taCenter) format |= DT_CENTER;
  if (alignment_ == TAlignment::taRightJustify) format |= DT_RIGHT;
  if (layout_ == TTextLayout::tlCenter) format |= DT_VCENTER;
  if (layout_ == TTextLayout::tlBottom) format |= DT_BOTTOM;
  RECT textArea = area;
  DrawTextW(dc, Caption().c_str(), static_cast<int>(Caption().size()), &textArea, format);
}

// ---------------------------------------------------------------------------
// TMemo

TMemo::TMemo(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 185, 89);
  SetColor(clWindow);
  SetTabStop(true);
}

// Scroll bars, word wrap and border are merely stored by their setters, so this is where they take
// effect: a change made later shows once the window is created again.
void TMemo::FillCreateParams(CreateParams& params) {
  TWinControl::FillCreateParams(params);
  params.className = L"EDIT";
  params.style &= ~static_cast<DWORD>(WS_CLIPCHILDREN);
  params.style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
  if (!hideSelection_) params.style |= ES_NOHIDESEL;
  // An EDIT wraps its lines unless it may scroll sideways, so wrapping is switched off by adding
  // this style.
  if (!wordWrap_) params.style |= ES_AUTOHSCROLL;
  if (readOnly_) params.style |= ES_READONLY;
  if (scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth) params.style |= WS_VSCROLL;
  if (scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth) params.style |= WS_HSCROLL;
  // Assigned rather than combined, so it replaces the extended style the base class chose.
  params.exStyle = borderStyle_ == TBorderStyle::bsSingle ? WS_EX_CLIENTEDGE : 0;
}

long TMemo::AccessibleRole() const { return ROLE_SYSTEM_TEXT; }

void TMemo::HandleCreated() {
  TWinControl::HandleCreated();
  HWND window = Handle();
  SendMessageW(window, EM_SETLIMITTEXT, 0, 0);  // no limit beyond memory
  // From here on the window holds the only copy of the text. Clearing alone would keep the
  // string's memory, hence the shrink_to_fit below.
  SetWindowTextW(window, pendingText_.c_str());
  pendingText_.clear();
  pendingText_.shrink_to_fit();
  // Has to follow the text, because setting the text resets the selection. The exchange empties
  // the member, so one saved selection is applied once.
  if (const auto kept = std::exchange(keptSelection_, std::nullopt)) {
    SendMessageW(window, EM_SETSEL, kept->first, static_cast<LPARAM>(kept->second));
  }
}

// Must run while the old window still exists, as both text and selection are read from it. The
// positions are character offsets into the same text that HandleCreated puts back, so a selection
// from 5 to 9 comes back as 5 to 9.
void TMemo::KeepWindowState() {
  pendingText_ = Text();
  DWORD start = 0;
  DWORD end = 0;
  // The positions are taken through the pointers because the message's return value has only 16
  // bits for each, too few for a long text.
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  keptSelection_.emplace(start, end);
}

void TMemo::SetHideSelection(bool value) {
  if (value == hideSelection_) return;
  hideSelection_ = value;
  // The system's EDIT reads ES_NOHIDESEL only when it is created.
  RecreateWnd();
}

LRESULT TMemo::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) {
    // Tab moves on to the next control rather than typing a tab, and arriving by
    // Tab leaves the text unselected; Enter still starts a new line.
    LRESULT code = TWinControl::WndProc(message, wParam, lParam) & ~static_cast<LRESULT>(DLGC_HASSETSEL);
    // The pointer is null when the dialog code asks in general rather than about one key.
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
      // Each of these flags would claim the Tab key for the edit control, so all of them have to
      // go.
      code &= ~static_cast<LRESULT>(DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
    }
    return code;
  }
  return TWinControl::WndProc(message, wParam, lParam);
}

// Reads whichever copy is current: the pending string before the window exists, the window's own
// text afterwards.
std::wstring TMemo::Text() const {
  if (!HandleAllocated()) return pendingText_;
  HWND window = const_cast<TMemo*>(this)->Handle();
  // One extra character leaves room for the terminator. The reported length may exceed the real
  // one, so the string is cut to the count actually copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void TMemo::SetText(const std::wstring& text) {
  if (!HandleAllocated()) {
    pendingText_ = text;
    return;
  }
  HWND window = Handle();
  // Besides having nothing to hold back, a hidden window must not take the path below:
  // DefWindowProc turns redrawing on by setting the visible style, which would show it.
  if (!IsWindowVisible(window)) {
    SetWindowTextW(window, text.c_str());
    return;
  }
  // Replacing the text changes the scroll bar's range several times, and Wine paints
  // the scroll bar at each change, at once, for milliseconds each (its edit control
  // takes WM_SETREDRAW without holding them). With drawing held the way DefWindowProc
  // holds it, the memo is painted once, from the message loop.
  DefWindowProcW(window, WM_SETREDRAW, FALSE, 0);
  SetWindowTextW(window, text.c_str());
  DefWindowProcW(window, WM_SETREDRAW, TRUE, 0);
  // RDW_FRAME is needed because the scroll bars lie outside the client area. Without RDW_UPDATENOW
  // the painting waits for the message loop.
  RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

// Splits at each CR LF pair; a lone line feed stays inside its line. "a", CR LF, "b" gives two
// lines, and a text ending in CR LF gives an empty last line. Empty text gives no lines at all.
std::vector<std::wstring> TMemo::Lines() const {
  std::vector<std::wstring> lines;
  const std::wstring text = Text();
  if (text.empty()) return lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(L"\r\n", start);
    // On the last line end is npos, and the huge count that results is cut by substr to what
    // remains.
    lines.push_back(text.substr(start, end - start));
    if (end == std::wstring::npos) break;
    start = end + 2;
  }
  return lines;
}

// Puts CR LF between lines but not after the last, so Lines returns the same list. The exception
// is a list holding one empty line, which reads back as no lines.
void TMemo::SetLines(const std::vector<std::wstring>& lines) {
  std::wstring text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += L"\r\n";
    text += lines[i];
  }
  SetText(text);
}

// An EDIT accepts this change while it exists, so the window is not created again. Before that,
// the stored flag is picked up by FillCreateParams.
void TMemo::SetReadOnly(bool value) {
  readOnly_ = value;
  if (HandleAllocated()) SendMessageW(Handle(), EM_SETREADONLY, value ? TRUE : FALSE, 0);
}

// ---------------------------------------------------------------------------
// TListBox

TListBox::TListBox(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 97);
  SetColor(clWindow);
  SetTabStop(true);
}

// Null tells the callers to work on pendingItems_ instead. The cast is there because Handle is not
// const.
HWND TListBox::Window() const { return HandleAllocated() ? const_cast<TListBox*>(this)->Handle() : nullptr; }

void TListBox::FillCreateParams(CreateParams& params) {
  TWinControl::FillCreateParams(params);
  params.className = L"LISTBOX";
  params.style &= ~static_cast<DWORD>(WS_CLIPCHILDREN);
  // LBS_NOINTEGRALHEIGHT keeps the height as set instead of shrinking it to whole lines. LBS_SORT
  // is left out, so items stay in the order added, which AppendAndSelectLast relies on to drop the
  // oldest.
  params.style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
  params.exStyle = borderStyle_ == TBorderStyle::bsSingle ? WS_EX_CLIENTEDGE : 0;
}

long TListBox::AccessibleRole() const { return ROLE_SYSTEM_LIST; }

// Sets the line height, then adds the pending items in order. The pending list is emptied because
// the window now holds the items.
void TListBox::HandleCreated() {
  TWinControl::HandleCreated();
  HWND window = Handle();
  SendMessageW(window, LB_SETITEMHEIGHT, 0, itemHeight_);
  for (const std::wstring& item : pendingItems_) {
    SendMessageW(window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  pendingItems_.clear();
}

void TListBox::FontChanged() {
  TWinControl::FontChanged();
  // A new font makes the list box measure its lines anew.
  if (HWND window = Window()) SendMessageW(window, LB_SETITEMHEIGHT, 0, itemHeight_);
}

// Zero or a negative height is ignored and the previous one stays in force.
void TListBox::SetItemHeight(int height) {
  if (height <= 0) return;
  itemHeight_ = height;
  if (HWND window = Window()) SendMessageW(window, LB_SETITEMHEIGHT, 0, itemHeight_);
}

// Scales the current height, not an original one, so each change builds on the last: 13 going from
// 96 to 192 dpi becomes 26.
void TListBox::ScaleForDpi(int newDpi, int oldDpi) {
  TWinControl::ScaleForDpi(newDpi, oldDpi);
  SetItemHeight(core::ScaleForDpi(itemHeight_, newDpi, oldDpi));
}

std::vector<std::wstring> TListBox::Items() const {
  std::vector<std::wstring> items;
  const int count = Count();
  for (int i = 0; i < count; ++i) items.push_back(Item(i));
  return items;
}

void TListBox::SetItems(const std::vector<std::wstring>& items) {
  Clear();
  for (const std::wstring& item : items) AddItem(item);
}

int TListBox::Count() const {
  if (HWND window = Window()) return static_cast<int>(SendMessageW(window, LB_GETCOUNT, 0, 0));
  return static_cast<int>(pendingItems_.size());
}

// A bad index throws std::out_of_range with or without a window: at() does so for the pending
// list, where a negative index turns into a huge one, and LB_ERR leads to it otherwise.
std::wstring TListBox::Item(int index) const {
  HWND window = Window();
  if (window == nullptr) return pendingItems_.at(static_cast<std::size_t>(index));
  const LRESULT length = SendMessageW(window, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) throw std::out_of_range("list index out of bounds");
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT got =
      SendMessageW(window, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  // The announced length can be larger than the text, so the string is cut to what was copied,
  // which also removes the terminator's place.
  text.resize(got == LB_ERR ? 0 : static_cast<std::size_t>(got));
  return text;
}

void TListBox::AddItem(const std::wstring& text) {
  if (HWND window = Window()) {
    const LRESULT result = SendMessageW(window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (result == LB_ERR || result == LB_ERRSPACE) throw std::runtime_error("The list cannot take another line");
  } else {
    pendingItems_.push_back(text);
  }
}

// With 100 items, two new lines and dropFirst at 2, the list grows to 102, shrinks back to 100 and
// selects index 99. Since the dropping comes after the appending, a large dropFirst can remove new
// lines too.
void TListBox::AppendAndSelectLast(const std::vector<std::wstring>& lines, int dropFirst) {
  HWND window = Window();
  if (window == nullptr) {
    for (const std::wstring& line : lines) pendingItems_.push_back(line);
    // Clamped at both ends: a negative count drops nothing, and 5 out of 3 pending items drops 3,
    // keeping the erase range valid.
    const auto drop = std::min<std::size_t>(static_cast<std::size_t>(std::max(dropFirst, 0)), pendingItems_.size());
    pendingItems_.erase(pendingItems_.begin(), pendingItems_.begin() + static_cast<std::ptrdiff_t>(drop));
    return;
  }
  SendMessageW(window, WM_SETREDRAW, FALSE, 0);
  // A destructor does this so that drawing resumes even when AddItem throws. The invalidation is
  // needed because nothing changed in the meantime has been painted.
  struct RedrawAgain {
    HWND window;
    ~RedrawAgain() {
      SendMessageW(window, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(window, nullptr, TRUE);
    }
  } redrawAgain{window};
  for (const std::wstring& line : lines) AddItem(line);
  // Deleting index 0 moves the rest up, so the same index is deleted each time; the count check
  // ends the loop once the list is empty.
  for (int i = 0; i < dropFirst && Count() > 0; ++i) SendMessageW(window, LB_DELETESTRING, 0, 0);
  // For an empty list this passes -1, which LB_SETCURSEL takes as no selection. Otherwise the list
  // also scrolls the last line into view.
  SetItemIndex(Count() - 1);
}

void TListBox::Clear() {
  if (HWND window = Window()) {
    SendMessageW(window, LB_RESETCONTENT, 0, 0);
  } else {
    pendingItems_.clear();
  }
}

// Without a window the answer is -1, the same value LB_GETCURSEL returns when nothing is selected.
int TListBox::ItemIndex() const {
  if (HWND window = Window()) return static_cast<int>(SendMessageW(window, LB_GETCURSEL, 0, 0));
  return -1;
}

void TListBox::SetItemIndex(int index) {
  if (HWND window = Window()) SendMessageW(window, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// ---------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 185, 41); }

// A bevel appearing or vanishing changes AlignArea, so the child controls are laid out again
// before the repaint. The inner bevel and the bevel width follow the same rule.
void TCustomPanel::SetBevelOuter(TBevelCut value) {
  if (value == bevelOuter_) return;
  bevelOuter_ = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
  if (value == bevelInner_) return;
  bevelInner_ = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int value) {
  if (value == bevelWidth_ || value < 1) return;
  bevelWidth_ = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetShowCaption(bool value) {
  if (value == showCaption_) return;
  showCaption_ = value;
  Invalidate();
}

void TCustomPanel::SetName(const std::wstring& name) {
  // Read before the base class changes it, since the test below needs the old name. A panel named
  // and captioned "Panel1" takes the new name as its caption; one captioned "Total" keeps it.
  const std::wstring previous = Name();
  TWinControl::SetName(name);
  // A panel's caption follows its name until it is given one of its own; never
  // while a definition is being read, which sets the caption it wants.
  if (!IsLoading() && (Owner() == nullptr || !Owner()->IsLoading()) && Caption() == previous) {
    SetCaption(name);
  }
}

void TCustomPanel::FillCreateParams(CreateParams& params) {
  TWinControl::FillCreateParams(params);
  // Dialog navigation looks inside a container for the controls that take the
  // focus; a control marked so would itself be skipped.
  params.exStyle |= WS_EX_CONTROLPARENT;
}

// A move without a change of size does not reach Resize. The stored size starts at -1, so the
// first call counts as a change even for an empty panel.
void TCustomPanel::BoundsChanged() {
  TWinControl::BoundsChanged();
  if (Width() != lastWidth_ || Height() != lastHeight_) {
    // Stored before Resize runs, so that a handler which sets the bounds again is compared with
    // the current size and does not repeat itself endlessly.
    lastWidth_ = Width();
    lastHeight_ = Height();
    Resize();
  }
}

void TCustomPanel::Resize() {
  if (OnResize) OnResize(this);
}

// Leaves out the strips the bevels occupy. With both bevels on and a width of 2 the inset is 4, so
// a client area of 185 by 41 leaves 177 by 33 for aligned children.
core::Rect TCustomPanel::AlignArea() const {
  core::Rect area = ClientRect();
  const int inset =
      (bevelOuter_ != TBevelCut::bvNone ? bevelWidth_ : 0) + (bevelInner_ != TBevelCut::bvNone ? bevelWidth_ : 0);
  area.left += inset;
  area.top += inset;
  area.right -= inset;
  area.bottom -= inset;
  return area;
}

// Paints from back to front: background, outer bevel, inner bevel, caption and finally the
// windowless children, which therefore cover the caption where they overlap.
void TCustomPanel::PaintWindow(HDC dc, const RECT& area) {
  const core::Rect client = ClientRect();
  RECT r = ToRect(client);
  FillSolid(dc, area, Color());
  // Raised and lowered differ only in which of the two colours comes first. Both bevels and the
  // caption work with the same rectangle r, so the outer bevel has to be drawn before the inner.
  const auto bevel = [&](TBevelCut cut) {
    if (cut == TBevelCut::bvNone) return;
    const bool raised = cut == TBevelCut::bvRaised;
    Frame3D(dc, r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, bevelWidth_);
  };
  bevel(bevelOuter_);
  bevel(bevelInner_);
  if (showCaption_ && !Caption().empty()) {
    SelectedObject font(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRgb(Enabled() ? Font().Color() : clGrayText));
    DrawTextW(dc, Caption().c_str(), static_cast<int>(Caption().size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  PaintControls(dc, area);
}

// ---------------------------------------------------------------------------
// TBevel

TBevel::TBevel(TComponent* owner) : TControl(owner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape shape) {
  if (shape == shape_) return;
  shape_ = shape;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle style) {
  if (style == style_) return;
  style_ = style;
  Invalidate();
}

// Draws each line shape as two strips one pixel wide, dark then light when lowered and the reverse
// when raised. Right and bottom bounds are exclusive: with r.right at 50, the right line fills
// columns 48 and 49.
void TBevel::Paint(HDC dc) {
  const RECT r = ToRect(BoundsRect());
  const TColor first = style_ == TBevelStyle::bsLowered ? clBtnShadow : clBtnHighlight;
  const TColor second = style_ == TBevelStyle::bsLowered ? clBtnHighlight : clBtnShadow;
  switch (shape_) {
    case TBevelShape::bsLeftLine:
      FillSolid(dc, {r.left, r.top, r.left + 1, r.bottom}, first);
      FillSolid(dc, {r.left + 1, r.top, r.left + 2, r.bottom}, second);
      break;
    case TBevelShape::bsRightLine:
      FillSolid(dc, {r.right - 2, r.top, r.right - 1, r.bottom}, first);
      FillSolid(dc, {r.right - 1, r.top, r.right, r.bottom}, second);
      break;
    case TBevelShape::bsTopLine:
      FillSolid(dc, {r.left, r.top, r.right, r.top + 1}, first);
      FillSolid(dc, {r.left, r.top + 1, r.right, r.top + 2}, second);
      break;
    case TBevelShape::bsBottomLine:
      FillSolid(dc, {r.left, r.bottom - 2, r.right, r.bottom - 1}, first);
      FillSolid(dc, {r.left, r.bottom - 1, r.right, r.bottom}, second);
      break;
    case TBevelShape::bsBox:
    // Both shapes are painted alike, as a frame one pixel wide around the whole area.
    case TBevelShape::bsFrame: {
      RECT frame = r;
      Frame3D(dc, frame, first, second, 1);
      break;
    }
    // A spacer only takes up room in the layout and paints nothing.
    case TBevelShape::bsSpacer: break;
  }
}

}  // namespace dorvane::fw
