#include "app/pane_writer.h"

#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

namespace isci {

namespace {

// Leaves the box as setPlainText does (no undo history, unmodified, cursor and view at the
// top) but fills the document directly, which takes half as long for a long report.
void replaceText(QPlainTextEdit& pane, const QString& text) {
  QTextDocument& document = *pane.document();
  const bool undo = document.isUndoRedoEnabled();
  document.setUndoRedoEnabled(false);
  document.setPlainText(text);
  document.setUndoRedoEnabled(undo);
  document.setModified(false);
  pane.moveCursor(QTextCursor::Start);
}

}  // namespace

void PaneWriter::finish() noexcept {
  const QString text = QString::fromUtf8(pending_.data(), static_cast<qsizetype>(pending_.size()));
  if (cleared_)
    replaceText(pane_, text);
  else if (anyLine_)
    pane_.appendPlainText(text);
  pending_.clear();
  cleared_ = false;
  anyLine_ = false;
}

void PaneWriter::startReport() {
  pending_.clear();
  anyLine_ = false;
  cleared_ = true;
}

void PaneWriter::append(std::string_view line) {
  if (anyLine_) pending_.push_back('\n');
  pending_.append(line);
  anyLine_ = true;
}

}  // namespace isci
