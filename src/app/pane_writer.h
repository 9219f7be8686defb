#pragma once

#include <string>
#include <string_view>

#include "search/search_io.h"

class QPlainTextEdit;

namespace isci {

// Writes a search's report into a text box. Lines are gathered and handed to the box in one
// piece when the writer goes, on success or failure, so that a long report does not lay out
// the text again for every line.
class PaneWriter : public ResultPane {
 public:
  explicit PaneWriter(QPlainTextEdit& pane) : pane_(pane) {}
  PaneWriter(const PaneWriter&) = delete;
  PaneWriter& operator=(const PaneWriter&) = delete;
  // Shows every line appended so far.
  ~PaneWriter() override;

  void clear() override;
  void appendLine(std::string_view line) override;

 private:
  QPlainTextEdit& pane_;
  std::string pending_;
  bool cleared_ = false;
  bool anyLine_ = false;
};

}  // namespace isci
