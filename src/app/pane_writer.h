#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "search/report_line.h"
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
  void addMarker(std::string_view marker) override;
  Next addFound(const FoundLine& found) override;
  // Hands the end of the report to the box's thread, which shows the last lines and ends the
  // report there once it has shown the batches before them: the box takes undo steps again,
  // counts as unmodified, and shows its start.
  void finish() noexcept override;

  // Shows what was added since the last call; on the box's thread only.
  void showPending();

 private:
  // Starts a line of the pending text and returns it, with the lock held by `lock`.
  std::string& newLine(std::unique_lock<std::mutex>& lock);
  void endReport();

  QPlainTextEdit& pane_;
  std::mutex mutex_;
  std::string pending_;  // lines not yet shown, joined by '\n'; guarded by mutex_
  bool clear_ = false;   // the box is to be emptied before they are shown; guarded by mutex_
  // The box's own side.
  bool paneHasLines_ = false;
  bool undoWasEnabled_ = true;
};

}  // namespace isci
