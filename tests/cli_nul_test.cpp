// isci-cli names each row whose text a NUL byte ended while more of the value followed, on
// standard error, and prints the same report as a search that does not ask, as the window's.
// The texts are binary values (PostgreSQL's bytea, varbinary behind the SQL Server stand-in),
// which the drivers hand over with their NULs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/recording.h"
#include "support/run_cli.h"
#include "support/session.h"

namespace {

using namespace std::string_literals;
using testsupport::backend;

std::string hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// The words that follow a row's key on standard error.
std::string cutAt(std::size_t offset) {
  return ": the text ends at a NUL byte at offset " + std::to_string(offset) +
         "; the rest of the value was not searched\n";
}

TEST(CliNul, EachRowWhoseTextANulEndedEarlyIsNamedOnceAndTheReportIsAsEver) {
  REQUIRE_BACKEND();
  // A NUL in the middle; at the end; in a later piece than the first (a piece is 32 KB); and
  // several in one row, none of whose lines is found.
  const std::string later = "from d\n" + std::string(40000, 'x') + "\0from e"s;
  testsupport::createStoredTexts({{"A", 1, hex("from a\0from b"s)},
                                  {"B", 2, hex("from c\0"s)},
                                  {"C", 3, hex(later)},
                                  {"D", 4, hex("a\0b\0from f"s)}});
  isci::SearchRequest request = backend().request();
  request.returnField = backend().keyExpression();
  request.memoField = "decode(SQLExp, 'hex')";
  request.orderBy = "Poz";
  request.condition1 = "from";

  testsupport::BoxSource source(request);
  testsupport::RecordingSink window;
  testsupport::Session().search(source, window);
  std::string report;
  for (const std::string& line : window.lines) report += line + "\n";

  const std::vector<std::string> login = {"-S",           request.server,    "-U",
                                          request.user,   "--return-field",  request.returnField,
                                          "--memo-field", request.memoField, "--order-by=Poz",
                                          "from"};
  std::vector<std::string> one = login, two = login;
  one.insert(one.end(), {"-d", request.database});
  two.insert(two.end(), {"-d", request.database, "-d", request.database});

  testsupport::CliResult result = testsupport::runCli(one, request.password);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, report);
  EXPECT_EQ(result.err, "isci-cli: A-1" + cutAt(6) + "isci-cli: C-3" + cutAt(later.find('\0')) +
                            "isci-cli: D-4" + cutAt(1));

  // With several databases, led by the database's name as its failures are.
  result = testsupport::runCli(two, request.password);
  EXPECT_EQ(result.status, 0);
  const std::string lead = "isci-cli: " + request.database + ": ";
  const std::string err =
      lead + "A-1" + cutAt(6) + lead + "C-3" + cutAt(later.find('\0')) + lead + "D-4" + cutAt(1);
  EXPECT_EQ(result.err, err + err);
}

}  // namespace
