/*
 * Disturbs the test stack's PostgreSQL server in set ways and brings it back. pg_ctl stops and
 * starts the whole server, while separate raw connections look in pg_stat_activity for sessions
 * that are asleep or idle in a transaction and end them. The memo field expressions are what put a
 * search to sleep so that those queries can find it. Each such query leaves out its own session by
 * pg_backend_pid().
 */
#include "support/postgres_faults.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "support/backend.h"
#include "support/raw_odbc.h"

namespace testsupport {

namespace {

// Runs the stack's pg_ctl (exported by scripts/test) with `arguments`.
void pgCtl(const std::string& arguments) {
  const char* ctl = std::getenv("ISCI_PG_CTL");
  if (!ctl) throw std::runtime_error("ISCI_PG_CTL is not set: scripts/test starts the server");
  const std::string command = std::string(ctl) + " " + arguments + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: pg_ctl " + arguments);
}

// `column`, read after a sleep of `seconds` on the rows where `condition` holds.
std::string sleepingWhere(const std::string& column, const std::string& condition,
                          const std::string& seconds) {
  // pg_sleep's void result casts to an empty string, so the column's text is the same whether or
  // not the row slept.
  return column + " || case when " + condition + " then cast(pg_sleep(" + seconds +
         ") as text) else '' end";
}

}  // namespace

int postmasterPid() {
  const char* ctl = std::getenv("ISCI_PG_CTL");
  if (!ctl) throw std::runtime_error("ISCI_PG_CTL is not set: scripts/test starts the server");
  FILE* status = popen((std::string(ctl) + " status 2>/dev/null").c_str(), "r");
  if (!status) throw std::runtime_error("failed: pg_ctl status");
  std::string said;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, status)) said += buffer;
  pclose(status);
  // From "server is running (PID: 123)" the six characters of the mark are skipped, and stoi stops
  // at the closing bracket, giving 123.
  const std::size_t at = said.find("(PID: ");
  if (at == std::string::npos) throw std::runtime_error("pg_ctl status: " + said);
  return std::stoi(said.substr(at + 6));
}

ServerOutage::ServerOutage() {
  // Fast mode disconnects the clients instead of waiting for them to leave.
  pgCtl("stop -m fast");
  down_ = true;
}

ServerOutage::~ServerOutage() {
  // An exception must not leave a destructor, so a failed start is dropped here; a test that has
  // to know calls end() itself.
  try {
    end();
  } catch (...) {
  }
}

void ServerOutage::end() {
  if (!down_) return;
  pgCtl("start");
  // Cleared only after the start has worked, so that when end() throws, the destructor tries once
  // more.
  down_ = false;
}

SessionKiller::SessionKiller(std::chrono::seconds limit) {
  watch_ = std::thread([this, limit] {
    const std::string admin = connectionStringFor(backend().request());
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      const std::optional<std::string> pid =
          rawScalar(admin,
                    "select pid from pg_stat_activity where datname = current_database() and "
                    "wait_event = 'PgSleep' and pid <> pg_backend_pid() limit 1");
      if (pid) {
        // Waits until the process has gone, so the search meets a closed link.
        rawScalar(admin, "select pg_terminate_backend(" + *pid + ", 10000)");
        killed_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
}

// Destroying a joinable std::thread ends the program, and the watch uses this object's members, so
// it is waited for here too.
SessionKiller::~SessionKiller() { join(); }

bool SessionKiller::join() {
  if (watch_.joinable()) watch_.join();
  return killed_;
}

bool killIdleSession() {
  const std::optional<std::string> pid =
      rawScalar(connectionStringFor(backend().request()),
                "select pid from pg_stat_activity where datname = current_database() and "
                "state = 'idle in transaction' and pid <> pg_backend_pid() limit 1");
  // The pid comes from the server, so the signal works only when that server runs on this machine
  // under a user this process may signal.
  return pid && ::kill(static_cast<pid_t>(std::stol(*pid)), SIGKILL) == 0;
}

void waitForServer() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    try {
      if (rawScalar(connectionStringFor(backend().request()), "select 1") == "1") return;
    } catch (const std::exception&) {
      // Until the deadline an error means the server is not up yet; after it, the last error goes
      // to the caller.
      if (std::chrono::steady_clock::now() > until) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::string sleepingMemoField(const std::string& column, const std::string& key, int row,
                              int seconds) {
  return sleepingWhere(column, key + " = " + std::to_string(row), std::to_string(seconds));
}

std::string slowMemoField(const std::string& column, const std::string& key, int row,
                          double seconds) {
  // Every row above `row` sleeps separately: with 0.25 seconds, ten such rows add about 2.5
  // seconds.
  return sleepingWhere(column, key + " > " + std::to_string(row), std::to_string(seconds));
}

void endSleepingSessions() {
  // count() folds all the terminations into one row, which suits rawScalar, as it fetches just the
  // first.
  rawScalar(connectionStringFor(backend().request()),
            "select count(pg_terminate_backend(pid)) from pg_stat_activity where datname = "
            "current_database() and wait_event = 'PgSleep' and pid <> pg_backend_pid()");
}

int sleepingSessions() {
  const std::optional<std::string> count =
      rawScalar(connectionStringFor(backend().request()),
                "select count(*) from pg_stat_activity where datname = current_database() and "
                "wait_event = 'PgSleep' and pid <> pg_backend_pid()");
  return count ? std::stoi(*count) : 0;
}

}  // namespace testsupport
