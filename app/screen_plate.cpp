#include "app/screen_plate.h"

#include <shellapi.h>

#include <algorithm>
#include <exception>

#include "framework/application.h"
#include "framework/component.h"
#include "framework/controls.h"
#include "framework/system.h"

namespace dorvane::app {
namespace {

const wchar_t kWindowClass[] = L"Dorvane.ScreenPlate";
constexpr UINT_PTR kStepTimer = 1;
// The corners outside the rounded plate: a colour the plate never draws.
constexpr COLORREF kTransparentKey = RGB(255, 0, 255);
// The tray icon's disc.
constexpr COLORREF kPlateGreen = RGB(86, 180, 140);
constexpr COLORREF kPlateDigit = RGB(0, 0, 0);

core::Rect ToRect(const RECT& r) { return core::Rect{r.left, r.top, r.right, r.bottom}; }

bool IsShellWindow(HWND window) {
  if (window == GetShellWindow() || window == GetDesktopWindow()) return true;
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  // The desktop's icons live in Progman, or in a WorkerW once a wallpaper slide show ran.
  return lstrcmpW(name, L"Progman") == 0 || lstrcmpW(name, L"WorkerW") == 0;
}

}  // namespace

std::function<std::optional<core::NotificationState>()> ReadNotificationState =
    []() -> std::optional<core::NotificationState> {
  using QueryFn = HRESULT(WINAPI*)(int*);
  // From Vista on; looked up so that the program still starts where it is missing.
  static const auto query = fw::SystemProc<QueryFn>(fw::SystemLibrary(L"shell32.dll"), "SHQueryUserNotificationState");
  int state = 0;
  if (query == nullptr || FAILED(query(&state))) return std::nullopt;
  return static_cast<core::NotificationState>(state);
};

std::function<bool()> ReadHighContrast = [] {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof contrast;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) != FALSE &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
};

std::function<bool()> ReadAnimations = [] {
  BOOL animations = TRUE;
  if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0)) return true;
  return animations != FALSE;
};

std::function<std::uint32_t(HMONITOR)> ReadMonitorDensity = [](HMONITOR monitor) -> std::uint32_t {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto getDpiForMonitor =
      fw::SystemProc<GetDpiForMonitorFn>(fw::SystemLibrary(L"shcore.dll"), "GetDpiForMonitor");
  UINT x = 0;
  UINT y = 0;
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
  if (getDpiForMonitor == nullptr || FAILED(getDpiForMonitor(monitor, kEffectiveDpi, &x, &y))) return 0;
  return x;
};

core::PlateTimes ScreenPlateTimes;

core::ForegroundFacts ForegroundOver(HMONITOR monitor) {
  core::ForegroundFacts facts;
  HWND foreground = GetForegroundWindow();
  if (foreground == nullptr) return facts;
  facts.exists = true;
  DWORD process = 0;
  GetWindowThreadProcessId(foreground, &process);
  facts.shellOrOwn = process == GetCurrentProcessId() || IsShellWindow(foreground);
  const auto style = static_cast<DWORD>(GetWindowLongW(foreground, GWL_STYLE));
  facts.hasCaption = (style & WS_CAPTION) == WS_CAPTION;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  RECT area{};
  if (GetMonitorInfoW(monitor, &info) && GetWindowRect(foreground, &area)) {
    facts.coversMonitor = area.left <= info.rcMonitor.left && area.top <= info.rcMonitor.top &&
                          area.right >= info.rcMonitor.right && area.bottom >= info.rcMonitor.bottom;
  }
  return facts;
}

ScreenPlate::~ScreenPlate() {
  if (window_ && timer_) KillTimer(window_.get(), kStepTimer);
}

bool ScreenPlate::EnsureWindow() {
  if (window_) return true;
  if (!fw::RegisterPlainWindowClass(kWindowClass, &ScreenPlate::WindowProc)) return false;
  // Owned by the application's hidden window: the main window's minimising neither
  // hides a plate nor brings a stale one back, and an owned tool window has no
  // taskbar button and no place in Alt+Tab. Layered and transparent, a click goes
  // to the window beneath; never activated, it takes neither focus nor foreground.
  constexpr DWORD kExStyle = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;
  HWND owner = fw::Application != nullptr ? fw::Application->Handle() : nullptr;
  window_.reset(CreateWindowExW(kExStyle, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, owner, nullptr,
                                GetModuleHandleW(nullptr), this));
  return static_cast<bool>(window_);
}

bool ScreenPlate::Show(HMONITOR monitor, std::int32_t monitorNumber) {
  if (!core::PlateAllowed(ReadNotificationState(), ForegroundOver(monitor))) return false;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return false;
  const core::Rect bounds = core::PlateBounds(ReadMonitorDensity(monitor), ToRect(info.rcMonitor), ToRect(info.rcWork));
  if (bounds.Width() <= 0 || !EnsureWindow()) return false;
  HWND window = window_.get();
  const bool replacing = Showing();
  text_ = fw::Widen(core::PlateText(monitorNumber));
  highContrast_ = ReadHighContrast();
  animations_ = ReadAnimations();
  times_ = ScreenPlateTimes;
  ChooseFont(bounds.Width());
  SetLayeredWindowAttributes(window, kTransparentKey, core::PlateOpacity(highContrast_), LWA_ALPHA | LWA_COLORKEY);
  // Sized for the monitor it shows on; a plate already showing is moved where it
  // stands in the z-order, never raised again.
  SetWindowPos(window, replacing ? nullptr : HWND_TOPMOST, bounds.left, bounds.top, bounds.Width(), bounds.Height(),
               SWP_NOACTIVATE | (replacing ? SWP_NOZORDER : 0));
  InvalidateRect(window, nullptr, FALSE);
  if (!replacing) ShowWindow(window, SW_SHOWNOACTIVATE);
  shownAt_ = GetTickCount64();
  timer_ =
      SetTimer(window, kStepTimer, std::max<UINT>(core::PlateNextChangeMs(0, times_, animations_), 1), nullptr) != 0;
  if (!timer_) Hide();  // without its timer it would never go
  return timer_;
}

void ScreenPlate::Hide() {
  if (!window_) return;
  if (timer_) KillTimer(window_.get(), kStepTimer);
  timer_ = false;
  ShowWindow(window_.get(), SW_HIDE);
}

bool ScreenPlate::Showing() const { return window_ && IsWindowVisible(window_.get()); }

void ScreenPlate::Step() {
  const ULONGLONG elapsed = GetTickCount64() - shownAt_;
  const auto ms = static_cast<std::uint32_t>(std::min<ULONGLONG>(elapsed, 0xFFFFFFFFu));
  const std::optional<std::uint8_t> alpha = core::PlateAlpha(ms, times_, animations_, highContrast_);
  const std::uint32_t next = core::PlateNextChangeMs(ms, times_, animations_);
  if (!alpha || next == 0) {
    Hide();
    return;
  }
  SetLayeredWindowAttributes(window_.get(), kTransparentKey, *alpha, LWA_ALPHA | LWA_COLORKEY);
  SetTimer(window_.get(), kStepTimer, next, nullptr);
}

void ScreenPlate::ChooseFont(int side) {
  if (font_ && side == fontSide_) return;
  // Two digits fit in the plate's width at this height.
  font_.reset(CreateFontW(-(side * 13 / 20), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI"));
  fontSide_ = side;
}

void ScreenPlate::Paint() {
  HWND window = window_.get();
  const fw::PaintDc paint(window);
  HDC dc = paint.get();
  RECT client{};
  GetClientRect(window, &client);
  const int side = client.right - client.left;
  const COLORREF face = highContrast_ ? GetSysColor(COLOR_WINDOW) : kPlateGreen;
  const COLORREF ink = highContrast_ ? GetSysColor(COLOR_WINDOWTEXT) : kPlateDigit;
  const fw::UniqueBrush key(CreateSolidBrush(kTransparentKey));
  FillRect(dc, &client, key.get());
  const fw::UniqueBrush faceBrush(CreateSolidBrush(face));
  // In high contrast the border is what sets the plate off from any background.
  const int border = highContrast_ ? std::max(2, side / 40) : 1;
  const fw::UniquePen pen(CreatePen(PS_INSIDEFRAME, border, highContrast_ ? ink : face));
  {
    const fw::SelectedObject brushIn(dc, faceBrush.get());
    const fw::SelectedObject penIn(dc, pen.get());
    const int round = side / 5;
    RoundRect(dc, client.left, client.top, client.right, client.bottom, round, round);
  }
  const fw::SelectedObject fontIn(dc, font_.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ink);
  DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

LRESULT CALLBACK ScreenPlate::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* plate = reinterpret_cast<ScreenPlate*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  try {
    switch (message) {
      case WM_NCHITTEST: return HTTRANSPARENT;
      case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
      // The plate was sized for the monitor it shows on; the system's suggestion
      // for another density would undo that.
      case WM_DPICHANGED: return 0;
      case WM_ERASEBKGND: return 1;
      case WM_PAINT:
        if (plate != nullptr && plate->window_) {
          plate->Paint();
          return 0;
        }
        break;
      case WM_TIMER:
        if (plate != nullptr && wParam == kStepTimer) {
          plate->Step();
          return 0;
        }
        break;
      case WM_NCDESTROY: SetWindowLongPtrW(window, GWLP_USERDATA, 0); break;
      default: break;
    }
  } catch (...) {
    fw::ReportException(std::current_exception());
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace dorvane::app
