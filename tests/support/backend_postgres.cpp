#include "support/backend_server.h"

namespace testsupport {

// The port goes after a ";" in the server box, which the connection string carries on as a
// further element for the PostgreSQL driver.
const Backend& backend() {
  static ServerBackend instance("postgres", "ISCI_PG", ";Port=", "PostgreSQL server");
  return instance;
}

}  // namespace testsupport
