#include "app/pane_writer.h"

#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <utility>

namespace isci {

void PaneWriter::startReport() {
  const std::lock_guard<std::mutex> lock(mutex_);
  pending_.clear();
  clear_ = true;
}

std::string& PaneWriter::newLine(std::unique_lock<std::mutex>& lock) {
  lock = std::unique_lock<std::mutex>(mutex_);
  if (!pending_.empty()) pending_.push_back('\n');
  return pending_;
}

void PaneWriter::addMarker(std::string_view marker) {
  std::unique_lock<std::mutex> lock;
  newLine(lock).append(marker);
}

Next PaneWriter::addFound(const FoundLine& found) {
  std::unique_lock<std::mutex> lock;
  appendReportLine(newLine(lock), found.key, found.number, found.line);
  return Next::Line;
}

void PaneWriter::finish() noexcept {
  QMetaObject::invokeMethod(
      &pane_,
      [this] {
        showPending();
        endReport();
      },
      Qt::QueuedConnection);
}

void PaneWriter::showPending() {
  std::string batch;
  bool clear = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(pending_);
    clear = std::exchange(clear_, false);
  }
  QTextDocument& document = *pane_.document();
  if (clear) {
    // A report replaces what the box held, without an undo step for every batch.
    undoWasEnabled_ = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    paneHasLines_ = false;
  }
  if (batch.empty()) return;
  const QString text = QString::fromUtf8(batch.data(), static_cast<qsizetype>(batch.size()));
  if (!paneHasLines_) {
    // The first batch fills the empty document at once, which lays it out far faster than an
    // insertion does; a search whose rows come quickly is then shown in one piece.
    document.setPlainText(text);
    pane_.moveCursor(QTextCursor::Start);
  } else {
    // Later ones are inserted at the end by a cursor of their own, so that the box's cursor and
    // view stay put.
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    end.insertText(QLatin1Char('\n') + text);
  }
  paneHasLines_ = true;
}

void PaneWriter::endReport() {
  QTextDocument& document = *pane_.document();
  document.setUndoRedoEnabled(undoWasEnabled_);
  document.setModified(false);
  pane_.moveCursor(QTextCursor::Start);
}

}  // namespace isci
