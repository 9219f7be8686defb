#pragma once

#include <atomic>

#include "odbc/connection.h"
#include "odbc/statement.h"
#include "search/search_database.h"

namespace odbc {

// Sets what a search connects with from `login`: no DSN, its user and password, and the
// server and database as the two attributes; the driver is left as it is.
void setLogin(ConnectionSettings& settings, const isci::Login& login);

// A search's database over one ODBC connection and its statement, which the caller owns.
class OdbcDatabase : public isci::SearchDatabase {
 public:
  OdbcDatabase(Connection& connection, Statement& statement) noexcept
      : connection_(connection), statement_(statement) {}

  void reconnect(const isci::Login& login) override;
  void execute(const std::string& sql) override;
  bool nextRow() override;
  std::string_view columnText(int number) override { return statement_.columnText(number); }
  void closeStatement() override { statement_.close(); }

  // Stops the search running on this database, and any later one: a statement that is running
  // is cancelled on the server, and the next step throws isci::SearchStopped. Safe from any
  // thread; a login under way cannot be cut short and ends first.
  void stop() noexcept;

 private:
  void throwIfStopped() const;

  Connection& connection_;
  Statement& statement_;
  std::atomic<bool> stopped_{false};
};

}  // namespace odbc
