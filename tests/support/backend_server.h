#pragma once

#include <unistd.h>

#include <string>
#include <utility>

#include "search/start_up.h"
#include "support/backend.h"
#include "support/raw_odbc.h"

namespace testsupport {

// A throwaway server that scripts/test starts and describes in environment variables named
// PREFIX_HOST, _PORT, _DATABASE, _USER and _PASSWORD, and _OTHER_DATABASE where it has a
// second database for the same login. The server box is the host and the port
// joined as the driver takes them.
class ServerBackend : public Backend {
 public:
  ServerBackend(std::string name, std::string prefix, std::string portJoin, std::string what)
      : name_(std::move(name)),
        prefix_(std::move(prefix)),
        portJoin_(std::move(portJoin)),
        what_(std::move(what)) {}

  std::string name() const override { return name_; }
  isci::SearchRequest request() const override {
    isci::SearchRequest r = isci::startUpRequest();
    r.server = variable("HOST") + portJoin_ + variable("PORT");
    r.database = variable("DATABASE");
    r.user = variable("USER");
    r.password = variable("PASSWORD");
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
    return variable("PORT").empty() ? "no " + what_ + " for this run" : "";
  }
  std::string otherDatabase() const override { return variable("OTHER_DATABASE"); }
  // Port 9 (discard) is closed on a test machine.
  std::string unreachableServer() const override { return serverAt(9); }
  std::string serverAt(int port) const override {
    return "127.0.0.1" + portJoin_ + std::to_string(port);
  }

 private:
  std::string variable(const char* name) const {
    return environment((prefix_ + "_" + name).c_str());
  }

  std::string name_;
  std::string prefix_;
  std::string portJoin_;
  std::string what_;
};

}  // namespace testsupport
