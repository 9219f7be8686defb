#pragma once

#include <string>
#include <string_view>

#include "search/search_io.h"

class QPlainTextEdit;

namespace isci {

// Writes a search's report into a text box. Lines are gathered and handed to the box in one
// piece when the search finishes, done or failed, so that a long report does not lay out the
// text again for every line.
class PaneWriter : public ReportSink {
 public:
  explicit PaneWriter(QPlainTextEdit& pane) : pane_(pane) {}
  PaneWriter(const PaneWriter&) = delete;
  PaneWriter& operator=(const PaneWriter&) = delete;

  void startReport() override;
  void addMarker(std::string_view marker) override { append(marker); }
  void addFound(const FoundLine& found) override { append(found.report); }
  void finish() noexcept override;

 private:
  void append(std::string_view line);

  QPlainTextEdit& pane_;
  std::string pending_;
  bool cleared_ = false;
  bool anyLine_ = false;
};

}  // namespace isci
