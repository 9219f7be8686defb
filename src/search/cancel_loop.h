#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace isci {

// How long a stopped search is given to end before the program ends without it.
inline constexpr std::chrono::seconds kStopGrace{3};

// Calls `cancel` on a thread of its own, at once and then every 50 ms until end(), so that a
// statement started just after one call is stopped by the next. A driver's cancel may wait on
// the server for as long as the server is silent; that holds up this thread alone, never the
// one that keeps the clock.
class CancelLoop {
 public:
  explicit CancelLoop(std::function<void()> cancel);
  CancelLoop(const CancelLoop&) = delete;
  CancelLoop& operator=(const CancelLoop&) = delete;
  // Ends the loop and waits for its thread: destroy it only once ended(), unless the process is
  // ending, where a call that has not come back is left to the end.
  ~CancelLoop();

  // Asks for no further call; the call under way, if any, runs on.
  void end() noexcept;

  // True once end() was asked for and the last call has come back.
  bool ended() const noexcept { return state_->ended.load(); }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable wake;
    bool ending = false;  // guarded by mutex
    std::atomic<bool> ended{false};
  };

  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace isci
