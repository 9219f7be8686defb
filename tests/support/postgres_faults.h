#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace testsupport {

// Stops the test stack's PostgreSQL server for as long as it lives, or until end(); the server
// is started again on the way out whatever the test did meanwhile.
class ServerOutage {
 public:
  ServerOutage();
  ServerOutage(const ServerOutage&) = delete;
  ServerOutage& operator=(const ServerOutage&) = delete;
  ~ServerOutage();

  // Starts the server again and returns once it takes logins.
  void end();

 private:
  bool down_ = false;
};

// The process id of the test stack's postmaster, which every login and cancel request goes
// through, as pg_ctl tells it.
int postmasterPid();

// From a second connection, ends the server process of the first session that it finds asleep
// in pg_sleep in the fixture database: the search's own session, held there in the middle of
// its rows. Watches on a thread of its own from construction until it has done so or `limit`
// has passed.
class SessionKiller {
 public:
  explicit SessionKiller(std::chrono::seconds limit = std::chrono::seconds(30));
  SessionKiller(const SessionKiller&) = delete;
  SessionKiller& operator=(const SessionKiller&) = delete;
  ~SessionKiller();

  // Waits for the watch to end; true when a session was ended.
  bool join();

 private:
  std::atomic<bool> killed_{false};
  std::thread watch_;
};

// Kills outright (SIGKILL) the server process of the session that sits idle in its transaction
// in the fixture database (a search between two blocks of rows read through a cursor), found
// from a second connection: the link drops without a word from the server, which then resets
// and recovers. False when there was no such session.
bool killIdleSession();

// Returns once the server takes logins again, or throws after 60 seconds.
void waitForServer();

// A memo field expression that reads `column` and, on the row where `key` equals `row`, first
// sleeps on the server for `seconds`: by default long enough for a SessionKiller to find it.
std::string sleepingMemoField(const std::string& column, const std::string& key, int row,
                              int seconds = 60);

// The number of other sessions in the fixture database that sit in pg_sleep at the moment.
int sleepingSessions();

// Ends every other session in the fixture database that sits in pg_sleep: one that a test left
// asleep would hold up the next test's search.
void endSleepingSessions();

// A memo field expression that reads `column` and sleeps `seconds` on every row whose `key` is
// above `row`, so that from there on the rows come slowly.
std::string slowMemoField(const std::string& column, const std::string& key, int row,
                          double seconds);

}  // namespace testsupport
