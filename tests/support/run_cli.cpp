/*
 * Starts a program as a child process and collects its exit status, standard output and standard
 * error for a test. The blocking runs send both streams to files in a temporary folder, wait, and
 * then read the files back. A CliProcess instead reads standard output through a pipe or
 * pseudo-terminal as it arrives and keeps just standard error in a file. Both go through one
 * spawning helper, which builds the arguments, environment and signal state. A child can be reaped
 * once, so CliProcess stores the wait status when it gets it, and its later steps look there
 * first.
 */
#include "support/run_cli.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

// A file that cannot be opened gives an empty string, because both iterators then compare equal at
// once.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string temporaryFolder() {
  char dir[] = "/tmp/isci-cli-XXXXXX";
  if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp failed");
  return dir;
}

// The files go first because rmdir removes only an empty folder; unlink simply fails for one that
// was never made, such as "out" after a CliProcess.
void removeFolder(const std::string& dir) {
  unlink((dir + "/out").c_str());
  unlink((dir + "/err").c_str());
  rmdir(dir.c_str());
}

// Without a '=' find gives npos and substr takes the whole text, so "A=1" and "A" both give "A".
std::string nameOf(const std::string& variable) { return variable.substr(0, variable.find('=')); }

// The changes that give isci-cli `password`, or none, on top of `changes`.
EnvironmentChanges withPassword(const EnvironmentChanges& changes,
                                const std::optional<std::string>& password) {
  // An empty password still sets the variable, as "ISCI_PASSWORD="; a missing one adds the bare
  // name, which drops the inherited variable.
  EnvironmentChanges all = changes;
  all.push_back(password ? "ISCI_PASSWORD=" + *password : "ISCI_PASSWORD");
  return all;
}

// Starts `program`, through `launcher` when one is given, with the file actions given; the
// signals it handles start as a shell leaves them for a command in the foreground, whatever the
// test runner did with its own.
pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const EnvironmentChanges& all, const posix_spawn_file_actions_t& actions,
                   const std::vector<std::string>& launcher = {}) {
  // The launcher's words come first, so its first word is what gets started, and the program and
  // its arguments become the launcher's own arguments.
  std::vector<std::string> argv = launcher;
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  // These pointers lead into the strings of argv, which must stay unchanged until the spawn is
  // done.
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    bool changed = false;
    // Only the names are compared, so an inherited variable is left out whether the change sets it
    // anew or removes it.
    for (const std::string& change : all) changed = changed || nameOf(change) == nameOf(*e);
    if (!changed) env.emplace_back(*e);
  }
  for (const std::string& change : all)
    if (change.find('=') != std::string::npos) env.push_back(change);
  std::vector<char*> cenv;
  for (std::string& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, handled;
  sigemptyset(&none);
  sigemptyset(&handled);
  // Ignored signals and the signal mask pass through exec, so a runner that ignores or blocks
  // SIGINT would otherwise start a child that SIGINT cannot reach.
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&handled, s);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &handled);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int failed =
      posix_spawnp(&pid, cargv.front(), &actions, &attributes, cargv.data(), cenv.data());
  posix_spawnattr_destroy(&attributes);
  if (failed) throw std::runtime_error("posix_spawn failed");
  return pid;
}

int exitStatus(int waitStatus) {
  // For example, a process ended by SIGKILL (9) gives 137, as a shell reports it.
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

}  // namespace

CliResult runCli(const std::vector<std::string>& args, const std::optional<std::string>& password,
                 const EnvironmentChanges& changes, const std::string& stdoutPath) {
  return runProgram(ISCI_CLI_PATH, args, withPassword(changes, password), stdoutPath);
}

CliResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const EnvironmentChanges& changes, const std::string& stdoutPath) {
  const std::string dir = temporaryFolder();
  // A file named by the caller is neither read back nor removed, and result.out then stays empty.
  const std::string out = stdoutPath.empty() ? dir + "/out" : stdoutPath;
  const std::string err = dir + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  CliResult result;
  // When the program cannot be started, the result keeps its default status of -1, and the
  // clean-up below still runs.
  try {
    const pid_t pid = spawnProgram(program, args, changes, actions);
    int status = 0;
    struct rusage usage = {};
    wait4(pid, &status, 0, &usage);
    result.peakMemoryKb = usage.ru_maxrss;
    result.status = exitStatus(status);
  } catch (const std::exception&) {
  }
  posix_spawn_file_actions_destroy(&actions);
  if (stdoutPath.empty()) result.out = slurp(out);
  result.err = slurp(err);
  removeFolder(dir);
  return result;
}

CliProcess::CliProcess(const std::vector<std::string>& args,
                       const std::optional<std::string>& password, Output output,
                       const EnvironmentChanges& changes, const std::vector<std::string>& launcher)
    : dir_(temporaryFolder()) {
  int ours = -1, theirs = -1;
  if (output == Output::Pipe) {
    int fds[2];
    // Close-on-exec keeps both ends out of the started program, which gets only the copy that dup2
    // makes as descriptor 1. A stray writing end would keep the output from ever ending.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    ours = fds[0];
    theirs = fds[1];
  } else {
    // Raw, so that the terminal passes the bytes on as they were written.
    termios raw = {};
    cfmakeraw(&raw);
    if (openpty(&ours, &theirs, nullptr, &raw, nullptr) != 0)
      throw std::runtime_error("openpty failed");
    fcntl(ours, F_SETFD, FD_CLOEXEC);
    fcntl(theirs, F_SETFD, FD_CLOEXEC);
  }
  outFd_ = ours;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, theirs, 1);
  const std::string err = dir_ + "/err";
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  try {
    pid_ = spawnProgram(ISCI_CLI_PATH, args, withPassword(changes, password), actions, launcher);
  } catch (...) {
    posix_spawn_file_actions_destroy(&actions);
    close(theirs);
    throw;
  }
  posix_spawn_file_actions_destroy(&actions);
  // Only the process holds the writing end now, so its end ends the output.
  close(theirs);
}

CliProcess::~CliProcess() {
  // A child already reaped is left alone, since its process id may belong to another process by
  // now.
  if (pid_ > 0 && !waitStatus_) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (outFd_ >= 0) close(outFd_);
  removeFolder(dir_);
}

void CliProcess::readFor(std::chrono::milliseconds limit, std::string_view until) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The whole of out_ is searched each time, so a text split between two reads is found, and one
  // that came earlier returns at once. An empty `until` reads to the end or the limit.
  while (!outEnded_ && outFd_ >= 0 && (until.empty() || out_.find(until) == std::string::npos)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd p{outFd_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, where the deadline decides.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(outFd_, buffer, sizeof buffer);
    if (n > 0)
      out_.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR)  // a terminal whose last writer has gone answers EIO
      outEnded_ = true;
  }
}

bool CliProcess::readUntil(std::string_view text, std::chrono::milliseconds limit) {
  readFor(limit, text);
  return out_.find(text) != std::string::npos;
}

bool CliProcess::running() {
  if (waitStatus_) return false;
  int status = 0;
  // WNOHANG gives 0 while the child runs, so only its own id means that `status` was filled in.
  if (waitpid(pid_, &status, WNOHANG) == pid_) waitStatus_ = status;
  return !waitStatus_;
}

void CliProcess::signal(int signal) { ::kill(pid_, signal); }

void CliProcess::closeOutput() {
  if (outFd_ >= 0) close(outFd_);
  // With -1 here, readFor no longer reads and the destructor does not close the number a second
  // time.
  outFd_ = -1;
}

CliResult CliProcess::finish(std::chrono::milliseconds limit) {
  // The output is drained before the wait, because a child blocked on a full pipe would never end.
  // Reading and waiting each get the whole `limit`, so a call can take about twice as long.
  readFor(limit, "");
  if (running()) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (running()) ::kill(pid_, SIGKILL);
  }
  if (!waitStatus_) {
    int status = 0;
    waitpid(pid_, &status, 0);
    waitStatus_ = status;
  }
  CliResult result;
  result.status = exitStatus(*waitStatus_);
  result.out = out_;
  result.err = slurp(dir_ + "/err");
  return result;
}

Interrupted interrupt(CliProcess& cli, const InterruptCase& how, const char* what) {
  cli.signal(SIGINT);
  auto from = std::chrono::steady_clock::now();
  if (how.secondSignal) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The clock starts again, so the 300 ms between the signals are not counted in `took`.
    from = std::chrono::steady_clock::now();
    cli.signal(SIGINT);
  }
  Interrupted ended;
  ended.result = cli.finish(std::chrono::seconds(30));
  ended.took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - from);
  std::printf("%s, %s: isci-cli ended within %lld ms\n", what, how.name,
              static_cast<long long>(ended.took.count()));
  return ended;
}

}  // namespace testsupport
