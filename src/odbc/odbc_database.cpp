#include "odbc/odbc_database.h"

namespace odbc {

void setLogin(ConnectionSettings& settings, const isci::Login& login) {
  settings.dataSource.clear();
  settings.userName = login.user;
  settings.password = login.password;
  settings.attributes = {"SERVER=" + login.server, "DATABASE=" + login.database};
}

// Closing first even when nothing changed: every search starts on a fresh connection.
void OdbcDatabase::reconnect(const isci::Login& login) {
  connection_.close();
  setLogin(connection_.settings, login);
  connection_.open();
}

void OdbcDatabase::execute(const std::string& sql) {
  statement_.setSql(sql);
  statement_.execute();
}

}  // namespace odbc
