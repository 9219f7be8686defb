#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace isci {

// Takes SIGINT, SIGTERM and SIGHUP from every thread and waits for them on a thread of its own,
// since stopping a statement (SQLCancel) is not safe inside a signal handler. At the first one
// it records the signal and calls `cancel` every 50 ms, so that a statement started just after
// a call is stopped too, until stop() says the search has ended. When the search has not ended
// `grace` after the signal, or at a second signal, it calls `giveUp`, which must end the process.
class SignalWatch {
 public:
  // Blocks the three signals in the calling thread, and so in every thread started from it
  // later: construct it before any other thread exists.
  SignalWatch(std::function<void()> cancel, std::function<void(int signal)> giveUp,
              std::chrono::milliseconds grace = std::chrono::seconds(3));
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;
  ~SignalWatch() { stop(); }

  // Ends the watch once the search has ended; a signal after this is left blocked.
  void stop() noexcept;

  // The signal that came during the watch, or 0.
  int signal() const noexcept { return signal_.load(); }

 private:
  void watch();

  std::function<void()> cancel_;
  std::function<void(int)> giveUp_;
  std::chrono::milliseconds grace_;
  std::atomic<int> signal_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace isci
