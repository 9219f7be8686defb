#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct CliResult {
  int status = -1;  // the exit status, or 128 + the signal that ended the process
  std::string out;
  std::string err;
  long peakMemoryKb = 0;  // the process's largest resident set
};

// How a started isci-cli's environment differs from the test's: "NAME=value" sets a variable,
// a bare "NAME" removes it.
using EnvironmentChanges = std::vector<std::string>;

// Runs isci-cli with `args`, with ISCI_PASSWORD set to `password` or removed and with `changes`;
// its standard output is captured, or goes to the file `stdoutPath` when one is given.
CliResult runCli(const std::vector<std::string>& args, const std::optional<std::string>& password,
                 const EnvironmentChanges& changes = {}, const std::string& stdoutPath = "");

// Runs `program` (a path, or a name looked up in PATH) with `args` as runCli runs isci-cli.
CliResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const EnvironmentChanges& changes = {}, const std::string& stdoutPath = "");

// isci-cli started in the background (set up as runCli sets it up), its standard output read as
// it arrives, through a pipe or a pseudo-terminal, and its standard error kept for the end.
class CliProcess {
 public:
  enum class Output { Pipe, Terminal };

  // With a `launcher`, a command (its first word a full path) that ends by running isci-cli in
  // its own process, such as nohup.
  CliProcess(const std::vector<std::string>& args, const std::optional<std::string>& password,
             Output output, const EnvironmentChanges& changes = {},
             const std::vector<std::string>& launcher = {});
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;
  // Kills a process that is still running.
  ~CliProcess();

  // Reads standard output until it holds `text`; false when `limit` passed or the output ended
  // first.
  bool readUntil(std::string_view text, std::chrono::milliseconds limit);

  // What standard output has brought so far.
  const std::string& out() const noexcept { return out_; }

  // True while the process has not ended.
  bool running();

  // Sends `signal` to the process.
  void signal(int signal);

  // Stops reading standard output, as a reader that goes away does.
  void closeOutput();

  // Reads the rest of standard output and waits for the end; a process still running after
  // `limit` is killed.
  CliResult finish(std::chrono::milliseconds limit = std::chrono::seconds(60));

 private:
  void readFor(std::chrono::milliseconds limit, std::string_view until);

  pid_t pid_ = -1;
  std::optional<int> waitStatus_;
  int outFd_ = -1;
  bool outEnded_ = false;
  std::string out_;
  std::string dir_;
};

// A way to interrupt a search that no cancel reaches, and how soon after its last signal the
// program must have ended.
struct InterruptCase {
  const char* name;
  bool secondSignal;  // a second SIGINT 300 ms after the first
  std::chrono::milliseconds within;
};

// One SIGINT, which ends the program once the grace (3 s) has passed; two, the second of which
// ends it at once, well before the grace would (the bound leaves room for valgrind).
inline const InterruptCase kUnansweredInterrupts[] = {
    {"one signal", false, std::chrono::seconds(5)},
    {"a second signal", true, std::chrono::seconds(2)}};

// What an interrupted isci-cli left, and the time from the last signal to its end.
struct Interrupted {
  CliResult result;
  std::chrono::milliseconds took{};
};

// Interrupts `cli` as `how` says and waits for its end; prints the time it took, headed by
// `what`, which says what keeps the cancel from getting through.
Interrupted interrupt(CliProcess& cli, const InterruptCase& how, const char* what);

}  // namespace testsupport
