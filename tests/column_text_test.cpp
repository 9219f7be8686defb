#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/session.h"

namespace {

using testsupport::backend;

struct Expected {
  const char* column;
  const char* text;
};

// Reads one row of `table` and compares each column's text with what the type table says.
void expectTexts(const std::string& table, const std::vector<Expected>& expected) {
  testsupport::Session session;
  session.connect(backend().request());
  odbc::Statement& stmt = session.stmt;
  std::string sql = "select ";
  for (const Expected& e : expected)
    sql += std::string(e.column) + (&e == &expected.back() ? "" : ", ");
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

TEST(ColumnText, EachTypeFamilyReadsAsItsTextForm) {
  REQUIRE_BACKEND();
  if (backend().name() == "sqlite") {
    // SQLite reports the declared type of a table column.
    backend().exec({"drop table if exists Types",
                    "create table Types (i integer, b bigint, neg integer, f real, n numeric(10,2),"
                    " d date, t time, ts timestamp, v varchar(10), bt bit, vb varbinary(4),"
                    " nul integer)",
                    "insert into Types values (1, 9000000000, -42, 1.5, 2.25, '2024-03-07',"
                    " '09:05:00', '2024-03-07 09:05:00.12', 'ab  ', 1, x'41', null)"});
    expectTexts("Types", {{"i", "1"},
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
                          {"i * 1.5", " 1.50000000000000E+0000"}});
  } else {
    // The statement goes through the parameter scan, so casts are written without "::".
    expectTexts("(select 1) as one",
                {{"cast(42 as integer)", "42"},
                 {"cast(-9000000000 as bigint)", "-9000000000"},
                 {"cast(2 as smallint)", "2"},
                 {"cast(1.5 as numeric)", " 1.50000000000000E+0000"},
                 {"cast(-0.25 as float8)", "-2.50000000000000E-0001"},
                 {"cast(1e-7 as real)", " 1.00000000000000E-0007"},
                 {"true", "1"},
                 {"date '2024-03-07'", "2024-03-07"},
                 {"time '09:05:00'", "09:05:00"},
                 {"timestamp '2024-03-07 09:05:00.12'", "2024-03-07 09:05:00.120000000"},
                 {"cast('ab  ' as varchar(10))", "ab"},
                 {"cast('ab' as char(4))", "ab"},
                 {"cast('x' as bytea)", "x"},
                 {"cast('a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11' as uuid)", ""},
                 {"cast(null as integer)", ""},
                 {"cast(null as text)", ""}});
  }
}

}  // namespace
