#include "cli/signal_watch.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <utility>

#include "search/cancel_loop.h"

namespace isci {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

bool ignoredAtStart(int signal) noexcept {
  struct sigaction action {};
  return sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

// Waits up to 50 ms for a watched signal; its number, or -1 when none came.
int nextSignal(const sigset_t& watched, siginfo_t& info) noexcept {
  const timespec pause{0, 50'000'000};
  return sigtimedwait(&watched, &info, &pause);
}

}  // namespace

SignalWatch::SignalWatch(std::function<void()> cancel, std::function<void(int)> giveUp)
    : cancel_(std::move(cancel)), giveUp_(std::move(giveUp)) {
  sigemptyset(&watched_);
  for (const int signal : kSignals) {
    if (ignoredAtStart(signal)) continue;
    sigaddset(&watched_, signal);
    if (wakeSignal_ == 0) wakeSignal_ = signal;
  }
  if (wakeSignal_ == 0) return;
  pthread_sigmask(SIG_BLOCK, &watched_, nullptr);
  thread_ = std::thread([this] { watch(); });
}

// The watch is woken with one of its own signals, queued to its thread alone, which tells it
// apart from the same signal sent by kill.
void SignalWatch::stop() noexcept {
  if (!thread_.joinable()) return;
  stopping_ = true;
  pthread_sigqueue(thread_.native_handle(), wakeSignal_, sigval{});
  thread_.join();
}

bool SignalWatch::isWake(const siginfo_t& info) noexcept {
  return info.si_code == SI_QUEUE && info.si_pid == getpid();
}

void SignalWatch::watch() {
  siginfo_t info{};
  int first = -1;
  while (first < 0 || isWake(info)) {
    if (stopping_) return;
    first = sigwaitinfo(&watched_, &info);  // -1 with EINTR: woken by something else
  }
  signal_ = first;
  const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
  CancelLoop cancels(cancel_);
  for (;;) {
    const int again = nextSignal(watched_, info);
    if ((again > 0 && !isWake(info)) || std::chrono::steady_clock::now() >= deadline) {
      giveUp_(first);
      return;
    }
    if (stopping_) {
      cancels.end();
      if (cancels.ended()) return;
    }
  }
}

}  // namespace isci
