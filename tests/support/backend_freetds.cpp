#include "search/start_up.h"
#include "support/backend.h"

namespace testsupport {

namespace {

// No SQL Server runs here: FreeTDS is pointed at a closed loopback port and serves the
// paths where the server cannot be reached.
class FreeTdsBackend : public Backend {
 public:
  std::string name() const override { return "freetds"; }
  isci::SearchRequest request() const override {
    isci::SearchRequest r = isci::startUpRequest();
    r.server = "127.0.0.1;Port=9";
    r.user = "sa";
    r.password = "wrong";
    return r;
  }
  void exec(const std::vector<std::string>&) const override {}
  std::string table(const std::string& base) const override { return base; }
  std::string keyExpression() const override { return isci::startUpRequest().returnField; }
};

}  // namespace

const Backend& backend() {
  static FreeTdsBackend instance;
  return instance;
}

}  // namespace testsupport
