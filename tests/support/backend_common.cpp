#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "odbc/connection_string.h"
#include "odbc/odbc_database.h"
#include "search/report_line.h"
#include "search/start_up.h"
#include "support/backend.h"
#include "support/raw_odbc.h"

namespace testsupport {

namespace {

// Completes the test-local ODBC environment from ODBCSYSINI before any ODBC call, so that
// neither the user's DSNs nor the machine's FreeTDS configuration play a part, and takes the
// character set from the environment's locale, as the tool's front ends do: drivers that
// convert text convert it to that.
const bool kStackEnvironment = [] {
  std::setlocale(LC_CTYPE, "");
  if (const char* dir = std::getenv("ODBCSYSINI")) {
    const std::string d(dir);
    setenv("ODBCINSTINI", "odbcinst.ini", 0);
    setenv("ODBCINI", (d + "/odbc.ini").c_str(), 0);
    setenv("FREETDSCONF", (d + "/freetds.conf").c_str(), 0);
  }
  return true;
}();

}  // namespace

std::string connectionStringFor(const isci::SearchRequest& request) {
  odbc::ConnectionSettings settings;
  settings.driver = isci::kDriverName;
  odbc::setLogin(settings, isci::loginOf(request));
  return odbc::buildConnectionString(settings);
}

void execWithTexts(const std::string& sql, const std::vector<std::optional<std::string>>& texts) {
  rawExecWithTexts(connectionStringFor(backend().request()), sql, texts);
}

void createStoredTexts(const std::vector<StoredText>& rows, const std::string& table) {
  backend().exec({"drop table if exists " + table,
                  "create table " + table + " (Kljuc varchar(20), Poz integer, SQLExp text)"});
  for (const StoredText& row : rows)
    execWithTexts("insert into " + table + " (Kljuc, Poz, SQLExp) values (?, ?, ?)",
                  {row.key, std::to_string(row.position), row.text});
}

void createNumberedTexts(const std::string& table, int rows) {
  createStoredTexts({}, table);
  backend().exec({"insert into " + table + " select 'F', g, 'select x' || chr(13) || chr(10) || " +
                  "'from " + table + " where Poz = ' || g from generate_series(1, " +
                  std::to_string(rows) + ") g"});
}

std::string numberedReportLine(const std::string& table, int n) {
  return "F-" + std::to_string(n) + " ==== Line: 2 ====> from " + table +
         " where Poz = " + std::to_string(n);
}

std::vector<std::string> numberedReport(const std::string& table, int last) {
  std::vector<std::string> lines{std::string(isci::kBeginMarker)};
  for (int n = 1; n <= last; ++n) lines.push_back(numberedReportLine(table, n));
  return lines;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool backendRequired() {
  const char* value = std::getenv("ISCI_REQUIRE_ALL_BACKENDS");
  return value && std::strcmp(value, "1") == 0;
}

}  // namespace testsupport
