#pragma once

#include <cstddef>

#include "search/search_database.h"
#include "search/search_io.h"

namespace isci {

// What a finished search reported.
struct SearchSummary {
  std::size_t rowsRead = 0;       // the rows fetched
  std::size_t rowsWithFound = 0;  // the rows that handed the sink at least one found line
  std::size_t foundLines = 0;     // the found lines handed to the sink
  bool stoppedEarly = false;      // the sink wanted no more before the rows ran out
};

// What a search reads: the request's table and column, or the definitions of the database's
// stored objects (the request's table, column, key and order are then not used).
enum class SearchTarget { Table, StoredObjects };

// Runs one search: reconnects with the request's login, writes the lower-cased terms back,
// runs the query and reports every found line to `sink`, with the lines around it that
// `context` asks for. A failure is thrown where it happens, with the report shown as far as it
// got.
SearchSummary runSearch(SearchDatabase& database, RequestSource& source, ReportSink& sink,
                        SearchTarget target = SearchTarget::Table, ContextSize context = {});

}  // namespace isci
