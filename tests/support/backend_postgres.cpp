#include <unistd.h>

#include <string>

#include "search/start_up.h"
#include "support/backend.h"
#include "support/raw_odbc.h"

namespace testsupport {

namespace {

// The throwaway server that scripts/test starts; its port goes after a ";" in the server box,
// which the connection string carries on as a further element.
class PostgresBackend : public Backend {
 public:
  std::string name() const override { return "postgres"; }
  isci::SearchRequest request() const override {
    isci::SearchRequest r = isci::startUpRequest();
    r.server = environment("ISCI_PG_HOST") + ";Port=" + environment("ISCI_PG_PORT");
    r.database = environment("ISCI_PG_DATABASE");
    r.user = environment("ISCI_PG_USER");
    r.password = environment("ISCI_PG_PASSWORD");
    return r;
  }
  void exec(const std::vector<std::string>& statements) const override {
    rawExec(connectionStringFor(request()), statements);
  }
  std::string table(const std::string& base) const override {
    return base + "_" + std::to_string(getpid());
  }
  std::string keyExpression() const override { return isci::startUpRequest().returnField; }
  std::string unavailable() const override {
    return environment("ISCI_PG_PORT").empty() ? "no PostgreSQL server for this run" : "";
  }
  std::string unreachableServer() const override { return "127.0.0.1;Port=9"; }
};

}  // namespace

const Backend& backend() {
  static PostgresBackend instance;
  return instance;
}

}  // namespace testsupport
