/*
 * Checks how a search request becomes SQL text and how its terms are lower-cased, with no database
 * involved. A table of cases fills a request's four query fields and compares the composed
 * statement with the expected text. The remaining tests begin with the start-up request, so a
 * change to its defaults can fail them too.
 */
#include "search/search_request.h"

#include <gtest/gtest.h>

#include "search/start_up.h"

namespace {

struct QueryCase {
  // Becomes the test name's suffix, so it must be unique in the list and hold only letters and
  // digits.
  const char* name;
  const char* returnField;
  const char* memoField;
  const char* table;
  const char* orderBy;
  const char* sql;
};

// Printed by name: GoogleTest would otherwise dump the bytes, padding included.
void PrintTo(const QueryCase& c, std::ostream* out) { *out << c.name; }

class QueryTextTest : public testing::TestWithParam<QueryCase> {};

TEST_P(QueryTextTest, ComposesTheStatement) {
  const QueryCase& c = GetParam();
  isci::SearchRequest r;
  r.returnField = c.returnField;
  r.memoField = c.memoField;
  r.table = c.table;
  r.orderBy = c.orderBy;
  EXPECT_EQ(isci::queryText(r), c.sql);
}

// An order of two blanks still gets its clause, so that statement ends in three: one after "by"
// and the two typed.
INSTANTIATE_TEST_SUITE_P(
    Statements, QueryTextTest,
    testing::Values(
        QueryCase{"StartUpValues", "Kljuc + '-' + Cast(Poz as VarChar(4)) as Polje", "SQLExp",
                  "RunSQLPost", "Kljuc, Poz",
                  "select Kljuc + '-' + Cast(Poz as VarChar(4)) as Polje, SQLExp from RunSQLPost "
                  "order by Kljuc, Poz"},
        QueryCase{"EmptyOrderByLeavesNoClause", "Kljuc", "SQLExp", "RunSQLPost", "",
                  "select Kljuc, SQLExp from RunSQLPost"},
        QueryCase{"BlankOrderByIsSentAsTyped", "Kljuc", "SQLExp", "RunSQLPost", "  ",
                  "select Kljuc, SQLExp from RunSQLPost order by   "},
        QueryCase{"EmptyFieldsStillCompose", "", "", "", "", "select ,  from "},
        QueryCase{"TextIsNotQuotedOrTrimmed", " a ", "b;c", "t where x = ':y'", "1 desc",
                  "select  a , b;c from t where x = ':y' order by 1 desc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchRequest, StartUpQueryIsExact) {
  // The fields come from the start-up request here, whereas the StartUpValues case spells them out
  // itself.
  EXPECT_EQ(isci::queryText(isci::startUpRequest()),
            "select Kljuc + '-' + Cast(Poz as VarChar(4)) as Polje, SQLExp from RunSQLPost order "
            "by Kljuc, Poz");
}

TEST(SearchRequest, NormalisingLowerCasesOnlyAsciiCapitalsOfBothTerms) {
  isci::SearchRequest r = isci::startUpRequest();
  // "Š" lies outside ASCII and stays a capital while "OLA" after it becomes "ola"; the trailing
  // blank must survive as well.
  r.condition2 = "ŠOLA Select_X1 ";
  r.returnField = "KEEP";
  isci::normaliseTerms(r);
  EXPECT_EQ(r.condition1, "fpogoj1");
  EXPECT_EQ(r.condition2, "Šola select_x1 ");
  EXPECT_EQ(r.returnField, "KEEP");
}

// Lower-casing a pattern would change it: \W is not \w.
TEST(SearchRequest, PatternsStayAsTyped) {
  isci::SearchRequest r = isci::startUpRequest();
  r.termRules.patterns = true;
  // The range would change too: [b-z] matches other characters than [B-Z].
  r.condition1 = "A\\W[B-Z]";
  isci::normaliseTerms(r);
  EXPECT_EQ(r.condition1, "A\\W[B-Z]");
}

}  // namespace
