/*
 * Feeds fixed inputs to the functions that prepare text for an ODBC driver and to those that turn
 * what it gives back into text, and compares the results exactly; no connection is opened. On the
 * way out, SQL passes the parameter scan and login settings become a connection string, with
 * valueFault and braceFault wording what cannot be sent. On the way back, numbers, times and
 * character data take their display form, and diagnostic records become an exception whose message
 * and notes errorLines lays out. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "odbc/connection_string.h"
#include "odbc/driver_missing.h"
#include "odbc/errors.h"
#include "odbc/parameter_scan.h"
#include "odbc/value_text.h"
#include "search/error_text.h"

namespace {

// Rows are filled by position, so a new field belongs at the end with a default, or every row of
// the table has to change.
struct ScanCase {
  const char* name;
  std::string sql;
  // Since empty stands for a refusal, a row cannot say that an accepted text is sent as an empty
  // one.
  std::string sent;        // empty: the scan must refuse the text
  std::string piece = {};  // for a refused text, what the note quotes around the colon
};

// Printed by name: GoogleTest would otherwise dump the bytes, padding included.
void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

class ParameterScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ParameterScanTest, ReplacesNamedParametersOutsideLiterals) {
  const ScanCase& c = GetParam();
  if (c.sent.empty()) {
    try {
      // The returned text is dropped because only the exception counts here. An exception of a
      // type not derived from PackError would pass the handler below and fail the test.
      odbc::scanParameters(c.sql);
      // FAIL records the failure and returns from the test body; it does not throw by default, so
      // the handler below does not see it.
      FAIL() << "accepted " << c.sql;
    } catch (const odbc::PackError& e) {
      // The first line as it always was; the second says that the scan refused it, and how to
      // write the text instead.
      EXPECT_EQ(
          isci::errorLines(e),
          (std::vector<std::string>{
              "Invalid parameter token in SQL statement.",
              "Outside single quotes every \":\" starts a :name parameter, and the one in \"" +
                  c.piece +
                  "\" starts none; write a cast as CAST(x AS type) instead of x::type, and "
                  "put any other \":\" inside single quotes."}));
    }
  } else {
    // The whole text is compared, so a change to anything besides the parameter, blanks and quotes
    // included, fails too.
    EXPECT_EQ(odbc::scanParameters(c.sql), c.sent);
  }
}

// In 'it'':s' the doubled quote leaves the literal open, so its colon stays and only :p becomes
// "?". Double quotes open no literal: ":x" inside them is replaced. A name may hold letters,
// digits, "@" and "_", but "č" is outside that set and its colon is refused. The quoted piece is
// cut out of the statement around the colon: "select a,Kljuc::text, SQLExp from t" gives
// "Kljuc::text", without the commas on either side.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParameterScanTest,
    testing::Values(
        ScanCase{"NoColon", "select a, b from t order by a", "select a, b from t order by a"},
        ScanCase{"NameBecomesQuestionMark", "select :Kljuc_1, b", "select ?, b"},
        ScanCase{"AllNameCharacters", "x :aZ09@_ y", "x ? y"},
        ScanCase{"ColonInLiteralStays", "select 'a:b', x", "select 'a:b', x"},
        ScanCase{"DoubledQuoteKeepsLiteralOpen", "select 'it'':s' + :p", "select 'it'':s' + ?"},
        ScanCase{"EmptyLiteralThenName", "select '' + :p", "select '' + ?"},
        ScanCase{"DoubleQuotesNotRecognised", "select \":x\"", "select \"?\""},
        ScanCase{"ColonBlankRefused", "select : x", "", ": x"},
        ScanCase{"ColonAtEndRefused", "select x:", "", "x:"},
        ScanCase{"DoubleColonRefused", "select x::text", "", "x::text"},
        ScanCase{"CastInAListRefused", "select a,Kljuc::text, SQLExp from t", "", "Kljuc::text"},
        ScanCase{"ColonBeforeACommaRefused", "select x:\t, y", "", "x:"},
        ScanCase{"AccentedLetterIsNoName", "select :č", "", ":č"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ConnectionCase {
  const char* name;
  odbc::DriverKind kind;
  std::string user;
  std::string password;
  std::string server;
  std::string text;
  // Last and with a default, so that only the rows about the database's own characters need to
  // give it.
  std::string database = "msVelmora";
};

// Printed by name: GoogleTest would otherwise dump the bytes, padding included.
void PrintTo(const ConnectionCase& c, std::ostream* out) { *out << c.name; }

class ConnectionStringTest : public testing::TestWithParam<ConnectionCase> {};

// The driver's name is the same in every case while its kind varies, so a difference in bracing
// can come only from driverKind.
TEST_P(ConnectionStringTest, BuildsTheDriverString) {
  const ConnectionCase& c = GetParam();
  odbc::ConnectionSettings s;
  s.driver = "SQL Server";
  s.driverKind = c.kind;
  s.userName = c.user;
  s.password = c.password;
  s.server = c.server;
  s.database = c.database;
  EXPECT_EQ(odbc::buildConnectionString(s), c.text);
}

using odbc::DriverKind;

// UID and PWD are left out when empty, while SERVER is sent even then. The server goes in
// unbraced, so "db1;Port=1433" adds an element of its own. For other values of an Other driver, a
// ";" or a leading "{" calls for braces, and a "}" inside them is doubled: "a;b}c" becomes
// "{a;b}}c}". Without either, "p}w=" needs no braces and its "}" stays single.
INSTANTIATE_TEST_SUITE_P(
    Logins, ConnectionStringTest,
    testing::Values(
        ConnectionCase{"StartUp", DriverKind::Other, "", "", "(local)",
                       "DRIVER=SQL Server;SERVER=(local);DATABASE=msVelmora;"},
        ConnectionCase{"UserAndPassword", DriverKind::Other, "sa", "pw", "(local)",
                       "UID=sa;PWD=pw;DRIVER=SQL Server;SERVER=(local);DATABASE=msVelmora;"},
        ConnectionCase{"EmptyServerStillSent", DriverKind::Other, "", "", "",
                       "DRIVER=SQL Server;SERVER=;DATABASE=msVelmora;"},
        ConnectionCase{"ServerCarriesFurtherElements", DriverKind::FreeTDS, "", "", "db1;Port=1433",
                       "DRIVER=SQL Server;SERVER=db1;Port=1433;DATABASE=msVelmora;"},
        ConnectionCase{"PasswordWithSemicolonIsBraced", DriverKind::Other, "", "a;b}c", "s",
                       "PWD={a;b}}c};DRIVER=SQL Server;SERVER=s;DATABASE=msVelmora;"},
        ConnectionCase{"PasswordStartingWithBraceIsBraced", DriverKind::Other, "", "{x", "s",
                       "PWD={{x};DRIVER=SQL Server;SERVER=s;DATABASE=msVelmora;"},
        ConnectionCase{"UserWithSemicolonIsBraced", DriverKind::Other, "dom;u", "", "s",
                       "UID={dom;u};DRIVER=SQL Server;SERVER=s;DATABASE=msVelmora;"},
        ConnectionCase{"DatabaseWithSemicolonIsBraced", DriverKind::Other, "", "", "s",
                       "DRIVER=SQL Server;SERVER=s;DATABASE={a;b}}c};", "a;b}c"},
        ConnectionCase{"OtherSpecialCharactersGoAsTyped", DriverKind::Other, "u=1 ", "p}w=", "s",
                       "UID=u=1 ;PWD=p}w=;DRIVER=SQL Server;SERVER=s;DATABASE=msVelmora;"},
        // FreeTDS reads no "}}": braces only around values without "}".
        ConnectionCase{"FreeTdsBracesWithoutDoubling", DriverKind::FreeTDS, "{u", "p;w", "s",
                       "UID={{u};PWD={p;w};DRIVER=SQL Server;SERVER=s;DATABASE={d;x};", "d;x"},
        ConnectionCase{"FreeTdsClosingBracesGoAsTyped", DriverKind::FreeTDS, "u}}x", "p}=w", "s",
                       "UID=u}}x;PWD=p}=w;DRIVER=SQL Server;SERVER=s;DATABASE=a}b;", "a}b"},
        // psqlODBC decodes an unbraced password as a URL; the login and database go as typed.
        ConnectionCase{"PsqlOdbcPasswordWithPlusOrPercentIsBraced", DriverKind::psqlODBC, "u}x",
                       "a+b%41}", "s",
                       "UID=u}x;PWD={a+b%41}}};DRIVER=SQL Server;SERVER=s;DATABASE=d=1;", "d=1"},
        ConnectionCase{"SqliteTakesBracesAsTyped", DriverKind::SQLite, "u}}x", "p{w", "",
                       "UID=u}}x;PWD=p{w;DRIVER=SQL Server;SERVER=;DATABASE=/tmp/a{b}}c=d.db;",
                       "/tmp/a{b}}c=d.db"}),
    [](const auto& info) { return std::string(info.param.name); });

// Which values each driver cannot take whole, and the line that says why; the value itself is
// never named, since it may be a password.
TEST(ValueFault, NamesTheCharacterAndTheDriver) {
  using odbc::LoginElement;
  // An empty fault means that the driver can take the value. The element matters as well as the
  // kind: psqlODBC takes "{x};Port=9" as a password but refuses a ";" or a leading "{" in the
  // login and the database. FreeTDS refuses only a combination: "{u;x" passes because the braces
  // put around it meet no "}" inside, while "p;w}x" has both the need for braces and a "}" that
  // would end them early.
  const struct {
    DriverKind kind;
    LoginElement element;
    std::string value;
    std::string fault;
  } cases[] = {
      {DriverKind::SQLite, LoginElement::Database, "a.db;NoCreat=1",
       R"(";" cannot reach SQLite ODBC whole: it ends every value at ";".)"},
      {DriverKind::SQLite, LoginElement::Password, "{x}",
       R"(a "{" at the start cannot reach SQLite ODBC whole: the driver manager would read )"
       "braces there, and the driver does not."},
      {DriverKind::SQLite, LoginElement::User, "u}}x=1{", ""},
      {DriverKind::psqlODBC, LoginElement::User, "u;x",
       R"(";" cannot reach psqlODBC whole: it would keep the braces that carry it.)"},
      {DriverKind::psqlODBC, LoginElement::Database, "{isci_test}",
       R"(a "{" at the start cannot reach psqlODBC whole: it would keep the braces that carry )"
       "it."},
      {DriverKind::psqlODBC, LoginElement::Password, "{x};Port=9", ""},
      {DriverKind::FreeTDS, LoginElement::Password, "p;w}x",
       R"("}" cannot reach FreeTDS whole in a value that holds ";" or begins with "{": it )"
       R"(reads no "}}" there.)"},
      {DriverKind::FreeTDS, LoginElement::Database, "{x}y",
       R"("}" cannot reach FreeTDS whole in a value that holds ";" or begins with "{": it )"
       R"(reads no "}}" there.)"},
      {DriverKind::FreeTDS, LoginElement::User, "{u;x", ""},
      {DriverKind::Other, LoginElement::Password, "x};DumpFile=dump.txt", ""},
      {DriverKind::Other, LoginElement::Database, "{x}y", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(odbc::valueFault(c.value, c.kind, c.element), c.fault) << c.value;
}

// Only the part after the last slash counts: a folder called libtdsodbc does not make the library
// in it FreeTDS. Version numbers may stand before or after ".so", and a driver's registered name,
// which is no library path, gives Other.
TEST(DriverKind, IsToldByTheLibrarysFileName) {
  const struct {
    const char* library;
    DriverKind kind;
  } cases[] = {
      {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", DriverKind::FreeTDS},
      {"libtdsodbc.so.0", DriverKind::FreeTDS},
      {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so", DriverKind::psqlODBC},
      {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so", DriverKind::psqlODBC},
      {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc-0.9998.so", DriverKind::SQLite},
      {"/opt/odbc/libtdsodbc/libmsodbcsql-18.so", DriverKind::Other},
      {"SQL Server", DriverKind::Other},
      {"", DriverKind::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(odbc::driverKindOfLibrary(c.library), c.kind) << c.library;
}

// What the server and database boxes may hold, read as ODBC reads what follows "KEY=": further
// elements after ";" and braces inside a value go as typed; a "{" that opens a value must close
// it, and the element must end at its "}".
TEST(BraceFault, RefusesOnlyAValueThatWouldSwallowWhatFollowsIt) {
  // The text is read as if "KEY=" stood before it, so a "{" at its very start opens a value, as
  // one after a later "=" does. In "h;X={a;b}}c};Port=1" the ";" inside the braces ends nothing,
  // "}}" stands for one "}", and the single "}" closes the value just before the next ";". In
  // "h;X={a}}" the pair is taken as a literal "}", which leaves the value open. The fault quotes
  // the faulty value alone, without its key or the elements after it.
  const struct {
    std::string text;
    std::string fault;
  } cases[] = {
      {"", ""},
      {"(local)", ""},
      {"host;Port=5432", ""},
      {"host,1433;TextSize=2147483647", ""},
      {"{db1,1433}", ""},
      {"h;X={a;b}}c};Port=1", ""},
      {"a{b}c", ""},
      {"h;Ke{y}=1", ""},
      {"h;TextSize=}1000", ""},
      {"h;no value;{", ""},
      {"h,1433;TextSize={1000", R"("{1000" opens a value with "{" but has no "}" to close it.)"},
      {"{h", R"("{h" opens a value with "{" but has no "}" to close it.)"},
      {"h;X={a}}", R"("{a}}" opens a value with "{" but has no "}" to close it.)"},
      {"h;X={a}b;Port=1",
       R"("{a}b" has text after the "}" that closes its value; inside braces, write "}" as "}}".)"},
      {"{a}}b}c",
       R"("{a}}b}c" has text after the "}" that closes its value; inside braces, write "}" as "}}".)"},
  };
  for (const auto& c : cases) EXPECT_EQ(odbc::braceFault(c.text), c.fault) << c.text;
}

// The width is the same for every value because a blank takes the place of a plus sign and the
// exponent has four digits: 1 for the sign, 2 for the leading digit and the point, 14 decimals,
// then "E", its sign and 4 digits make 23.
TEST(ValueText, ExponentFormIsTwentyThreeCharacters) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.5, " 1.50000000000000E+0000"},       {-1.5, "-1.50000000000000E+0000"},
      {0.0, " 0.00000000000000E+0000"},       {12345.678, " 1.23456780000000E+0004"},
      {-0.00012, "-1.20000000000000E-0004"},  {1e300, " 1.00000000000000E+0300"},
      {2.0 / 3.0, " 6.66666666666667E-0001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(odbc::exponentText(c.value), c.text);
    EXPECT_EQ(odbc::exponentText(c.value).size(), 23u);
  }
}

// The texts the drivers give for numeric and decimal values: FreeTDS and psqlODBC write them
// plainly with the column's scale, PostgreSQL's NaN and infinities as words, SQLite as %g does.
TEST(ValueText, NumericTakesTheExponentFormOnlyWhereItIsExact) {
  // Zeros at either end do not count as significant: "100000000000000000" has one such digit and
  // is converted, while "100000000000000001" has eighteen and stays. The exponent is judged after
  // the point has moved behind the first significant digit, so "0.01e-9997" becomes E-9999 and
  // fits, but "0.1e-9999" would need -10000 and stays. Zero loses its minus sign. An exponent too
  // long for an integer type must come back unchanged rather than wrap round.
  const struct {
    const char* driver;
    const char* text;
  } cases[] = {
      {"1.5", " 1.50000000000000E+0000"},
      {"-1234.5000000000", "-1.23450000000000E+0003"},
      {"0.0000000000", " 0.00000000000000E+0000"},
      {"-0.00", " 0.00000000000000E+0000"},
      {"-0.0000000001", "-1.00000000000000E-0010"},
      {"100000000000000000", " 1.00000000000000E+0017"},
      {"123456789012345", " 1.23456789012345E+0014"},
      {"0.001234567890123450000", " 1.23456789012345E-0003"},
      {"+.5", " 5.00000000000000E-0001"},
      {"7.", " 7.00000000000000E+0000"},
      {"1.0e-10", " 1.00000000000000E-0010"},
      {"-1.23456789012346e+27", "-1.23456789012346E+0027"},
      {"1E400", " 1.00000000000000E+0400"},
      {"1e9999", " 1.00000000000000E+9999"},
      {"0.01e-9997", " 1.00000000000000E-9999"},
      {"NaN", "NAN"},
      {"Infinity", "INF"},
      {"-Infinity", "-INF"},
      {"-inf", "-INF"},
      // More significant digits than the form holds: the driver's text, as it is.
      {"100000000000000001", "100000000000000001"},
      {"-999999999999999999", "-999999999999999999"},
      {"1234567890123456", "1234567890123456"},
      {"0.1234567890123456", "0.1234567890123456"},
      {"1234567890123456789012345678.1234567890", "1234567890123456789012345678.1234567890"},
      {"100000000000000001.0000000000", "100000000000000001.0000000000"},
      {"1.2345678901234567e+27", "1.2345678901234567e+27"},
      // An exponent beyond four digits, and any other shape, likewise.
      {"1e10000", "1e10000"},
      {"0.1e-9999", "0.1e-9999"},
      {"1e99999999999999999999", "1e99999999999999999999"},
      {"", ""},
      {"-", "-"},
      {".", "."},
      {"-.e1", "-.e1"},
      {"1e", "1e"},
      {"1e+", "1e+"},
      {"1.2.3", "1.2.3"},
      {"1,5", "1,5"},
      {" 1.5", " 1.5"},
      {"--1", "--1"},
      {"0x10", "0x10"},
      {"NaNa", "NaNa"},
  };
  // The trace names the input, which a failed comparison would not show where the driver's text
  // and the expected one differ.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    EXPECT_EQ(odbc::numericText(c.driver), c.text);
  }
}

// Every value with at most 15 significant digits keeps the bytes that reading it as a double
// gave: a driver's text of the value, read back by the C library as the driver reads it.
TEST(ValueText, NumericWithFifteenDigitsAtMostPrintsAsTheDoubleDid) {
  // The fixed seed gives the same 20000 texts on every run, so a failure can be repeated.
  std::mt19937_64 random(20240307);
  // Gives 0 to n - 1, for n above zero. The standard fixes the engine's output but not that of its
  // distributions, so taking the remainder keeps the texts alike across libraries.
  const auto below = [&random](int n) { return static_cast<int>(random() % n); };
  for (int i = 0; i < 20000; ++i) {
    // One to fifteen digits, the most that the exponent form can show: one before the point and
    // fourteen after it.
    std::string digits(1 + below(15), '0');
    for (char& d : digits) d = static_cast<char>('0' + below(10));
    // A first digit other than 0 keeps the value from being zero, so the minus sign added below
    // cannot make a negative zero, whose sign numericText drops.
    digits.front() = static_cast<char>('1' + below(9));
    digits.append(below(4), '0');  // trailing zeros, which a driver writes for the scale
    // Where the decimal point goes, counted from the first digit: from -6 to five places past the
    // last one.
    const int point = below(static_cast<int>(digits.size()) + 12) - 6;
    // With the digits "125", a point of -2 gives "0.00125", 1 gives "1.25" and 5 gives "12500".
    // The last branch is reached only when point is at least the length, so its subtraction cannot
    // go below zero.
    std::string text = point <= 0 ? "0." + std::string(-point, '0') + digits
                       : point < static_cast<int>(digits.size())
                           ? digits.substr(0, point) + "." + digits.substr(point)
                           : digits + std::string(point - digits.size(), '0');
    if (below(2)) text = "-" + text;
    // Exponents run from -250 to 249. Together with the places that the point can move, the value
    // stays within a double's normal range; an overflow to infinity or a loss of digits near zero
    // would break the comparison.
    if (below(8) == 0) text += "e" + std::to_string(below(500) - 250);
    SCOPED_TRACE(text);
    // A decimal of up to fifteen significant digits survives being read into a double and printed
    // with fifteen again, which is why the two ways must agree exactly. The assertion stops at the
    // first mismatch instead of reporting thousands.
    ASSERT_EQ(odbc::numericText(text), odbc::exponentText(std::strtod(text.c_str(), nullptr)));
  }
}

// The year is padded to two digits only, so year 5 gives "05". The fraction counts nanoseconds and
// takes nine digits: 7 becomes ".000000007", not ".7".
TEST(ValueText, DatesAndTimesArePadded) {
  EXPECT_EQ(odbc::dateText({2024, 3, 7}), "2024-03-07");
  EXPECT_EQ(odbc::dateText({5, 12, 31}), "05-12-31");
  EXPECT_EQ(odbc::timeText({9, 5, 0}), "09:05:00");
  EXPECT_EQ(odbc::timestampText({1999, 1, 2, 3, 4, 5, 120000000}), "1999-01-02 03:04:05.120000000");
  EXPECT_EQ(odbc::timestampText({2024, 10, 20, 23, 59, 58, 7}), "2024-10-20 23:59:58.000000007");
}

// datetimeoffset comes as the driver's text, with as many fraction digits as the column's scale.
TEST(ValueText, TimestampOffsetTakesTheTimestampFormAndKeepsTheOffset) {
  // A fraction of one to nine digits is filled up with zeros on the right, and a missing one
  // becomes nine zeros; ten digits, or a point with none, leave the text untouched. The year takes
  // the same form as in timestampText, so "0001" turns into "01".
  const struct {
    const char* driver;
    const char* text;
  } cases[] = {
      {"2024-03-07 09:05:00.1234567 +01:00", "2024-03-07 09:05:00.123456700 +01:00"},
      {"2024-03-07 23:05:00.5 -05:30", "2024-03-07 23:05:00.500000000 -05:30"},
      {"2024-03-07 23:05:00 +00:00", "2024-03-07 23:05:00.000000000 +00:00"},
      {"9999-12-31 23:59:59.999999999 +14:00", "9999-12-31 23:59:59.999999999 +14:00"},
      {"0001-01-01 00:00:00.0000000 -14:00", "01-01-01 00:00:00.000000000 -14:00"},
      // Any other shape is shown as the driver gave it rather than lost.
      {"", ""},
      {"2024-03-07 09:05:00.1234567", "2024-03-07 09:05:00.1234567"},
      {"2024-03-07 09:05:00. +01:00", "2024-03-07 09:05:00. +01:00"},
      {"2024-03-07 09:05:00.1234567890 +01:00", "2024-03-07 09:05:00.1234567890 +01:00"},
      {"2024-03-07 09:05:00 +01:00 ", "2024-03-07 09:05:00 +01:00 "},
      {"2024-3-07 09:05:00 +01:00", "2024-3-07 09:05:00 +01:00"},
      {"2024-03-07 09:05:00 01:00", "2024-03-07 09:05:00 01:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    EXPECT_EQ(odbc::timestampOffsetText(c.driver), c.text);
  }
}

TEST(ValueText, CharacterTrimsTrailingBlanksAndBreaksAndStopsAtNul) {
  using namespace std::string_literals;
  // Control bytes such as 0x01 go along with the blanks, but only from the end: the leading blanks
  // and the one between the letters stay.
  EXPECT_EQ(odbc::trimmedTrailing("  a b \t\r\n \x01"), "  a b");
  // 0xA0 is negative where char is signed, so a signed comparison with the blank would trim it;
  // bytes of that height belong to the text.
  EXPECT_EQ(odbc::trimmedTrailing("x\xA0"), "x\xA0");
  // The cut at the NUL comes before the trimming, which is why the blank in front of it goes too.
  // The s suffix keeps the bytes after the NUL in the string; a plain literal would end there.
  EXPECT_EQ(odbc::trimmedTrailing("ab \0cd"s), "ab");
  EXPECT_EQ(odbc::untilNul("ab \r\n\0cd"s), "ab \r\n");
  // The lowest 64-bit value is written as a subtraction because 9223372036854775808, without its
  // sign, does not fit a long long literal.
  EXPECT_EQ(odbc::integerText(-9223372036854775807LL - 1), "-9223372036854775808");
}

// A value cut at its NUL hides something when a byte that its text's trimming would keep
// follows: a character column's blank padding after the NUL is not such a byte.
TEST(ValueText, ANulHidesWhatTheTrimmingWouldKeepAfterIt) {
  using namespace std::string_literals;
  // Bytes after the NUL count only when they are above dropped. The blank and the break in "abc\0
  // \r\n" therefore hide something at 0, giving place 3, and nothing at 0x20. The place is that of
  // the first NUL even when the byte that counts follows a later one: in "ab\0  \0x " it is the x,
  // and the answer is 2. The 0xA0 row again needs an unsigned comparison.
  const struct {
    std::string value;
    unsigned char dropped;
    std::optional<std::size_t> nul;
  } cases[] = {
      {"abc", 0x20, std::nullopt},
      {"abc\0"s, 0, std::nullopt},
      {"abc\0\0\0"s, 0, std::nullopt},
      {"abc\0 \r\n"s, 0, 3},
      {"abc\0 \r\n"s, 0x20, std::nullopt},
      {"ab\0  \0x "s, 0x20, 2},
      {"\0\xA0"s, 0x20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.value));
    EXPECT_EQ(odbc::nulBeforeMore(c.value, c.dropped), c.nul);
  }
}

TEST(DriverError, MessageIsTheFirstRecordOrTheFixedTextForTheCode) {
  // Two records, so that the checks can tell the first from the last, and so that the codes with a
  // fixed text are shown to ignore records they are given.
  const std::vector<odbc::DiagRecord> records = {{"42S02", 208, "Invalid object name 'x'."},
                                                 {"01000", 0, "second"}};
  EXPECT_EQ(odbc::DriverError(SQL_ERROR, records, nullptr).what(),
            std::string("Invalid object name 'x'."));
  EXPECT_EQ(odbc::DriverError(SQL_SUCCESS_WITH_INFO, records, nullptr).what(),
            std::string("Invalid object name 'x'."));
  // From here on the return code alone decides the message, and a code without a text of its own
  // is given by number.
  EXPECT_EQ(odbc::DriverError(SQL_INVALID_HANDLE, records, nullptr).what(),
            std::string("Invalid ODBC Handle"));
  EXPECT_EQ(odbc::DriverError(SQL_NO_DATA, records, nullptr).what(), std::string("No Data Found"));
  EXPECT_EQ(odbc::DriverError(SQL_NEED_DATA, records, nullptr).what(),
            std::string("ODBC Return Code 99"));
  // The message comes from the first record, but a link failure is recognised in a later one as
  // well: below, 08S01 stands second.
  EXPECT_FALSE(odbc::DriverError(SQL_ERROR, records, nullptr).isCommunicationFailure());
  EXPECT_TRUE(odbc::DriverError(SQL_ERROR, {{"01000", 0, "a"}, {"08S01", 0, "link"}}, nullptr)
                  .isCommunicationFailure());
}

// unixODBC's words when odbcinst.ini has no such section, and when the section's library is
// missing: only the first means that nothing is registered under the name.
TEST(DriverNotRegistered, IsToldOnlyWhenTheDriverManagerFoundNoRegistration) {
  // The driver manager quotes the registered name when it found no section, and the library's path
  // when it found one, so the quoted text has to equal the name in full. 'SQL Server (x)' merely
  // begins with it and must not match.
  const struct {
    odbc::DiagRecord record;
    bool unregistered;
  } cases[] = {
      {{"01000", 0, "[unixODBC][Driver Manager]Can't open lib 'SQL Server' : file not found"},
       true},
      {{"01000", 0,
        "[unixODBC][Driver Manager]Can't open lib '/usr/lib/x86_64-linux-gnu/odbc/libnope.so' : "
        "file not found"},
       false},
      {{"01000", 0, "[unixODBC][Driver Manager]Can't open lib 'SQL Server (x)' : file not found"},
       false},
      {{"IM002", 0,
        "[unixODBC][Driver Manager]Data source name not found and no default driver specified"},
       false},
      {{"08001", 0, "[FreeTDS][SQL Server]Unable to connect to data source"}, false},
  };
  for (const auto& c : cases) {
    odbc::DriverError error(SQL_ERROR, {c.record}, nullptr);
    EXPECT_EQ(odbc::driverNotRegistered(error, "SQL Server"), c.unregistered) << c.record.message;
  }
  // The first row is used again here, so it has to remain the unregistered driver.
  odbc::DriverError error(SQL_ERROR, {cases[0].record}, nullptr);
  // The note leaves the message itself alone and becomes a line of its own after it; errorLines
  // also ends the driver's message with a full stop, which the record lacks.
  error.addNote(odbc::driverNotRegisteredNote("SQL Server"));
  EXPECT_EQ(isci::errorLines(error),
            (std::vector<std::string>{
                "[unixODBC][Driver Manager]Can't open lib 'SQL Server' : file not found.",
                "No ODBC driver is registered as \"SQL Server\"; man isci-cli shows how to "
                "register one."}));
}

}  // namespace
