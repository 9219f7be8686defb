#include "odbc/odbc_database.h"

namespace odbc {

void setLogin(ConnectionSettings& settings, const isci::Login& login) {
  settings.userName = login.user;
  settings.password = login.password;
  settings.attributes = {"SERVER=" + login.server, "DATABASE=" + login.database};
}

// Closing first even when nothing changed: every search starts on a fresh connection.
void OdbcDatabase::reconnect(const isci::Login& login) {
  throwIfStopped();
  connection_.close();
  setLogin(connection_.settings, login);
  connection_.open();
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
