#include "search/cancel_loop.h"

#include <utility>

namespace isci {

namespace {

constexpr std::chrono::milliseconds kCancelPause{50};

}  // namespace

CancelLoop::CancelLoop(std::function<void()> cancel) : state_(std::make_shared<State>()) {
  thread_ = std::thread([state = state_, cancel = std::move(cancel)] {
    std::unique_lock<std::mutex> lock(state->mutex);
    while (!state->ending) {
      lock.unlock();
      cancel();
      lock.lock();
      state->wake.wait_for(lock, kCancelPause, [&] { return state->ending; });
    }
    state->ended = true;
  });
}

CancelLoop::~CancelLoop() {
  end();
  if (ended()) {
    thread_.join();
  } else {
    // Only a process on its way out destroys a loop whose call has not come back; the thread
    // keeps its own state.
    thread_.detach();
  }
}

void CancelLoop::end() noexcept {
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->ending = true;
  }
  state_->wake.notify_all();
}

}  // namespace isci
