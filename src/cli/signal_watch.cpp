#include "cli/signal_watch.h"

#include <pthread.h>
#include <signal.h>

#include <ctime>
#include <utility>

namespace isci {

namespace {

sigset_t watchedSignals() noexcept {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// The watch wakes its thread with one of the watched signals, sent to that thread alone.
constexpr int kWakeSignal = SIGHUP;

}  // namespace

SignalWatch::SignalWatch(std::function<void()> cancel, std::function<void(int)> giveUp,
                         std::chrono::milliseconds grace)
    : cancel_(std::move(cancel)), giveUp_(std::move(giveUp)), grace_(grace) {
  const sigset_t set = watchedSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  thread_ = std::thread([this] { watch(); });
}

void SignalWatch::stop() noexcept {
  if (!thread_.joinable()) return;
  stopping_ = true;
  pthread_kill(thread_.native_handle(), kWakeSignal);
  thread_.join();
}

void SignalWatch::watch() {
  const sigset_t set = watchedSignals();
  int first = -1;
  while (first < 0) {  // -1 with EINTR: woken by something else
    first = sigwaitinfo(&set, nullptr);
    if (stopping_) return;
  }
  signal_ = first;
  const auto deadline = std::chrono::steady_clock::now() + grace_;
  for (;;) {
    cancel_();
    const timespec pause{0, 50'000'000};
    const int again = sigtimedwait(&set, nullptr, &pause);
    if (stopping_) return;
    if (again > 0 || std::chrono::steady_clock::now() >= deadline) {
      giveUp_(first);
      return;
    }
  }
}

}  // namespace isci
