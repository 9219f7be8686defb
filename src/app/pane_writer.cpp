#include "app/pane_writer.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <mutex>
#include <string>
#include <utility>

namespace isci {

// The writer's state, which the report's end posted to the box's thread keeps alive.
struct PaneWriter::Shared {
  explicit Shared(QPlainTextEdit& box) : pane(&box) {}

  // Starts a line of the pending text and returns it, with the lock held by `lock`.
  std::string& newLine(std::unique_lock<std::mutex>& lock);
  void showPending();
  void endReport();

  std::mutex mutex;
  std::string pending;  // lines not yet shown, joined by '\n'; guarded by mutex
  bool clear = false;   // the box is to be emptied before they are shown; guarded by mutex
  // The box's own side: read and written on its thread only.
  QPointer<QPlainTextEdit> pane;
  bool paneHasLines = false;
  bool undoWasEnabled = true;
};

PaneWriter::PaneWriter(QPlainTextEdit& pane) : shared_(std::make_shared<Shared>(pane)) {}

PaneWriter::~PaneWriter() = default;

void PaneWriter::startReport() {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->pending.clear();
  shared_->clear = true;
}

std::string& PaneWriter::Shared::newLine(std::unique_lock<std::mutex>& lock) {
  lock = std::unique_lock<std::mutex>(mutex);
  if (!pending.empty()) pending.push_back('\n');
  return pending;
}

void PaneWriter::addMarker(std::string_view marker) {
  std::unique_lock<std::mutex> lock;
  shared_->newLine(lock).append(marker);
}

Next PaneWriter::addFound(const FoundLine& found) {
  std::unique_lock<std::mutex> lock;
  appendReportLine(shared_->newLine(lock), found.key, found.number, found.line);
  return Next::Line;
}

// Posted to the application rather than to the box, which another thread cannot know to be
// still there; the box's thread looks.
void PaneWriter::finish() noexcept {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [shared = shared_] {
        shared->showPending();
        shared->endReport();
      },
      Qt::QueuedConnection);
}

void PaneWriter::showPending() { shared_->showPending(); }

void PaneWriter::Shared::showPending() {
  if (!pane) return;
  std::string batch;
  bool clearFirst = false;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    batch.swap(pending);
    clearFirst = std::exchange(clear, false);
  }
  QTextDocument& document = *pane->document();
  if (clearFirst) {
    // A report replaces what the box held, without an undo step for every batch.
    undoWasEnabled = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    paneHasLines = false;
  }
  if (batch.empty()) return;
  const QString text = QString::fromUtf8(batch.data(), static_cast<qsizetype>(batch.size()));
  if (!paneHasLines) {
    // The first batch fills the empty document at once, which lays it out far faster than an
    // insertion does; a search whose rows come quickly is then shown in one piece.
    document.setPlainText(text);
    pane->moveCursor(QTextCursor::Start);
  } else {
    // Later ones are inserted at the end by a cursor of their own, so that the box's cursor and
    // view stay put.
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    end.insertText(QLatin1Char('\n') + text);
  }
  paneHasLines = true;
}

void PaneWriter::Shared::endReport() {
  if (!pane) return;
  QTextDocument& document = *pane->document();
  document.setUndoRedoEnabled(undoWasEnabled);
  document.setModified(false);
  pane->moveCursor(QTextCursor::Start);
}

}  // namespace isci
