#include "search/search_request.h"

#include "search/lower_case.h"

namespace isci {

SearchRequest startUpRequest() {
  SearchRequest r;
  r.server = "(local)";
  r.database = "msVelmora";
  r.table = "RunSQLPost";
  r.memoField = "SQLExp";
  r.returnField = "Kljuc + '-' + Cast(Poz as VarChar(4)) as Polje";
  r.orderBy = "Kljuc, Poz";
  r.trimLine = true;
  return r;
}

void normaliseTerms(SearchRequest& request) {
  request.condition1 = lowerAscii(request.condition1);
  request.condition2 = lowerAscii(request.condition2);
}

std::string queryText(const SearchRequest& request) {
  std::string sql =
      "select " + request.returnField + ", " + request.memoField + " from " + request.table;
  // Only a truly empty box drops the clause; blanks are the operator's SQL and go to the server.
  if (!request.orderBy.empty()) sql += " order by " + request.orderBy;
  return sql;
}

}  // namespace isci
