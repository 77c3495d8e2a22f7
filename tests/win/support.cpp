#include "support.h"

#include "framework/screen.h"

namespace dorvane::test {

void PumpMessages(int milliseconds, const std::function<bool()>& done) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  for (;;) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done && done()) return;
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 10)), QS_ALLINPUT);
  }
}

ProgramFixture::ProgramFixture() : application_(std::make_unique<fw::TApplication>()) {
  app::RegisterProgramClasses();
  application_->OnShowException = [this](const std::wstring& text) { reports_.push_back(text); };
  application_->Initialize();
  application_->SetMainFormOnTaskBar(true);
  app::ScreenChangeSound = [this] { ++sounds_; };
  application_->CreateForm(app::DmMain);
  application_->CreateForm(app::FrmMain);
}

ProgramFixture::~ProgramFixture() {
  application_.reset();
  app::ScreenChangeSound = nullptr;
}

void SendMoveTo(int x, int y) {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // The system maps n in 0..65535 to left + n * width / 65536, rounding down: the
  // smallest n that lands on the pixel is the ceiling below.
  const auto normalise = [](int offset, int size) {
    return static_cast<LONG>((static_cast<long long>(offset) * 65536 + size - 1) / size);
  };
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = normalise(x - left, width);
  input.mi.dy = normalise(y - top, height);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  SendInput(1, &input, sizeof input);
}

void SendClick(DWORD downFlag, DWORD upFlag) {
  INPUT inputs[2]{};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = downFlag;
  inputs[1].mi.dwFlags = upFlag;
  SendInput(2, inputs, sizeof inputs[0]);
}

std::vector<RECT> MonitorRects() {
  std::vector<RECT> rects;
  for (int i = 0; i < fw::Screen->MonitorCount(); ++i) rects.push_back(fw::Screen->Monitors(i)->BoundsRect());
  return rects;
}

}  // namespace dorvane::test
