#pragma once

#include "search/search_database.h"
#include "search/search_io.h"
#include "search/search_run.h"

class QPlainTextEdit;

namespace isci {

// Runs one search on a thread of its own and returns once it has ended, throwing again what
// it threw. Meanwhile the calling thread's events go on, so the window repaints and resizes,
// but mouse and keyboard input is discarded, so that no box changes under the search and no
// second search starts. The report reaches `pane` in batches; the request is read from
// `source`, and the terms go back to it, on the calling thread.
SearchSummary runInBackground(SearchDatabase& database, RequestSource& source,
                              QPlainTextEdit& pane);

}  // namespace isci
