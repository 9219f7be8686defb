#include "search/search_run.h"

#include <string>

#include "search/line_matcher.h"
#include "search/report_line.h"
#include "search/row_search.h"

namespace isci {

void setLogin(odbc::ConnectionSettings& settings, const SearchRequest& request) {
  settings.dataSource.clear();
  settings.userName = request.user;
  settings.password = request.password;
  settings.attributes = {"SERVER=" + request.server, "DATABASE=" + request.database};
}

void runSearch(odbc::Connection& database, odbc::Statement& hstmt, RequestSource& source,
               ResultPane& pane) {
  SearchRequest request = source.request();
  pane.clear();
  pane.appendLine(kBeginMarker);

  database.close();
  setLogin(database.settings, request);
  database.open();

  normaliseTerms(request);
  source.writeTerms(request.condition1, request.condition2);

  hstmt.setSql(queryText(request));
  hstmt.execute();

  LineMatcher matcher(request.condition1, request.condition2, request.trimLine);
  std::string line;
  while (hstmt.fetchNext()) {
    forEachMatchingLine(hstmt.columnText(2), matcher, [&](std::size_t n, std::string_view text) {
      line.clear();
      appendReportLine(line, hstmt.columnText(1), n, text);
      pane.appendLine(line);
    });
  }
  pane.appendLine(kEndMarker);
  hstmt.close();
}

}  // namespace isci
