// The mistakes a new user makes when connecting through FreeTDS, and a "::" cast meeting the
// ":name" scan, through isci-cli against the SQL Server stand-in: on standard error the driver's
// records come first, one a line, and then the line that says the fix; the fix, typed, works.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/freetds_words.h"
#include "support/markers.h"
#include "support/run_cli.h"

namespace {

using testsupport::backend;
using testsupport::environment;
using Args = std::vector<std::string>;

using testsupport::kFreeTdsConnectionFailed;
using testsupport::kFreeTdsUnableToConnect;
using testsupport::kFreeTdsUnavailable;
using testsupport::kFreeTdsUnknownHost;

// One row of the table that the test runs twice, first as typed wrongly and then as corrected.
// Neither argument list holds the table or the term, because the test appends the same ending to
// both.
struct Mistake {
  const char* name;
  Args args;        // what is typed before the term
  std::string err;  // standard error, whole
  Args fixed;       // the same search written as the last line of `err` says
};

// Ends each line with a break, the last one too, since the result is compared with the whole of
// standard error; an empty list gives an empty text.
std::string lines(const std::vector<std::string>& each) {
  std::string out;
  for (const std::string& line : each) out += line + "\n";
  return out;
}

// Standard error of a failed connection: the program's own line first, then the driver's records
// and the hint in the order given. The server stands as it was typed, and the database name is
// fixed because no case passes -d.
std::string refused(const std::string& server, const std::vector<std::string>& each) {
  return "isci-cli: could not connect to server '" + server + "', database 'msVelmora'\n" +
         lines(each);
}

// The stand-in's values, read when the test runs.
std::vector<Mistake> mistakes() {
  const std::string host = environment("ISCI_MSSQL_HOST");
  const std::string port = environment("ISCI_MSSQL_PORT");
  const std::string encrypted = environment("ISCI_MSSQL_ENCRYPTED_PORT");
  const std::string user = environment("ISCI_MSSQL_USER");
  const std::string good = host + "," + port;
  const std::string colon = host + ":" + port;
  // The text after the semicolon is part of the server value, so the message expected from
  // refused() repeats it too.
  const std::string encryptionOff = host + "," + encrypted + ";Encryption=off";
  const std::string noPort = "\"" + host + "\" gives no port, and FreeTDS has no default one; " +
                             "FreeTDS needs host,port, e.g. " + host + ",1433.";
  const std::string takenForAHost = "FreeTDS takes \"" + colon +
                                    "\" for a host name; FreeTDS needs host,port, e.g. " + good +
                                    ".";
  // The order and the repeats of the driver's records count, as the texts are compared exactly.
  // The last case uses lines() instead of refused(): its server and user are right, and it is the
  // statement that is rejected, so no connection line comes first.
  return {
      {"host without a port",
       {"-S", host, "-U", user},
       refused(host, {kFreeTdsUnavailable, kFreeTdsUnavailable, kFreeTdsUnableToConnect, noPort}),
       {"-S", good, "-U", user}},
      {"host:port",
       {"-S", colon, "-U", user},
       refused(colon,
               {kFreeTdsUnavailable, kFreeTdsUnableToConnect, kFreeTdsUnknownHost, takenForAHost}),
       {"-S", good, "-U", user}},
      {"start-up server and no user",
       {},
       refused("(local)",
               {kFreeTdsUnavailable, kFreeTdsUnableToConnect, kFreeTdsUnknownHost,
                "FreeTDS does not know \"(local)\" as this machine; FreeTDS needs host,port, e.g. "
                "localhost,1433."}),
       {"-S", "localhost," + port, "-U", user}},
      {"no user",
       {"-S", good},
       refused(good, {kFreeTdsUnableToConnect, kFreeTdsConnectionFailed, kFreeTdsConnectionFailed,
                      "No user name was given, so FreeTDS tried a Kerberos login; give a SQL "
                      "Server login name and its password."}),
       {"-S", good, "-U", user}},
      // The port that requires encryption, whose certificate FreeTDS, unasked, does not check.
      {"encryption off",
       {"-S", encryptionOff, "-U", user},
       refused(encryptionOff,
               {kFreeTdsUnableToConnect, kFreeTdsConnectionFailed, kFreeTdsConnectionFailed,
                "The server requires encryption, which Encryption=off refuses; leave that out, "
                "or write Encryption=require."}),
       {"-S", host + "," + encrypted + ";Encryption=require", "-U", user}},
      {"cast in the key expression",
       {"-S", good, "-U", user, "--return-field", "Kljuc::text"},
       lines({"Invalid parameter token in SQL statement.",
              "Outside single quotes every \":\" starts a :name parameter, and the one in "
              "\"Kljuc::text\" starts none; write a cast as CAST(x AS type) instead of x::type, "
              "and put any other \":\" inside single quotes."}),
       {"-S", good, "-U", user, "--return-field", "CAST(Kljuc AS text)"}},
  };
}

// Runs each mistake, compares its whole output, then runs the corrected arguments against the same
// table. The checks are EXPECTs, so one failing case does not keep the later ones from running.
TEST(StandInHints, AConnectionMistakeIsAnsweredWithItsFixAfterTheDriversRecords) {
  REQUIRE_BACKEND();
  const std::string table = backend().table("Hints");
  // The single row's text is the term itself, so a corrected search has a line to find.
  testsupport::createStoredTexts({{"K", 1, "x"}}, table);
  const std::string password = backend().request().password;
  for (const Mistake& m : mistakes()) {
    SCOPED_TRACE(m.name);
    Args args = m.args;
    // The "--" ends the options, so that "x" is read as the term whatever the case's own arguments
    // were.
    args.insert(args.end(), {"-t", table, "--", "x"});
    const testsupport::CliResult cli = testsupport::runCli(args, password);
    EXPECT_EQ(cli.status, 2);
    // BEGIN is printed before the failure and no END follows, for the rejected statement as well
    // as for the failed connections.
    EXPECT_EQ(cli.out, testsupport::kBegin + "\n");
    EXPECT_EQ(cli.err, m.err);

    // Assigning afresh drops the wrong arguments together with the ending appended to them, so the
    // ending has to be added again.
    args = m.fixed;
    args.insert(args.end(), {"-t", table, "--", "x"});
    const testsupport::CliResult fixed = testsupport::runCli(args, password);
    // An empty standard error shows that the corrected form draws neither a driver record nor a
    // hint.
    EXPECT_EQ(fixed.err, "");
    EXPECT_EQ(fixed.status, 0) << fixed.out;
  }
}

}  // namespace
