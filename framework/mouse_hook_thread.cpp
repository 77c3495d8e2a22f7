#include "framework/mouse_hook_thread.h"

#include <chrono>

#include "framework/messages.h"

namespace dorvane::fw {
namespace {

// The thread answers within microseconds; a thread that cannot start its message
// loop at all must not hold the caller for ever.
constexpr auto kAnswerTimeout = std::chrono::seconds(5);

}  // namespace

void MouseHookThread::Begin(HOOKPROC procedure) {
  Stop();
  answersBeforeStart_ = Answers();
  thread_ = std::thread([this, procedure]() noexcept { Run(procedure); });
}

void MouseHookThread::AwaitStarted() noexcept {
  if (thread_.joinable()) AwaitAnswer(answersBeforeStart_);
}

void MouseHookThread::Stop() noexcept {
  if (!thread_.joinable()) return;
  // Only the thread's first answer tells where to post.
  AwaitStarted();
  // WM_QUIT ends the loop; the hook is then removed on its own thread. The queue
  // exists before the thread answers its start, so the post only fails for a
  // thread that never got that far and ends by itself.
  PostThreadMessageW(threadId_.load(std::memory_order_acquire), WM_QUIT, 0, 0);
  try {
    thread_.join();
  } catch (...) {
    // Only a thread that cannot be joined throws here; there is nothing to wait for.
    thread_.detach();
  }
  threadId_.store(0, std::memory_order_release);
}

bool MouseHookThread::Reinstall() noexcept {
  if (!thread_.joinable()) return false;
  AwaitStarted();
  const unsigned before = Answers();
  if (!PostThreadMessageW(threadId_.load(std::memory_order_acquire), kReinstallHookMessage, 0, 0)) return false;
  AwaitAnswer(before);
  return get() != nullptr;
}

void MouseHookThread::Run(HOOKPROC procedure) noexcept {
  MSG message{};
  // The thread's queue, before anyone may post to it.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  // The whole desktop's mouse waits while the hook runs: its answer goes first.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  threadId_.store(GetCurrentThreadId(), std::memory_order_release);
  UniqueHook hook;
  Install(hook, procedure);
  Answer();
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (message.hwnd == nullptr && message.message == kReinstallHookMessage) {
      Install(hook, procedure);
      Answer();
      continue;
    }
    DispatchMessageW(&message);
  }
  hook_.store(nullptr, std::memory_order_release);
  hook.reset();
}

void MouseHookThread::Install(UniqueHook& hook, HOOKPROC procedure) noexcept {
  hook_.store(nullptr, std::memory_order_release);
  // A hook that the system already removed fails to unhook, harmlessly.
  hook.reset();
  hook.reset(SetWindowsHookExW(WH_MOUSE_LL, procedure, GetModuleHandleW(nullptr), 0));
  hook_.store(hook.get(), std::memory_order_release);
  if (hook) installs_.fetch_add(1, std::memory_order_acq_rel);
}

void MouseHookThread::Answer() noexcept {
  try {
    const std::lock_guard lock(answerMutex_);
    ++answers_;
  } catch (...) {
    // A mutex that cannot be locked leaves the waiter to its time-out.
    return;
  }
  answered_.notify_all();
}

unsigned MouseHookThread::Answers() noexcept {
  try {
    const std::lock_guard lock(answerMutex_);
    return answers_;
  } catch (...) {
    return 0;
  }
}

void MouseHookThread::AwaitAnswer(unsigned before) noexcept {
  try {
    std::unique_lock lock(answerMutex_);
    answered_.wait_for(lock, kAnswerTimeout, [&] { return answers_ != before; });
  } catch (...) {
    // As for a time-out: the caller reads the hook as it is.
  }
}

}  // namespace dorvane::fw
