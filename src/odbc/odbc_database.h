#pragma once

#include <atomic>
#include <string>

#include "odbc/connection.h"
#include "odbc/statement.h"
#include "search/search_database.h"

namespace odbc {

// Sets what a search connects with from `login`: no DSN, its user, password, server and
// database, and the kind of the driver registered under the settings' driver name, which is
// left as it is.
void setLogin(ConnectionSettings& settings, const isci::Login& login);

// A search's database: one ODBC connection and the statement bound to it, owned together so
// that the statement is always released before its connection.
class OdbcDatabase : public isci::SearchDatabase {
 public:
  // A database on the driver registered as `driver`; no ODBC call is made until a search.
  explicit OdbcDatabase(std::string driver) : connection_(std::move(driver)) {}
  OdbcDatabase(const OdbcDatabase&) = delete;
  OdbcDatabase& operator=(const OdbcDatabase&) = delete;

  // The connection and its statement, for the window that shows them as its own objects and
  // for tests that work the statement directly.
  Connection& connection() noexcept { return connection_; }
  Statement& statement() noexcept { return statement_; }

  // Refuses with a PackError while another search runs on this connection.
  void beginSearch() override;
  void endSearch() noexcept override { busy_ = false; }
  void reconnect(const isci::Login& login) override;
  void execute(const std::string& sql) override;
  bool nextRow() override;
  std::string_view columnText(int number) override { return statement_.columnText(number); }
  void columnPieces(int number, isci::FunctionRef<void(std::string_view, bool)> piece) override {
    statement_.columnPieces(number, piece);
  }
  std::optional<std::size_t> cutAtNul(int number) override { return statement_.cutAtNul(number); }
  void readRows(int number, isci::FunctionRef<void(std::string_view, bool)> piece,
                isci::FunctionRef<bool()> rowEnd) override;
  void closeStatement() override { statement_.close(); }
  std::string dbmsName() override;
  // A login under way cannot be cut short: it ends first.
  void stop() noexcept override;
  void discardError(const std::exception& error) noexcept override {
    connection_.discardError(error);
  }

 private:
  void throwIfStopped() const;

  Connection connection_;
  Statement statement_{connection_};
  std::atomic<bool> stopped_{false};
  std::atomic<bool> busy_{false};
};

}  // namespace odbc
