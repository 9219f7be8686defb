#include "search/search_request.h"

#include "search/lower_case.h"

namespace isci {

Login loginOf(const SearchRequest& request) {
  return {request.server, request.database, request.user, request.password};
}

void normaliseTerms(SearchRequest& request) {
  if (request.termRules.patterns) return;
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
