#pragma once

#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace isci {

// Takes SIGINT, SIGTERM and SIGHUP from every thread and waits for them on a thread of its own,
// since stopping a statement (SQLCancel) is not safe inside a signal handler. A signal that was
// ignored when the program started (nohup, or a background job of a non-interactive shell)
// stays ignored. At the first one it records the signal and has `cancel` called on a further
// thread (see CancelLoop) until stop() says the search has ended, while the watch keeps only
// the clock and the signals: when the search and the cancel calls have not ended kStopGrace
// after the signal, or at a second signal, it calls `giveUp`, which must end the process.
//
// It also keeps a deadline for a step that no cancel reaches (a login waiting for an answer):
// when the deadline passes before the step has ended and before any signal, it calls `overdue`,
// which must end the process. With every signal ignored there is no thread, and no deadline.
class SignalWatch {
 public:
  // Blocks the watched signals in the calling thread, and so in every thread started from it
  // later: construct it before any other thread exists.
  SignalWatch(std::function<void()> cancel, std::function<void(int signal)> giveUp,
              std::function<void()> overdue = {});
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;
  ~SignalWatch() { stop(); }

  // Ends the watch once the search has ended; returns once no cancel call is under way, or
  // not at all when the grace runs out first. A signal after this is left blocked.
  void stop() noexcept;

  // Gives the step about to start until `limit` from now to end, when endStep() is to say so.
  void startStep(std::chrono::steady_clock::duration limit) noexcept;
  // The step has ended, either way: its deadline no longer holds.
  void endStep() noexcept { deadline_ = kNoDeadline; }

  // The signal that came during the watch, or 0.
  int signal() const noexcept { return signal_.load(); }

 private:
  void watch();
  // True when `info` is the watch's own wake-up (stop()'s or startStep()'s) rather than a
  // signal from outside.
  static bool isWake(const siginfo_t& info) noexcept;
  // Waits for the first watched signal, or a wake-up; its number, or -1 when the wait ended
  // without one. Waits no longer than the step's deadline.
  int waitFirst(siginfo_t& info) noexcept;
  // True once a step's deadline has passed.
  bool pastDeadline() const noexcept;

  static constexpr std::chrono::steady_clock::rep kNoDeadline = 0;

  std::function<void()> cancel_;
  std::function<void(int)> giveUp_;
  std::function<void()> overdue_;
  sigset_t watched_;
  int wakeSignal_ = 0;  // 0 when every signal is ignored and nothing is watched
  std::atomic<int> signal_{0};
  std::atomic<bool> stopping_{false};
  // The step's deadline as the steady clock's count, or kNoDeadline.
  std::atomic<std::chrono::steady_clock::rep> deadline_{kNoDeadline};
  std::thread thread_;
};

}  // namespace isci
