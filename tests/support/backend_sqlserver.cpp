#include <string>

#include "search/start_up.h"
#include "support/backend.h"
#include "support/raw_odbc.h"

namespace testsupport {

namespace {

// FreeTDS, the driver a Linux user registers as "SQL Server", talking to the test stack's SQL
// Server stand-in, which speaks TDS and runs every batch on the PostgreSQL server. The server
// box takes "host,port" as for any SQL Server; the database is the start-up one, msVelmora.
class SqlServerBackend : public Backend {
 public:
  std::string name() const override { return "sqlserver"; }
  isci::SearchRequest request() const override {
    isci::SearchRequest r = isci::startUpRequest();
    r.server = environment("ISCI_MSSQL_HOST") + "," + environment("ISCI_MSSQL_PORT");
    r.database = environment("ISCI_MSSQL_DATABASE");
    r.user = environment("ISCI_MSSQL_USER");
    r.password = environment("ISCI_MSSQL_PASSWORD");
    return r;
  }
  void exec(const std::vector<std::string>& statements) const override {
    rawExec(connectionStringFor(request()), statements);
  }
  std::string table(const std::string& base) const override { return base; }
  std::string keyExpression() const override { return isci::startUpRequest().returnField; }
  std::string unavailable() const override {
    return environment("ISCI_MSSQL_PORT").empty() ? "no SQL Server stand-in for this run" : "";
  }
  std::string unreachableServer() const override { return "127.0.0.1,9"; }
};

}  // namespace

const Backend& backend() {
  static SqlServerBackend instance;
  return instance;
}

}  // namespace testsupport
