// isci-cli --objects on every backend: a procedure or function, a view and a trigger, each
// keyed "schema.name (type)", with line numbers that count the lines of the text the server
// keeps (or renders) for the object, as its own messages and an editor count them.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/markers.h"
#include "support/raw_odbc.h"
#include "support/run_cli.h"

namespace {

using testsupport::backend;

const std::string& kBegin = testsupport::kBeginPrinted;
const std::string& kEnd = testsupport::kEndPrinted;

// Every object below mentions this column; nothing else in the test databases does.
const std::string kTerm = "zaprto_dne";

std::string reportLine(const std::string& key, int number, const std::string& text) {
  return key + " ==== Line: " + std::to_string(number) + " ====> " + text + "\n";
}

// The number and text of the first line of `text` that holds `term`, counting lines from 1
// as an editor does, for the texts the server renders rather than keeps.
std::pair<int, std::string> lineHolding(const std::string& text, const std::string& term) {
  int number = 1;
  for (std::size_t start = 0; start <= text.size(); ++number) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    if (line.find(term) != std::string::npos) {
      line.erase(0, line.find_first_not_of(' '));
      return {number, line};
    }
    start = end + 1;
  }
  return {0, ""};
}

std::string scalar(const std::string& sql) {
  return testsupport::rawScalar(testsupport::connectionStringFor(backend().request()), sql)
      .value_or("(null)");
}

// SQLite keeps each CREATE statement as it was given; it has views and triggers, no
// procedures.
std::string sqliteObjects() {
  backend().exec({"drop table if exists Narocila",
                  "create table Narocila (Stevilka integer, Status text, zaprto_dne text)",
                  "create view Zaprta as\n"
                  "select Stevilka\n"
                  "  from Narocila\n"
                  " where zaprto_dne is not null",
                  "create trigger Narocila_Zapri after update of Status on Narocila\n"
                  "when new.Status = 'ZAPRTO'\n"
                  "begin\n"
                  "  update Narocila set zaprto_dne = date('now') where Stevilka = new.Stevilka;\n"
                  "end"});
  return reportLine("main.Narocila_Zapri (trigger)", 4,
                    "update Narocila set zaprto_dne = date('now') where Stevilka = "
                    "new.Stevilka;") +
         reportLine("main.Zaprta (view)", 4, "where zaprto_dne is not null");
}

// PostgreSQL keeps a function's body, the text between its dollar quotes, and PL/pgSQL counts
// its lines from there: line 1 is the rest of the line the quote opens. A view, and a body in
// standard SQL, the server renders from what it parsed.
std::string postgresObjects() {
  backend().exec(
      {"drop table if exists isci_narocila cascade",
       "drop function if exists isci_kje(), isci_zapri_sprozilec(), isci_odprta() cascade",
       "drop procedure if exists isci_zapri(integer)",
       "create table isci_narocila (stevilka integer, status text, zaprto_dne date)",
       "create function isci_kje() returns text language plpgsql as $$\n"
       "declare\n"
       "  sklad text;\n"
       "begin\n"
       "  get diagnostics sklad = pg_context; -- zaprto_dne\n"
       "  return sklad;\n"
       "end\n"
       "$$",
       "create procedure isci_zapri(n integer) language plpgsql as $$begin\n"
       "  update isci_narocila set zaprto_dne = current_date where stevilka = n;\n"
       "end$$",
       "create function isci_zapri_sprozilec() returns trigger language plpgsql as $$\n"
       "begin\n"
       "  new.zaprto_dne := current_date;\n"
       "  return new;\n"
       "end\n"
       "$$",
       "create trigger isci_narocila_zapri before update on isci_narocila for each row "
       "execute function isci_zapri_sprozilec()",
       "create view isci_zaprta as select stevilka from isci_narocila where zaprto_dne is not null",
       "create function isci_odprta() returns bigint language sql begin atomic "
       "select count(*) from isci_narocila where zaprto_dne is null; end"});

  // The server's own count: the context line of a PL/pgSQL statement, as its error messages
  // carry it, names the line of the body it ran.
  const std::string context = scalar("select isci_kje()");
  EXPECT_EQ(context, "PL/pgSQL function isci_kje() line 5 at GET DIAGNOSTICS");
  const auto view = lineHolding(scalar("select pg_get_viewdef('isci_zaprta'::regclass)"), kTerm);
  const auto body =
      lineHolding(scalar("select pg_get_function_sqlbody('isci_odprta'::regproc)"), kTerm);
  return reportLine("public.isci_kje (function)", 5,
                    "get diagnostics sklad = pg_context; -- zaprto_dne") +
         reportLine("public.isci_odprta (function)", body.first, body.second) +
         reportLine("public.isci_zapri (procedure)", 2,
                    "update isci_narocila set zaprto_dne = current_date where stevilka = n;") +
         reportLine("public.isci_zapri_sprozilec (trigger function)", 3,
                    "new.zaprto_dne := current_date;") +
         reportLine("public.isci_zaprta (view)", view.first, view.second);
}

// SQL Server keeps each module's CREATE text from the first character of the batch that made
// it, comments before CREATE included, and counts the lines of its messages from there. The
// stand-in runs on PostgreSQL, so the catalog views are fixture tables with the columns the
// search reads, in a schema "sys" of the database behind it.
std::string sqlServerObjects() {
  backend().exec({"drop schema if exists sys cascade", "create schema sys",
                  "create table sys.schemas (schema_id integer, name varchar(128))",
                  "create table sys.objects (object_id integer, name varchar(128), "
                  "schema_id integer, type char(2), type_desc varchar(60))",
                  "create table sys.sql_modules (object_id integer, definition text)",
                  "insert into sys.schemas values (1, 'dbo'), (5, 'prodaja')",
                  "insert into sys.objects values "
                  "(10, 'p_Zapri', 1, 'P', 'SQL_STORED_PROCEDURE'), "
                  "(11, 'Zaprta', 5, 'V', 'VIEW'), "
                  "(12, 'tr_Narocila', 1, 'TR', 'SQL_TRIGGER'), "
                  "(13, 'fn_Zaprto', 1, 'FN', 'SQL_SCALAR_FUNCTION'), "
                  "(14, 'Narocila', 1, 'U', 'USER_TABLE')"});
  const std::vector<std::pair<int, std::string>> modules = {
      {10,
       "-- Zapre narocilo.\r\n"
       "CREATE PROCEDURE dbo.p_Zapri @n int\r\n"
       "AS\r\n"
       "  UPDATE dbo.Narocila SET zaprto_dne = GETDATE() WHERE Stevilka = @n\r\n"},
      {11,
       "CREATE VIEW prodaja.Zaprta AS\r\n"
       "SELECT Stevilka FROM dbo.Narocila\r\n"
       " WHERE zaprto_dne IS NOT NULL"},
      {12,
       "\r\n"
       "CREATE TRIGGER dbo.tr_Narocila ON dbo.Narocila AFTER UPDATE AS\r\n"
       "IF UPDATE(zaprto_dne) RETURN"},
      {13,
       "CREATE FUNCTION dbo.fn_Zaprto (@n int) RETURNS date AS\r\n"
       "BEGIN\r\n"
       "  RETURN (SELECT zaprto_dne FROM dbo.Narocila WHERE Stevilka = @n)\r\n"
       "END"},
  };
  for (const auto& [id, definition] : modules)
    testsupport::execWithTexts("insert into sys.sql_modules values (" + std::to_string(id) + ", ?)",
                               {definition});
  return reportLine("dbo.fn_Zaprto (function)", 3,
                    "RETURN (SELECT zaprto_dne FROM dbo.Narocila WHERE Stevilka = @n)") +
         reportLine("dbo.p_Zapri (procedure)", 4,
                    "UPDATE dbo.Narocila SET zaprto_dne = GETDATE() WHERE Stevilka = @n") +
         reportLine("dbo.tr_Narocila (trigger)", 3, "IF UPDATE(zaprto_dne) RETURN") +
         reportLine("prodaja.Zaprta (view)", 3, "WHERE zaprto_dne IS NOT NULL");
}

// Makes the backend's objects and returns the report lines a search for kTerm gives.
std::string createObjects() {
  if (backend().name() == "sqlite") return sqliteObjects();
  if (backend().name() == "postgres") return postgresObjects();
  return sqlServerObjects();
}

std::vector<std::string> args(std::vector<std::string> rest) {
  const isci::SearchRequest r = backend().request();
  std::vector<std::string> a{"-S", r.server, "-d", r.database};
  if (!r.user.empty()) a.insert(a.end(), {"--user", r.user});
  a.insert(a.end(), rest.begin(), rest.end());
  return a;
}

TEST(CliObjects, FindsTheTermInEveryKindOfObjectOnTheLineTheServerCounts) {
  REQUIRE_BACKEND();
  const std::string report = createObjects();
  const std::string password = backend().request().password;

  testsupport::CliResult result = testsupport::runCli(args({"--objects", kTerm}), password);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kBegin + report + kEnd);
  EXPECT_EQ(result.err, "");

  // Upper case in the term, as ever; and nothing found is status 1.
  result = testsupport::runCli(args({"--objects", "ZAPRTO_DNE", "isnotnull"}), password);
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("(view) ==== Line: "), std::string::npos) << result.out;
  result = testsupport::runCli(args({"--objects", "nowhere_at_all"}), password);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kBegin + kEnd);
}

}  // namespace
