#pragma once

#include <signal.h>

#include <stdexcept>
#include <string>

namespace testsupport {

// Stops a server's process (SIGSTOP) for as long as it lives, or until resume(): a server that
// answers nothing at all, not even a cancel. It goes on again on the way out whatever the test
// did meanwhile.
class ProcessPause {
 public:
  explicit ProcessPause(int pid) : pid_(pid) {
    if (pid_ <= 0 || ::kill(pid_, SIGSTOP) != 0)
      throw std::runtime_error("cannot stop process " + std::to_string(pid));
  }
  ProcessPause(const ProcessPause&) = delete;
  ProcessPause& operator=(const ProcessPause&) = delete;
  ~ProcessPause() { resume(); }

  // Lets the process go on.
  void resume() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
    pid_ = -1;
  }

 private:
  int pid_;
};

}  // namespace testsupport
