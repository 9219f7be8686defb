#include <stdlib.h>

#include <cstdlib>
#include <cstring>

#include "odbc/connection_string.h"
#include "search/search_run.h"
#include "support/backend.h"
#include "support/raw_odbc.h"

namespace testsupport {

namespace {

// Completes the test-local ODBC environment from ODBCSYSINI before any ODBC call, so that
// neither the user's DSNs nor the machine's FreeTDS configuration play a part.
const bool kStackEnvironment = [] {
  if (const char* dir = std::getenv("ODBCSYSINI")) {
    const std::string d(dir);
    setenv("ODBCINSTINI", "odbcinst.ini", 0);
    setenv("ODBCINI", (d + "/odbc.ini").c_str(), 0);
    setenv("FREETDSCONF", (d + "/freetds.conf").c_str(), 0);
  }
  return true;
}();

}  // namespace

std::string connectionStringFor(const isci::SearchRequest& request) {
  odbc::ConnectionSettings settings;
  settings.driver = "SQL Server";
  isci::setLogin(settings, request);
  return odbc::buildConnectionString(settings);
}

void execWithTexts(const std::string& sql, const std::vector<std::optional<std::string>>& texts) {
  rawExecWithTexts(connectionStringFor(backend().request()), sql, texts);
}

bool backendRequired() {
  const char* value = std::getenv("ISCI_REQUIRE_ALL_BACKENDS");
  return value && std::strcmp(value, "1") == 0;
}

isci::SearchRequest startUpRequest() {
  isci::SearchRequest r = isci::startUpRequest();
  r.condition1 = "fPogoj1";
  return r;
}

}  // namespace testsupport
