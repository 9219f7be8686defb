// -m and -q end a search at a found line: the statement stops on the server, which makes no more
// of the rows than it had under way when the statement was closed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/markers.h"
#include "support/raw_odbc.h"
#include "support/run_cli.h"

namespace {

using testsupport::backend;

constexpr int kRows = 200;

TEST(CliStop, MaxCountAndQuietStopTheStatementOnTheServer) {
  REQUIRE_BACKEND();
  testsupport::createNumberedTexts("Stops", kRows);
  const isci::SearchRequest r = backend().request();
  // The PostgreSQL driver reads a whole result while the statement runs unless it reads it
  // through a cursor, here in blocks of ten rows.
  const std::string server =
      r.server + (backend().name() == "postgres" ? ";UseDeclareFetch=1;Fetch=10" : "");
  const struct {
    std::vector<std::string> options;
    std::string out;
  } cases[] = {
      {{"-m", "1"},
       testsupport::kBeginPrinted + testsupport::numberedReportLine("Stops", 1) + "\n" +
           testsupport::kEndPrinted},
      {{"-q"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.front());
    backend().exec({"drop sequence if exists stops_made", "create sequence stops_made"});
    // The server counts every row it makes, and from the second on takes a fiftieth of a second
    // for each, so that reading them all would take four seconds. The blanks, which display
    // trimming drops, fill a network packet with each row: the SQL Server stand-in sends a
    // packet once it is full.
    std::vector<std::string> args = {
        "-S",
        server,
        "-d",
        r.database,
        "-U",
        r.user,
        "-t",
        "Stops",
        "--order-by=Poz",
        "--memo-field=SQLExp || repeat(' ', 5000) || case when nextval('stops_made') > 1 then "
        "cast(pg_sleep(0.02) as text) else '' end"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("from");
    const testsupport::CliResult result = testsupport::runCli(args, r.password);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    const std::string made = testsupport::rawScalar(testsupport::connectionStringFor(r),
                                                    "select last_value from stops_made")
                                 .value_or("none");
    std::printf("%s: the server made %s of %d rows\n", c.options.front().c_str(), made.c_str(),
                kRows);
    EXPECT_LT(std::stoi(made), kRows / 4);
  }
}

}  // namespace
