#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/recording.h"
#include "support/session.h"

namespace {

using testsupport::backend;

struct Expected {
  std::string column;
  std::string text;
};

// Reads one row of `table` and compares each column's text with what the type table says.
void expectTexts(const std::string& table, const std::vector<Expected>& expected) {
  testsupport::Session session;
  session.connect(backend().request());
  odbc::Statement& stmt = session.stmt;
  std::string sql = "select ";
  for (const Expected& e : expected) sql += e.column + (&e == &expected.back() ? "" : ", ");
  stmt.setSql(sql + " from " + table);
  stmt.execute();
  ASSERT_TRUE(stmt.fetchNext());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].column);
    EXPECT_EQ(stmt.columnText(static_cast<int>(i + 1)), expected[i].text);
  }
  EXPECT_FALSE(stmt.fetchNext());
  stmt.close();
}

// The columns of every type family a backend's driver reports, each with the text the type
// table gives it, and the statements that make the table they are read from.
struct TypeTable {
  std::vector<std::string> setup;
  std::string table;
  std::vector<Expected> columns;
};

TypeTable typesOf(const std::string& backend) {
  if (backend == "sqlite") {
    // SQLite reports the declared type of a table column.
    return {{"drop table if exists Types",
             "create table Types (i integer, b bigint, neg integer, f real, n numeric(10,2),"
             " d date, t time, ts timestamp, v varchar(10), bt bit, vb varbinary(4),"
             " nul integer)",
             "insert into Types values (1, 9000000000, -42, 1.5, 2.25, '2024-03-07',"
             " '09:05:00', '2024-03-07 09:05:00.12', 'ab  ', 1, x'41', null)"},
            "Types",
            {{"i", "1"},
             {"b", "9000000000"},
             {"neg", "-42"},
             {"f", " 1.50000000000000E+0000"},
             {"n", " 2.25000000000000E+0000"},
             {"d", "2024-03-07"},
             {"t", "09:05:00"},
             {"ts", "2024-03-07 09:05:00.120000000"},
             {"v", "ab"},
             {"bt", "1"},
             {"vb", ""},
             {"nul", ""},
             {"i * 1.5", " 1.50000000000000E+0000"}}};
  }
  if (backend == "postgres") {
    // The statement goes through the parameter scan, so casts are written without "::".
    return {{},
            "(select 1) as one",
            {{"cast(42 as integer)", "42"},
             {"cast(-9000000000 as bigint)", "-9000000000"},
             {"cast(2 as smallint)", "2"},
             {"cast(1.5 as numeric)", " 1.50000000000000E+0000"},
             {"cast('NaN' as numeric)", "NAN"},
             {"cast('Infinity' as numeric)", "INF"},
             {"cast('-Infinity' as numeric)", "-INF"},
             {"cast(-0.25 as float8)", "-2.50000000000000E-0001"},
             {"cast(1e-7 as real)", " 1.00000000000000E-0007"},
             {"cast('NaN' as float8)", "NAN"},
             {"cast('Infinity' as float8)", "INF"},
             {"cast('-Infinity' as float8)", "-INF"},
             {"true", "1"},
             {"date '2024-03-07'", "2024-03-07"},
             {"time '09:05:00'", "09:05:00"},
             {"timestamp '2024-03-07 09:05:00.12'", "2024-03-07 09:05:00.120000000"},
             {"cast('ab  ' as varchar(10))", "ab"},
             {"cast('ab' as char(4))", "ab"},
             {"cast('x' as bytea)", "x"},
             {"cast('a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11' as uuid)",
              "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11"},
             {"cast(null as integer)", ""},
             {"cast(null as text)", ""}}};
  }
  // SQL Server's own types, as the stand-in sends them: a name suffix picks the wire type.
  // The Unicode types read as their character types; varchar(max), nvarchar(max) and
  // varbinary(max), which the driver reports with size 0, keep their value whole as the long
  // types do; time(7) and datetimeoffset, which the driver reports as SQL Server's own types,
  // read as time and as a timestamp with its offset; uniqueidentifier as its 36 characters.
  const std::string breaks = "'a' || chr(13) || chr(10) || ' ' || chr(13) || chr(10)";
  return {{},
          "(select 1) as one",
          {{"cast(42 as integer)", "42"},
           {"cast(-9000000000 as bigint)", "-9000000000"},
           {"cast(2 as smallint)", "2"},
           {"cast(200 as smallint) as t__tinyint", "200"},
           {"true", "1"},
           {"cast(1.5 as numeric(10,2))", " 1.50000000000000E+0000"},
           {"cast(-0.25 as float8)", "-2.50000000000000E-0001"},
           {"cast(0.5 as real)", " 5.00000000000000E-0001"},
           {"date '2024-03-07'", "2024-03-07"},
           {"time '09:05:00'", "09:05:00"},
           {"time '09:05:00.1234567'", "09:05:00"},
           {"timestamp '2024-03-07 09:05:00.12' as ts__datetime", "2024-03-07 09:05:00.120000000"},
           {"timestamp '2024-03-07 09:05:00.123456'", "2024-03-07 09:05:00.123456000"},
           {"cast('ab  ' as varchar(10))", "ab"},
           {"cast('ab' as char(4))", "ab"},
           {"cast('žaba ' as varchar(10))", "žaba"},
           {"cast('šola  ' as varchar(10)) as n__nvarchar_10", "šola"},
           {"cast('Čas' as char(6)) as n__nchar_6", "Čas"},
           {breaks + " as x__ntext", "a\r\n \r\n"},
           {breaks + " as x__text", "a\r\n \r\n"},
           {"cast(" + breaks + " as text)", "a\r\n \r\n"},
           {breaks + " as x__nvarchar_max", "a\r\n \r\n"},
           {breaks + " as x__varchar_20", "a"},
           {"cast('a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11' as uuid)",
            "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11"},
           {"'2024-03-07 09:05:00.123456 +01:00' as o__datetimeoffset",
            "2024-03-07 09:05:00.123456000 +01:00"},
           {"'2024-03-07 23:05:00 -05:30' as o__datetimeoffset_0",
            "2024-03-07 23:05:00.000000000 -05:30"},
           {"cast(null as text) as o__datetimeoffset", ""},
           {"cast('x' as bytea)", "x"},
           {"cast('xy' as bytea) as b__varbinary_4", ""},
           {"cast(null as bytea)", ""},
           {"cast(null as integer)", ""},
           {"cast(null as text)", ""}}};
}

TEST(ColumnText, EachTypeFamilyReadsAsItsTextForm) {
  REQUIRE_BACKEND();
  const TypeTable types = typesOf(backend().name());
  if (!types.setup.empty()) backend().exec(types.setup);
  expectTexts(types.table, types.columns);
}

// A key value, written as SQL, and the key the report shows for it: through the servers'
// drivers, which report numeric and decimal as such, and through SQLite's, which reports
// numeric as a double, whose keys of 16 digits and more still share texts, and decimal as
// varchar, the text of the value SQLite stored.
struct KeyCase {
  std::string value;
  std::string text;
  std::string sqliteText;
};

// Searches a table whose key column is of `type`, a row for each case in turn, and compares
// each report line's key with the case's.
void expectKeys(const std::string& type, const std::vector<KeyCase>& cases) {
  const std::string table = backend().table("NumericKeys");
  std::vector<std::string> setup = {
      "drop table if exists " + table,
      "create table " + table + " (Poz integer, K " + type + ", SQLExp varchar(10))"};
  for (size_t i = 0; i < cases.size(); ++i)
    setup.push_back("insert into " + table + " values (" + std::to_string(i + 1) + ", " +
                    cases[i].value + ", 'x')");
  backend().exec(setup);
  isci::SearchRequest r = backend().request();
  r.table = table;
  r.memoField = "SQLExp";
  r.returnField = "K";
  r.orderBy = "Poz";
  r.condition1 = "x";
  testsupport::BoxSource source(r);
  testsupport::RecordingSink pane;
  testsupport::Session session;
  session.search(source, pane);
  ASSERT_EQ(pane.lines.size(), cases.size() + 2);  // BEGIN, a line a row, END
  const bool sqlite = backend().name() == "sqlite";
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(type + " " + cases[i].value);
    EXPECT_EQ(pane.lines[i + 1],
              (sqlite ? cases[i].sqliteText : cases[i].text) + " ==== Line: 1 ====> x");
  }
  backend().exec({"drop table " + table});
}

// Keys that the 15 digits of the exponent form would round to one text print as the driver
// writes them, scale zeros and all; a value the form shows exactly, leading and trailing zeros
// not counted, keeps that form.
TEST(ColumnText, NumericKeysNameTheirRows) {
  REQUIRE_BACKEND();
  expectKeys("numeric(18,0)",
             {{"100000000000000001", "100000000000000001", " 1.00000000000000E+0017"},
              {"100000000000000002", "100000000000000002", " 1.00000000000000E+0017"},
              {"999999999999999999", "999999999999999999", " 1.00000000000000E+0018"},
              {"-999999999999999999", "-999999999999999999", "-1.00000000000000E+0018"},
              {"100000000000000000", " 1.00000000000000E+0017", " 1.00000000000000E+0017"},
              {"123456789012345", " 1.23456789012345E+0014", " 1.23456789012345E+0014"},
              {"1234567890123456", "1234567890123456", " 1.23456789012346E+0015"},
              {"1", " 1.00000000000000E+0000", " 1.00000000000000E+0000"},
              {"0", " 0.00000000000000E+0000", " 0.00000000000000E+0000"}});
  expectKeys("decimal(38,10)",
             {{"1234567890123456789012345678.1234567890", "1234567890123456789012345678.1234567890",
               "1.23456789012346e+27"},
              {"-9999999999999999999999999999.9999999999",
               "-9999999999999999999999999999.9999999999", "-1.0e+28"},
              {"100000000000000001", "100000000000000001.0000000000", "100000000000000001"},
              {"12345.1234567891", " 1.23451234567891E+0004", "12345.1234567891"},
              {"123456.1234567891", "123456.1234567891", "123456.123456789"},
              {"-1234.5", "-1.23450000000000E+0003", "-1234.5"},
              {"-0.0000000001", "-1.00000000000000E-0010", "-1.0e-10"},
              {"0.5", " 5.00000000000000E-0001", "0.5"},
              {"1.5", " 1.50000000000000E+0000", "1.5"},
              {"0", " 0.00000000000000E+0000", "0"}});
}

}  // namespace
