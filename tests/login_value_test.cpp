// Login, password and database values that hold what a connection string gives a meaning
// (";", "{", "}", "}}", "="), one table run through isci-cli on every backend: each value
// reaches the server whole, or is refused before connecting in one line naming the box and the
// character. A keyword that the driver acts on, typed after a ";", never reaches it as one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/run_cli.h"

namespace {

using testsupport::backend;

enum Box { User, Password, Database };
constexpr std::array<const char*, 3> kBoxNames = {"User", "Password", "Database"};

// The refusals, as said after "Box: ".
const std::string kSqliteSemicolon =
    R"(";" cannot reach SQLite ODBC whole: it ends every value at ";".)";
const std::string kSqliteBrace =
    R"(a "{" at the start cannot reach SQLite ODBC whole: the driver manager would read )"
    "braces there, and the driver does not.";
const std::string kPsqlSemicolon =
    R"(";" cannot reach psqlODBC whole: it would keep the braces that carry it.)";
const std::string kPsqlBrace =
    R"(a "{" at the start cannot reach psqlODBC whole: it would keep the braces that carry it.)";
const std::string kFreeTdsClosing =
    R"("}" cannot reach FreeTDS whole in a value that holds ";" or begins with "{": it reads )"
    R"(no "}}" there.)";

struct ValueCase {
  const char* name;
  // The value from a name of its own (for SQLite's database, a path) and a further element
  // that the driver would act on.
  std::string (*value)(const std::string& name, const std::string& payload);
  // By backend, for the User, Password and Database boxes: the refusal, or "" where the value
  // reaches the server whole.
  std::map<std::string, std::array<std::string, 3>> refusal;
};

const std::array<std::string, 3> kWhole = {"", "", ""};

// clang-format off
const ValueCase kCases[] = {
    {"semicolon", [](const std::string& n, const std::string& p) { return n + ";" + p; },
     {{"sqlite", {kSqliteSemicolon, kSqliteSemicolon, kSqliteSemicolon}},
      {"postgres", {kPsqlSemicolon, "", kPsqlSemicolon}},
      {"sqlserver", kWhole}}},
    {"closing_brace_and_semicolon",
     [](const std::string& n, const std::string& p) { return n + "};" + p; },
     {{"sqlite", {kSqliteSemicolon, kSqliteSemicolon, kSqliteSemicolon}},
      {"postgres", {kPsqlSemicolon, "", kPsqlSemicolon}},
      {"sqlserver", {kFreeTdsClosing, kFreeTdsClosing, kFreeTdsClosing}}}},
    {"leading_brace", [](const std::string& n, const std::string&) { return "{" + n; },
     {{"sqlite", {kSqliteBrace, kSqliteBrace, kSqliteBrace}},
      {"postgres", {kPsqlBrace, "", kPsqlBrace}},
      {"sqlserver", kWhole}}},
    {"in_braces", [](const std::string& n, const std::string&) { return "{" + n + "}"; },
     {{"sqlite", {kSqliteBrace, kSqliteBrace, kSqliteBrace}},
      {"postgres", {kPsqlBrace, "", kPsqlBrace}},
      {"sqlserver", {kFreeTdsClosing, kFreeTdsClosing, kFreeTdsClosing}}}},
    {"opening_brace_inside", [](const std::string& n, const std::string&) { return n + "{x"; },
     {{"sqlite", kWhole}, {"postgres", kWhole}, {"sqlserver", kWhole}}},
    {"closing_brace", [](const std::string& n, const std::string&) { return n + "}x"; },
     {{"sqlite", kWhole}, {"postgres", kWhole}, {"sqlserver", kWhole}}},
    {"doubled_closing_brace", [](const std::string& n, const std::string&) { return n + "}}x"; },
     {{"sqlite", kWhole}, {"postgres", kWhole}, {"sqlserver", kWhole}}},
    {"equals_sign", [](const std::string& n, const std::string&) { return n + "=x"; },
     {{"sqlite", kWhole}, {"postgres", kWhole}, {"sqlserver", kWhole}}},
    // psqlODBC reads an unbraced password as a URL.
    {"plus_and_percent", [](const std::string& n, const std::string&) { return n + "+%41"; },
     {{"sqlite", kWhole}, {"postgres", kWhole}, {"sqlserver", kWhole}}},
};
// clang-format on

struct Param {
  const ValueCase* value;
  Box box;
};

void PrintTo(const Param& p, std::ostream* out) {
  *out << p.value->name << " " << kBoxNames[p.box];
}

std::vector<Param> params() {
  std::vector<Param> all;
  for (const ValueCase& c : kCases)
    for (Box box : {User, Password, Database}) all.push_back({&c, box});
  return all;
}

// A folder of this process's own, for the files a driver would write and SQLite's databases;
// removed at the end with whatever a driver left there.
const std::filesystem::path& scratch() {
  static const struct Folder {
    Folder() {
      char name[] = "/tmp/isci-values-XXXXXX";
      path = mkdtemp(name);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
  } folder;
  return folder.path;
}

// A further element each driver acts on where a test sees it: FreeTDS writes its protocol log
// to DumpFile, psqlODBC connects to Port, SQLite ODBC says on standard error that LoadExt's
// library did not load.
std::string payload() {
  if (backend().name() == "sqlserver") return "DumpFile=" + (scratch() / "dump").string();
  if (backend().name() == "postgres") return "Port=9";
  return "LoadExt=" + (scratch() / "no-such-extension").string();
}

// Where the driver acted on the payload, what shows it; a file it wrote is removed.
std::string payloadSign(const testsupport::CliResult& cli) {
  if (backend().name() == "sqlserver") {
    for (const auto& entry : std::filesystem::directory_iterator(scratch()))
      if (entry.path().filename().string().starts_with("dump")) {
        std::filesystem::remove(entry.path());
        return entry.path().string();
      }
    return {};
  }
  const std::string sign = backend().name() == "postgres" ? "port 9" : "did not load";
  return cli.err.find(sign) != std::string::npos ? cli.err : "";
}

// A value as Python's repr gives it in the stand-in's log; the values here need no escapes.
std::string pythonRepr(const std::string& value) {
  EXPECT_EQ(value.find_first_of("'\\"), std::string::npos) << value;
  return "'" + value + "'";
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A PostgreSQL role that the test logs in as, dropped again at the end.
class Role {
 public:
  Role(std::string name, const std::string& password) : name_(std::move(name)) {
    backend().exec({"create role " + quoted() + " login password '" + password + "'",
                    "grant select on RunSQLPost to " + quoted()});
  }
  ~Role() {
    backend().exec({"revoke select on RunSQLPost from " + quoted(), "drop role " + quoted()});
  }
  Role(const Role&) = delete;
  Role& operator=(const Role&) = delete;

 private:
  std::string quoted() const { return "\"" + name_ + "\""; }
  std::string name_;
};

class LoginValueTest : public testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    REQUIRE_BACKEND();
    testsupport::createStoredTexts({{"Q", 1, "select a\nFROM Orders"}});
  }
};

TEST_P(LoginValueTest, ReachesTheServerWholeOrIsRefusedNamingTheBox) {
  const Param& p = GetParam();
  const std::string& refusal = p.value->refusal.at(backend().name())[p.box];
  isci::SearchRequest r = backend().request();
  const isci::SearchRequest good = r;
  r.returnField = backend().keyExpression();

  const std::string name = "isci_v" + std::to_string(getpid());
  const std::string value = p.value->value(
      backend().name() == "sqlite" && p.box == Database ? (scratch() / name).string() : name,
      payload());
  std::string* boxes[] = {&r.user, &r.password, &r.database};
  *boxes[p.box] = value;

  // The servers' logins: PostgreSQL gets a role to log in as with the value; SQLite a copy of
  // the fixture database under the value's name.
  std::optional<Role> role;
  const bool sqliteFile = backend().name() == "sqlite" && p.box == Database && refusal.empty();
  if (backend().name() == "postgres" && p.box == User && refusal.empty())
    role.emplace(value, good.password);
  if (backend().name() == "postgres" && p.box == Password) {
    r.user = name + "_pw";
    role.emplace(r.user, value);
  }
  if (sqliteFile) std::filesystem::copy_file(good.database, value);
  const std::string log = testsupport::environment("ISCI_MSSQL_LOG");
  const std::size_t logBefore = log.empty() ? 0 : fileText(log).size();

  const testsupport::CliResult cli = testsupport::runCli(
      {"-S", r.server, "-d", r.database, "-U", r.user, "-t", r.table, "--memo-field=" + r.memoField,
       "--return-field=" + r.returnField, "--", "FROM"},
      r.password);
  if (sqliteFile) std::filesystem::remove(value);

  EXPECT_EQ(payloadSign(cli), "") << "the driver acted on the further element";
  if (!r.password.empty()) {
    EXPECT_EQ(cli.err.find(r.password), std::string::npos);
  }
  if (!refusal.empty()) {
    EXPECT_EQ(cli.status, 2);
    const std::string line = std::string(kBoxNames[p.box]) + ": " + refusal + "\n";
    ASSERT_GE(cli.err.size(), line.size()) << cli.err;
    EXPECT_EQ(cli.err.substr(cli.err.size() - line.size()), line) << cli.err;
    return;
  }
  if (backend().name() == "sqlserver") {
    // The stand-in takes only its own login; what it logs shows what the login carried.
    const std::string carried = "user=" + pythonRepr(r.user) +
                                " password=" + pythonRepr(r.password) +
                                " database=" + pythonRepr(r.database);
    EXPECT_NE(fileText(log).find(carried, logBefore), std::string::npos) << carried;
  } else if (backend().name() == "postgres" && p.box == Database) {
    EXPECT_NE(cli.err.find("database \"" + value + "\" does not exist"), std::string::npos)
        << cli.err;
  } else {
    EXPECT_EQ(cli.status, 0) << cli.err;
    EXPECT_NE(cli.out.find("Q-1 ==== Line: 2 ====> FROM Orders"), std::string::npos) << cli.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Values, LoginValueTest, testing::ValuesIn(params()), [](const auto& info) {
  return std::string(info.param.value->name) + "_" + kBoxNames[info.param.box];
});

}  // namespace
