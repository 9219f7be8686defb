#pragma once

#include <memory>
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
  explicit PaneWriter(QPlainTextEdit& pane);
  PaneWriter(const PaneWriter&) = delete;
  PaneWriter& operator=(const PaneWriter&) = delete;
  ~PaneWriter() override;

  void startReport() override;
  void addMarker(std::string_view marker) override;
  Next addFound(const FoundLine& found) override;
  // Hands the end of the report to the box's thread, which shows the last lines and ends the
  // report there once it has shown the batches before them: the box takes undo steps again,
  // counts as unmodified, and shows its start. That happens even when the writer is gone by
  // then, and not at all when the box is.
  void finish() noexcept override;

  // Shows what was added since the last call; on the box's thread only.
  void showPending();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace isci
