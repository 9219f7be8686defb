#include "support/backend_server.h"

namespace testsupport {

// FreeTDS, the driver a Linux user registers as "SQL Server", talking to the test stack's SQL
// Server stand-in, which speaks TDS and runs every batch on the PostgreSQL server. The server
// box takes "host,port" as for any SQL Server; the database is the start-up one, msVelmora.
const Backend& backend() {
  static ServerBackend instance("sqlserver", "ISCI_MSSQL", ",", "SQL Server stand-in");
  return instance;
}

}  // namespace testsupport
