#pragma once
// Owners for the Win32 handles that this program creates. Each owner frees its
// handle exactly once and keeps a live count per kind, so tests can show that
// nothing leaks (GetGuiResources is of no help under Wine, where it answers 0).

#include <windows.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace dorvane::fw {

enum class HandleKind : std::size_t {
  Window,
  Icon,
  GdiObject,
  DeviceContext,
  Hook,
  WinEventHook,
  Menu,
  Module,
  File,
  FileSearch,
  KernelObject,
  RegistryKey,
  Count
};

// Atomic: the mouse hook's thread installs and removes its hook too.
class HandleCounts {
 public:
  static void Created(HandleKind kind) noexcept { counts_[Index(kind)].fetch_add(1, std::memory_order_relaxed); }
  static void Released(HandleKind kind) noexcept { counts_[Index(kind)].fetch_sub(1, std::memory_order_relaxed); }
  static long Live(HandleKind kind) noexcept { return counts_[Index(kind)].load(std::memory_order_relaxed); }

 private:
  static constexpr std::size_t Index(HandleKind kind) { return static_cast<std::size_t>(kind); }
  static inline std::array<std::atomic<long>, static_cast<std::size_t>(HandleKind::Count)> counts_{};
};

template <typename Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() noexcept = default;
  explicit UniqueHandle(Handle handle) noexcept : handle_(Checked(handle)) {
    if (handle_) HandleCounts::Created(Traits::kKind);
  }
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, Handle{});
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Handle get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != Handle{}; }

  void reset(Handle handle = Handle{}) noexcept {
    if (handle_) {
      Traits::Free(handle_);
      HandleCounts::Released(Traits::kKind);
    }
    handle_ = Checked(handle);
    if (handle_) HandleCounts::Created(Traits::kKind);
  }

  // For a handle that the system has already freed (a child window destroyed with
  // its parent): forget it without freeing it again.
  void Forget() noexcept {
    if (handle_) HandleCounts::Released(Traits::kKind);
    handle_ = Handle{};
  }

 private:
  // Kinds whose failure value is not null (a file's is INVALID_HANDLE_VALUE) are
  // held as null, so that an owner tests true exactly when it holds a handle.
  static Handle Checked(Handle handle) noexcept {
    if constexpr (requires { Traits::Invalid(); }) {
      if (handle == Traits::Invalid()) return Handle{};
    }
    return handle;
  }

  Handle handle_{};
};

struct WindowTraits {
  using Handle = HWND;
  static constexpr HandleKind kKind = HandleKind::Window;
  static void Free(HWND h) noexcept { DestroyWindow(h); }
};
struct IconTraits {
  using Handle = HICON;
  static constexpr HandleKind kKind = HandleKind::Icon;
  static void Free(HICON h) noexcept { DestroyIcon(h); }
};
template <typename T>
struct GdiObjectTraits {
  using Handle = T;
  static constexpr HandleKind kKind = HandleKind::GdiObject;
  static void Free(T h) noexcept { DeleteObject(h); }
};
struct MemoryDcTraits {
  using Handle = HDC;
  static constexpr HandleKind kKind = HandleKind::DeviceContext;
  static void Free(HDC h) noexcept { DeleteDC(h); }
};
struct HookTraits {
  using Handle = HHOOK;
  static constexpr HandleKind kKind = HandleKind::Hook;
  static void Free(HHOOK h) noexcept { UnhookWindowsHookEx(h); }
};
struct WinEventHookTraits {
  using Handle = HWINEVENTHOOK;
  static constexpr HandleKind kKind = HandleKind::WinEventHook;
  static void Free(HWINEVENTHOOK h) noexcept { UnhookWinEvent(h); }
};
struct MenuTraits {
  using Handle = HMENU;
  static constexpr HandleKind kKind = HandleKind::Menu;
  static void Free(HMENU h) noexcept { DestroyMenu(h); }
};
struct ModuleTraits {
  using Handle = HMODULE;
  static constexpr HandleKind kKind = HandleKind::Module;
  static void Free(HMODULE h) noexcept { FreeLibrary(h); }
};

struct FileTraits {
  using Handle = HANDLE;
  static constexpr HandleKind kKind = HandleKind::File;
  static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Free(HANDLE h) noexcept { CloseHandle(h); }
};
struct FileSearchTraits {
  using Handle = HANDLE;
  static constexpr HandleKind kKind = HandleKind::FileSearch;
  static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Free(HANDLE h) noexcept { FindClose(h); }
};
// A process, thread, event or other kernel object whose failure value is null.
struct KernelObjectTraits {
  using Handle = HANDLE;
  static constexpr HandleKind kKind = HandleKind::KernelObject;
  static void Free(HANDLE h) noexcept { CloseHandle(h); }
};

struct RegistryKeyTraits {
  using Handle = HKEY;
  static constexpr HandleKind kKind = HandleKind::RegistryKey;
  static void Free(HKEY h) noexcept { RegCloseKey(h); }
};

using UniqueWindow = UniqueHandle<WindowTraits>;
using UniqueIcon = UniqueHandle<IconTraits>;
using UniqueFont = UniqueHandle<GdiObjectTraits<HFONT>>;
using UniqueBrush = UniqueHandle<GdiObjectTraits<HBRUSH>>;
using UniquePen = UniqueHandle<GdiObjectTraits<HPEN>>;
using UniqueBitmap = UniqueHandle<GdiObjectTraits<HBITMAP>>;
using UniqueMemoryDc = UniqueHandle<MemoryDcTraits>;
using UniqueHook = UniqueHandle<HookTraits>;
using UniqueWinEventHook = UniqueHandle<WinEventHookTraits>;
using UniqueMenu = UniqueHandle<MenuTraits>;
using UniqueModule = UniqueHandle<ModuleTraits>;
// A file or device from CreateFileW.
using UniqueFile = UniqueHandle<FileTraits>;
// A directory listing from FindFirstFileW.
using UniqueFileSearch = UniqueHandle<FileSearchTraits>;
// A process or thread from CreateProcessW, an event from CreateEventW...
using UniqueKernelObject = UniqueHandle<KernelObjectTraits>;
// A key from RegOpenKeyExW or RegCreateKeyExW.
using UniqueRegistryKey = UniqueHandle<RegistryKeyTraits>;

// A window's device context from GetDC, given back with ReleaseDC.
class WindowDc {
 public:
  explicit WindowDc(HWND window) noexcept : window_(window), dc_(GetDC(window)) {
    if (dc_) HandleCounts::Created(HandleKind::DeviceContext);
  }
  ~WindowDc() {
    if (dc_) {
      ReleaseDC(window_, dc_);
      HandleCounts::Released(HandleKind::DeviceContext);
    }
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const noexcept { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// BeginPaint/EndPaint for one WM_PAINT.
class PaintDc {
 public:
  explicit PaintDc(HWND window) noexcept : window_(window), dc_(BeginPaint(window, &ps_)) {}
  ~PaintDc() { EndPaint(window_, &ps_); }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  HDC get() const noexcept { return dc_; }
  const RECT& Area() const noexcept { return ps_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// Selects an object into a DC for one scope and puts the previous one back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectedObject() { SelectObject(dc_, previous_); }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// Saves a DC's state (clip region, colours, mode) for one scope.
class SavedDc {
 public:
  explicit SavedDc(HDC dc) noexcept : dc_(dc), saved_(SaveDC(dc)) {}
  ~SavedDc() { RestoreDC(dc_, saved_); }
  SavedDc(const SavedDc&) = delete;
  SavedDc& operator=(const SavedDc&) = delete;

 private:
  HDC dc_;
  int saved_;
};

}  // namespace dorvane::fw
