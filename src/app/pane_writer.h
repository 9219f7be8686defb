#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "search/search_io.h"

class QPlainTextEdit;

namespace isci {

// Takes a search's report on the search's own thread and shows it in a text box on the box's
// thread, a batch at a time, so that a long report is laid out in a few large steps while the
// search goes on. The box keeps its view and cursor at the top, as a text set at once does.
class PaneWriter : public ReportSink {
 public:
  explicit PaneWriter(QPlainTextEdit& pane) : pane_(pane) {}
  PaneWriter(const PaneWriter&) = delete;
  PaneWriter& operator=(const PaneWriter&) = delete;

  void startReport() override;
  void addMarker(std::string_view marker) override { append(marker); }
  void addFound(const FoundLine& found) override { append(found.report); }
  // Nothing to do here: the box's thread shows the rest once the search has ended.
  void finish() noexcept override {}

  // Shows what was added since the last call; on the box's thread only.
  void showPending();

  // Ends the report in the box: its undo history starts afresh and it counts as unmodified;
  // on the box's thread only, after the last showPending.
  void endReport();

 private:
  void append(std::string_view line);

  QPlainTextEdit& pane_;
  std::mutex mutex_;
  std::string pending_;  // lines not yet shown, joined by '\n'; guarded by mutex_
  bool clear_ = false;   // the box is to be emptied before they are shown; guarded by mutex_
  // The box's own side.
  bool paneHasLines_ = false;
  bool undoWasEnabled_ = true;
};

}  // namespace isci
