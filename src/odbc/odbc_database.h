#pragma once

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
  bool nextRow() override { return statement_.fetchNext(); }
  std::string_view columnText(int number) override { return statement_.columnText(number); }
  void closeStatement() override { statement_.close(); }

 private:
  Connection& connection_;
  Statement& statement_;
};

}  // namespace odbc
