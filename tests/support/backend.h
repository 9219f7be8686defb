#pragma once

#include <optional>
#include <string>
#include <vector>

#include "search/search_request.h"

namespace testsupport {

// The database behind "SQL Server" in this test process: each test executable links one
// backend, and CTest points ODBCSYSINI at the matching driver registration.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string name() const = 0;
  // A request that reaches the fixture database, with the start-up values elsewhere.
  virtual isci::SearchRequest request() const = 0;
  // Runs fixture statements (DDL, inserts) as the test's administrator.
  virtual void exec(const std::vector<std::string>& statements) const = 0;
  // A table name no other test process uses at the same time.
  virtual std::string table(const std::string& base) const = 0;
  // The row key "Kljuc-Poz": the start-up expression where the fixture has a text "+".
  virtual std::string keyExpression() const = 0;
  // Empty when the backend can be used in this run; otherwise why not (no server started).
  virtual std::string unavailable() const { return {}; }
  // A server value that names a closed port, for a server backend.
  virtual std::string unreachableServer() const { return {}; }
  // A server value that names `port` on the loopback address, for a server backend.
  virtual std::string serverAt(int /*port*/) const { return {}; }
  // A second database that the request's login reaches, empty and apart from the fixture
  // database; empty where the backend has none.
  virtual std::string otherDatabase() const { return {}; }
};

const Backend& backend();

// Runs one fixture statement with its "?" markers bound to texts (NULL where empty).
void execWithTexts(const std::string& sql, const std::vector<std::optional<std::string>>& texts);

// One row of a table of stored texts; an empty key or text is NULL.
struct StoredText {
  std::optional<std::string> key;
  int position;
  std::optional<std::string> text;
};

// Creates `table` afresh with the columns of the stored-texts table the tool is made for
// (Kljuc varchar(20), Poz integer, SQLExp text) and fills it with `rows`, byte for byte.
void createStoredTexts(const std::vector<StoredText>& rows,
                       const std::string& table = "RunSQLPost");

// Creates `table` afresh with `rows` numbered texts, made by the server (PostgreSQL's
// generate_series, also behind the SQL Server stand-in): row n has the key "F", the position n
// and the lines "select x" and "from <table> where Poz = n", so that a search for "from" and
// the table's name finds the second line of every row.
void createNumberedTexts(const std::string& table, int rows);

// The report line of row `n` of a table of numbered texts, keyed "F-n".
std::string numberedReportLine(const std::string& table, int n);

// The report of such a table as far as row `last`: BEGIN and the lines of rows 1 to `last`.
std::vector<std::string> numberedReport(const std::string& table, int last);

// The value of the environment variable `name`, or the empty text.
std::string environment(const char* name);

// Returns the connection string a search with `request` sends, for raw fixture work.
std::string connectionStringFor(const isci::SearchRequest& request);

// True when the tests of this backend must run rather than be skipped.
bool backendRequired();

}  // namespace testsupport
