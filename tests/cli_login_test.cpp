// isci-cli against a server that never answers its login: --login-timeout ends the login, by
// the driver where it keeps the limit and by isci-cli's own watch where it does not.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/markers.h"
#include "support/run_cli.h"
#include "support/silent_listener.h"

namespace {

using namespace std::chrono_literals;
using testsupport::backend;

// The grace that isci-cli gives a login past its timeout (isci::kStopGrace), and what an
// instrumented build needs on top.
constexpr auto kGrace = 3s;
std::chrono::milliseconds slack() {
  const char* extra = std::getenv("ISCI_TIMING_SLACK_MS");
  return 1s + std::chrono::milliseconds(extra ? std::atoi(extra) : 0);
}

// Both ways a server can leave a login unanswered: it takes the connection and says nothing, or
// it never answers the connection's SYN. Either way the program ends within the timeout and the
// grace, with status 2, what it had printed, and a line that names the server and the database:
// the driver's failure after ours where the driver kept the limit, or ours alone.
TEST(CliLoginTimeout, ALoginTheServerNeverAnswersEndsAfterTheTimeout) {
  REQUIRE_BACKEND();
  const isci::SearchRequest r = backend().request();
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "SYN unanswered" : "connection taken, never answered");
    const testsupport::SilentListener listener(full);
    const std::string server = backend().serverAt(listener.port());
    const auto started = std::chrono::steady_clock::now();
    testsupport::CliProcess cli(
        {"-S", server, "-d", r.database, "-U", r.user, "--login-timeout", "1", "from"}, r.password,
        testsupport::CliProcess::Output::Pipe);
    const testsupport::CliResult result = cli.finish(30s);
    const auto took = std::chrono::steady_clock::now() - started;
    std::printf("%s: ended after %.1f s: %s", full ? "SYN unanswered" : "connection taken",
                std::chrono::duration<double>(took).count(), result.err.c_str());
    EXPECT_LT(took, 1s + kGrace + slack());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, testsupport::kBeginPrinted);
    const std::string where = "server '" + server + "', database '" + r.database + "'";
    const std::string byDriver = "isci-cli: could not connect to " + where + "\n";
    const std::string byWatch = "isci-cli: no answer from " + where + ", within 1 s of login\n";
    EXPECT_TRUE(result.err.rfind(byDriver, 0) == 0 || result.err == byWatch) << result.err;
  }
}

}  // namespace
