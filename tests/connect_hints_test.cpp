// Which refused connects are told a fix: the records are those FreeTDS 1.3 gave against the
// SQL Server stand-in, and the same records come from mistakes and from faults alike, so the
// server and user typed decide.

#include "odbc/connect_hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Records = std::vector<odbc::DiagRecord>;

const odbc::DiagRecord kUnavailable{
    "08S01", 20009,
    "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist"};
const odbc::DiagRecord kUnableToConnect{"08001", 0,
                                        "[FreeTDS][SQL Server]Unable to connect to data source"};
const odbc::DiagRecord kConnectionFailed{"01000", 20002,
                                         "[FreeTDS][SQL Server]Adaptive Server connection failed"};

// No port given, and a closed port: FreeTDS tries nothing, or nothing answers.
const Records kNotReached{kUnavailable, kUnavailable, kUnableToConnect};
// A host name that does not resolve.
const Records kUnknownHost{kUnavailable,
                           kUnableToConnect,
                           {"01000", 20013, "[FreeTDS][SQL Server]Unknown host machine name."}};
// A server that answered, and a connection that ended before the login was accepted: no user
// name (FreeTDS tries Kerberos), or no encryption for a server that requires it.
const Records kCutOff{kUnableToConnect, kConnectionFailed, kConnectionFailed};

const std::string kLocal =
    "FreeTDS does not know \"(local)\" as this machine; FreeTDS needs host,port, e.g. "
    "localhost,1433.";
const std::string kNoUser =
    "No user name was given, so FreeTDS tried a Kerberos login; give a SQL Server login name and "
    "its password.";
const std::string kEncryptionOff =
    "The server requires encryption, which Encryption=off refuses; leave that out, or write "
    "Encryption=require.";

TEST(ConnectHint, IsGivenForTheMistakeTheRecordsAndTheValuesShow) {
  const struct {
    const char* name;
    Records records;
    std::string server;
    std::string user;
    std::string hint;
  } cases[] = {
      {"host without a port", kNotReached, "127.0.0.1", "sa",
       R"("127.0.0.1" gives no port, and FreeTDS has no default one; FreeTDS needs host,port, )"
       "e.g. 127.0.0.1,1433."},
      {"host without a port, further elements", kNotReached, " db1 ;Encryption=require", "sa",
       R"("db1" gives no port, and FreeTDS has no default one; FreeTDS needs host,port, )"
       "e.g. db1,1433."},
      {"closed port", kNotReached, "127.0.0.1,9", "sa", ""},
      {"port as an element", kNotReached, "127.0.0.1; port = 9", "sa", ""},
      {"instance, its port asked for", kNotReached, "db1\\SQLEXPRESS", "sa", ""},
      {"host:port", kUnknownHost, "127.0.0.1:1433;Encryption=require", "sa",
       R"(FreeTDS takes "127.0.0.1:1433" for a host name; FreeTDS needs host,port, )"
       "e.g. 127.0.0.1,1433."},
      {"IPv6 address:port", kUnknownHost, "fe80::1:1433", "sa",
       R"(FreeTDS takes "fe80::1:1433" for a host name; FreeTDS needs host,port, )"
       "e.g. fe80::1,1433."},
      {"start-up values", kUnknownHost, "(local)", "", kLocal},
      {"(LOCAL) with a port", kUnknownHost, "(LOCAL),1433", "sa",
       "FreeTDS does not know \"(LOCAL)\" as this machine; FreeTDS needs host,port, e.g. "
       "localhost,1433."},
      {"dot", kUnknownHost, ".", "sa",
       R"(FreeTDS does not know "." as this machine; FreeTDS needs host,port, e.g. localhost,1433.)"},
      {"unknown host", kUnknownHost, "nosuchhost.invalid,1433", "sa", ""},
      {"no user", kCutOff, "127.0.0.1,1433", "", kNoUser},
      {"encryption off", kCutOff, "127.0.0.1,1433;Encryption=off", "sa", kEncryptionOff},
      {"ENCRYPTION = OFF", kCutOff, "127.0.0.1,1433;TextSize=1; ENCRYPTION = OFF ", "sa",
       kEncryptionOff},
      {"cut off with a user, encryption asked for", kCutOff, "127.0.0.1,1433;Encryption=require",
       "sa", ""},
      {"wrong password",
       {{"42000", 18456, "[FreeTDS][SQL Server]Login failed for user 'sa'."}, kUnableToConnect},
       "127.0.0.1,1433",
       "sa",
       ""},
      {"another driver's codes",
       {{"08S01", 20009, "[Other][SQL Server]Unavailable"}},
       "127.0.0.1",
       "sa",
       ""},
      {"no driver registered",
       {{"01000", 0, "[unixODBC][Driver Manager]Can't open lib 'SQL Server' : file not found"}},
       "(local)",
       "",
       ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(odbc::connectHint(c.records, c.server, c.user), c.hint) << c.name;
}

}  // namespace
