#pragma once

#include <memory>
#include <optional>

#include "search/search_database.h"
#include "search/search_io.h"
#include "search/search_run.h"

class QPlainTextEdit;

namespace isci {

struct BackgroundShared;

// One search on a thread of its own, waited for by the calling thread while its events go on,
// so the window repaints and resizes, but mouse and keyboard input is discarded, so that no
// box changes under the search. The report reaches `pane` in batches; the request is read
// from `source`, and the terms go back to it, on the calling thread.
class BackgroundSearch {
 public:
  // `database` must outlive the search's thread, which may outlive this object (see leave()).
  BackgroundSearch(SearchDatabase& database, RequestSource& source, QPlainTextEdit& pane);
  BackgroundSearch(const BackgroundSearch&) = delete;
  BackgroundSearch& operator=(const BackgroundSearch&) = delete;
  ~BackgroundSearch();

  // Runs the search and returns what it reported once it has ended, throwing again what it
  // threw; returns nothing when the wait was left (leave()).
  std::optional<SearchSummary> run();

  // Stops waiting, from an event handled during run(): run() returns at once, and the search
  // goes on alone on its thread, which keeps what it uses; the terms it writes back no longer
  // reach `source`.
  void leave();

 private:
  SearchDatabase& database_;
  std::shared_ptr<BackgroundShared> shared_;
  bool left_ = false;
};

}  // namespace isci
