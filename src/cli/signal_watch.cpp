/*
 * Runs one thread in two phases: it waits for a watched signal, a wake-up or a step's deadline,
 * and once a signal has come it polls the clock and further signals while the cancel calls run
 * elsewhere. Other threads reach it through atomics: startStep() and stop() store their value
 * first and queue the wake-up after, so that the woken wait finds it.
 */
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

SignalWatch::SignalWatch(std::function<void()> cancel, std::function<void(int)> giveUp,
                         std::function<void()> overdue)
    : cancel_(std::move(cancel)), giveUp_(std::move(giveUp)), overdue_(std::move(overdue)) {
  sigemptyset(&watched_);
  for (const int signal : kSignals) {
    if (ignoredAtStart(signal)) continue;
    sigaddset(&watched_, signal);
    if (wakeSignal_ == 0) wakeSignal_ = signal;
  }
  if (wakeSignal_ == 0) return;
  // Done before the thread starts, which inherits the mask; an unblocked signal would take its
  // usual action instead of staying pending for sigwaitinfo.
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

// The watch is woken to take the new deadline into its wait.
void SignalWatch::startStep(std::chrono::steady_clock::duration limit) noexcept {
  deadline_ = (std::chrono::steady_clock::now() + limit).time_since_epoch().count();
  if (thread_.joinable()) pthread_sigqueue(thread_.native_handle(), wakeSignal_, sigval{});
}

bool SignalWatch::pastDeadline() const noexcept {
  const auto deadline = deadline_.load();
  return deadline != kNoDeadline &&
         std::chrono::steady_clock::now().time_since_epoch().count() >= deadline;
}

int SignalWatch::waitFirst(siginfo_t& info) noexcept {
  const auto deadline = deadline_.load();
  if (deadline == kNoDeadline) return sigwaitinfo(&watched_, &info);  // -1 with EINTR
  const auto left = std::chrono::steady_clock::duration(deadline) -
                    std::chrono::steady_clock::now().time_since_epoch();
  // Sends watch() round its loop again, where pastDeadline() now holds.
  if (left <= left.zero()) return -1;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  // With 2.5 s left this is 2 s and 500,000,000 ns, since the nanoseconds must stay below one
  // second.
  const timespec pause{static_cast<time_t>(seconds.count()),
                       static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
  return sigtimedwait(&watched_, &info, &pause);
}

void SignalWatch::watch() {
  siginfo_t info{};
  int first = -1;
  while (first < 0 || isWake(info)) {
    // Looked at before the deadline, so that a search that has ended is not taken for overdue.
    if (stopping_) return;
    if (pastDeadline() && overdue_) {
      overdue_();
      return;
    }
    first = waitFirst(info);
  }
  // Recorded before the cancel calls begin, so that a search failing because of one finds signal()
  // already set.
  signal_ = first;
  const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
  CancelLoop cancels(cancel_);
  for (;;) {
    const int again = nextSignal(watched_, info);
    // A wake-up from startStep() or stop() does not count as the second signal.
    if ((again > 0 && !isWake(info)) || std::chrono::steady_clock::now() >= deadline) {
      giveUp_(first);
      return;
    }
    // Looked at in each round, since a cancel call may still be under way; until it ends, the
    // grace keeps running.
    if (stopping_) {
      cancels.end();
      if (cancels.ended()) return;
    }
  }
}

}  // namespace isci
