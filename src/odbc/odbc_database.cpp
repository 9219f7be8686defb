#include "odbc/odbc_database.h"

#include <tuple>
#include <utility>

#include "odbc/connect_hints.h"
#include "odbc/errors.h"

namespace odbc {

void setLogin(ConnectionSettings& settings, const isci::Login& login) {
  settings.userName = login.user;
  settings.password = login.password;
  settings.server = login.server;
  settings.database = login.database;
  settings.driverKind = registeredDriverKind(settings.driver);
}

namespace {

// The server goes into the connection string as typed, so that it can carry further elements;
// a value in braces that never closes, or goes on after its "}", would take in the elements
// after it unseen. The login, the password and the database go in the form their driver reads
// back whole, where it has one.
void refuseWhatCannotArriveWhole(const ConnectionSettings& settings) {
  if (const std::string fault = braceFault(settings.server); !fault.empty())
    throw PackError("Server: " + fault);
  for (const auto& [box, value, element] :
       {std::tuple{"User", &settings.userName, LoginElement::User},
        {"Password", &settings.password, LoginElement::Password},
        {"Database", &settings.database, LoginElement::Database}})
    if (const std::string fault = valueFault(*value, settings.driverKind, element); !fault.empty())
      throw PackError(std::string(box) + ": " + fault);
}

}  // namespace

void OdbcDatabase::beginSearch() {
  if (busy_.exchange(true)) throw PackError(kSearchRunning);
}

// Closing first even when nothing changed: every search starts on a fresh connection.
void OdbcDatabase::reconnect(const isci::Login& login) {
  throwIfStopped();
  connection_.close();
  setLogin(connection_.settings, login);
  refuseWhatCannotArriveWhole(connection_.settings);
  try {
    connection_.open();
  } catch (DriverError& error) {
    // The driver's words name no value typed, so the fix for a common mistake is said after them.
    if (std::string hint = connectHint(error.records(), login.server, login.user); !hint.empty())
      error.addNote(std::move(hint));
    throw;
  }
}

void OdbcDatabase::execute(const std::string& sql) {
  throwIfStopped();
  statement_.setSql(sql);
  statement_.execute();
}

bool OdbcDatabase::nextRow() {
  throwIfStopped();
  return statement_.fetchNext();
}

void OdbcDatabase::readRows(int number, isci::FunctionRef<void(std::string_view, bool)> piece,
                            isci::FunctionRef<bool()> rowEnd) {
  throwIfStopped();
  statement_.readRows(number, piece, rowEnd, stopped_);
  throwIfStopped();
}

std::string OdbcDatabase::dbmsName() {
  throwIfStopped();
  return connection_.dbmsName();
}

// The flag is set before the cancel, so that a statement started after the cancel missed it
// still finds the flag at its next step.
void OdbcDatabase::stop() noexcept {
  stopped_ = true;
  statement_.cancel();
}

void OdbcDatabase::throwIfStopped() const {
  if (stopped_) throw isci::SearchStopped();
}

}  // namespace odbc
