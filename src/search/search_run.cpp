/*
 * Runs one search from login to summary, passing the pieces of column 2 to a RowSearch whose
 * callbacks report to the sink. The callbacks run inside readRows and share the row counter and
 * the summary, so both are current whenever a line is handed over. The two guards are destroyed in
 * reverse order, so the sink finishes while the database is still claimed, on a return and on a
 * throw alike.
 */
#include "search/search_run.h"

#include <optional>

#include "search/line_matcher.h"
#include "search/object_query.h"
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

// Holds the database for one search, from before its login to its end, returned or thrown.
class SearchClaim {
 public:
  explicit SearchClaim(SearchDatabase& database) : database_(database) { database.beginSearch(); }
  SearchClaim(const SearchClaim&) = delete;
  SearchClaim& operator=(const SearchClaim&) = delete;
  ~SearchClaim() { database_.endSearch(); }

 private:
  SearchDatabase& database_;
};

}  // namespace

SearchSummary runSearch(SearchDatabase& database, RequestSource& source, ReportSink& sink,
                        SearchTarget target, ContextSize context) {
  // Refused before the sink hears of it, so a report already shown stays as it is.
  const SearchClaim claim(database);
  SearchRequest request = source.request();
  // Created only once the request is in hand: if reading it throws, the sink is neither started
  // nor finished.
  const FinishOnExit finish(sink);
  sink.startReport();
  sink.addMarker(kBeginMarker);

  database.reconnect(loginOf(request));

  // Follows the login, so a failed connection leaves the operator's terms as typed.
  normaliseTerms(request);
  source.writeTerms(request.condition1, request.condition2);

  database.execute(target == SearchTarget::StoredObjects ? objectQueryText(database.dbmsName())
                                                         : queryText(request));

  const LineMatcher matcher(request.condition1, request.condition2, request.trimLine,
                            request.termRules);
  SearchSummary summary;
  std::size_t row = 1;  // the row being read
  const auto found = [&](std::size_t n, std::string_view line) {
    ++summary.foundLines;
    // Column 1 is still readable here, because it comes before the column being handed over.
    const Next next = sink.addFound({row, database.columnText(1), n, line, matcher});
    summary.stoppedEarly = next == Next::Stop || next == Next::StopAfterContext;
    return next;
  };
  const auto beside = [&](std::size_t n, std::string_view line) {
    sink.addContext({row, database.columnText(1), n, line});
  };
  RowSearch lines(matcher, found, beside, context);
  const bool nulCuts = sink.wantsNulCuts();
  if (nulCuts) lines.watchNuls();
  std::size_t foundBefore = 0;
  database.readRows(
      2, [&lines](std::string_view piece, bool last) { lines.add(piece, last); },
      [&] {
        if (nulCuts) [[unlikely]] {
          // Asked after the row's last piece and before lines.finish, which gives the NUL's place.
          if (const std::optional<std::size_t> cut = database.cutAtNul(2)) lines.cutAtNul(*cut);
        }
        if (const std::optional<std::size_t> nul = lines.finish()) [[unlikely]]
          sink.addNulCut({row, database.columnText(1), *nul});
        // Counts a row once however many lines it gave: foundLines going from 2 to 5 adds one.
        if (summary.foundLines > foundBefore) ++summary.rowsWithFound;
        ++row;
        foundBefore = summary.foundLines;
        return !summary.stoppedEarly;
      });
  // The counter moves on even after the row that stopped the search: a stop in row 2 leaves 3, so
  // 2 rows were read.
  summary.rowsRead = row - 1;
  sink.addMarker(kEndMarker);
  database.closeStatement();
  return summary;
}

}  // namespace isci
