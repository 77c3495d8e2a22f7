#pragma once
// A low-level mouse hook with a thread of its own. Windows calls such a hook on the
// thread that installed it, from that thread's message retrieval, while the mouse
// of the whole desktop waits for the answer; and it removes the hook without notice
// when the answer comes too late. A thread that does nothing but answer the hook
// answers at once, whatever the user-interface thread is busy with. The thread
// installs the hook, retrieves messages until it is stopped, and removes the hook
// before it ends; the hook procedure runs on it and must hand what it learns to
// other threads without waiting for them.

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "framework/handles.h"

namespace dorvane::fw {

class MouseHookThread {
 public:
  MouseHookThread() = default;
  ~MouseHookThread() { Stop(); }
  MouseHookThread(const MouseHookThread&) = delete;
  MouseHookThread& operator=(const MouseHookThread&) = delete;

  // Starts the thread, which installs `procedure`; returns once the installation
  // was tried. A running thread is stopped first. Throws when no thread can start.
  void Start(HOOKPROC procedure) {
    Begin(procedure);
    AwaitStarted();
  }
  // Start in two halves, so that the caller's own work goes on while the thread
  // starts and installs: Begin returns as soon as the thread exists, AwaitStarted
  // once its installation was tried (at once when it was already).
  void Begin(HOOKPROC procedure);
  void AwaitStarted() noexcept;
  // Removes the hook on its thread and ends that thread, waiting for it.
  void Stop() noexcept;
  // Removes the hook and installs it again on its thread, and waits for that;
  // whether a hook is installed afterwards.
  bool Reinstall() noexcept;

  // The installed hook, null when none is; any thread may ask.
  HHOOK get() const noexcept { return hook_.load(std::memory_order_acquire); }
  explicit operator bool() const noexcept { return get() != nullptr; }
  bool Running() const noexcept { return thread_.joinable(); }
  // How many times a hook was installed, over the object's life.
  int Installs() const noexcept { return installs_.load(std::memory_order_acquire); }
  DWORD ThreadId() const noexcept { return threadId_.load(std::memory_order_acquire); }

 private:
  void Run(HOOKPROC procedure) noexcept;
  // On the thread: removes the hook that `hook` owns, then installs `procedure`.
  void Install(UniqueHook& hook, HOOKPROC procedure) noexcept;
  // On the thread: tells Start or Reinstall that their request is done.
  void Answer() noexcept;
  // Waits for the answer after `before` answers.
  void AwaitAnswer(unsigned before) noexcept;
  unsigned Answers() noexcept;

  std::thread thread_;
  std::atomic<HHOOK> hook_{nullptr};
  std::atomic<DWORD> threadId_{0};
  std::atomic<int> installs_{0};
  std::mutex answerMutex_;
  std::condition_variable answered_;
  unsigned answers_ = 0;             // guarded by answerMutex_
  unsigned answersBeforeStart_ = 0;  // the owner's own: answers_ when the running thread began
};

}  // namespace dorvane::fw
