#include "search/search_run.h"

#include <string>

#include "search/line_matcher.h"
#include "search/report_line.h"
#include "search/row_search.h"

namespace isci {

namespace {

// Shows the report as far as it got when the search ends, whether it returns or throws.
class FinishOnExit {
 public:
  explicit FinishOnExit(ReportSink& sink) : sink_(sink) {}
  FinishOnExit(const FinishOnExit&) = delete;
  FinishOnExit& operator=(const FinishOnExit&) = delete;
  ~FinishOnExit() { sink_.finish(); }

 private:
  ReportSink& sink_;
};

}  // namespace

SearchSummary runSearch(SearchDatabase& database, RequestSource& source, ReportSink& sink) {
  SearchRequest request = source.request();
  const FinishOnExit finish(sink);
  sink.startReport();
  sink.addMarker(kBeginMarker);

  database.reconnect(loginOf(request));

  normaliseTerms(request);
  source.writeTerms(request.condition1, request.condition2);

  database.execute(queryText(request));

  const LineMatcher matcher(request.condition1, request.condition2, request.trimLine);
  SearchSummary summary;
  std::string report;
  for (std::size_t row = 1; database.nextRow(); ++row) {
    forEachMatchingLine(database.columnText(2), matcher, [&](std::size_t n, std::string_view line) {
      const std::string_view key = database.columnText(1);
      report.clear();
      appendReportLine(report, key, n, line);
      sink.addFound({row, key, n, line, report});
      ++summary.foundLines;
    });
  }
  sink.addMarker(kEndMarker);
  database.closeStatement();
  return summary;
}

}  // namespace isci
