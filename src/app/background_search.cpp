#include "app/background_search.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>
#include <exception>
#include <string>
#include <thread>

#include "app/pane_writer.h"

namespace isci {

namespace {

// How often the pane takes the lines that have arrived.
constexpr int kBatchMilliseconds = 50;

// Eats mouse, keyboard and other input events for as long as it lives; everything else (paint,
// resize, close) goes on.
class InputDiscarder : public QObject {
 public:
  InputDiscarder() { qApp->installEventFilter(this); }
  ~InputDiscarder() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::InputMethod:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      default:
        return false;
    }
  }
};

// The request as it stood when the search started, for the search's thread; the terms it
// writes back are handed to the real source on the thread that owns it.
class HandOverSource : public RequestSource {
 public:
  HandOverSource(RequestSource& owner, QObject& ownerThread)
      : owner_(owner), ownerThread_(ownerThread), request_(owner.request()) {}

  SearchRequest request() const override { return request_; }
  void writeTerms(std::string_view condition1, std::string_view condition2) override {
    QMetaObject::invokeMethod(
        &ownerThread_,
        [this, c1 = std::string(condition1), c2 = std::string(condition2)] {
          owner_.writeTerms(c1, c2);
        },
        Qt::QueuedConnection);
  }

 private:
  RequestSource& owner_;
  QObject& ownerThread_;
  const SearchRequest request_;
};

}  // namespace

SearchSummary runInBackground(SearchDatabase& database, RequestSource& source,
                              QPlainTextEdit& pane) {
  const InputDiscarder discarder;
  QEventLoop loop;
  HandOverSource handOver(source, loop);
  PaneWriter writer(pane);
  QTimer batches;
  QObject::connect(&batches, &QTimer::timeout, [&writer] { writer.showPending(); });
  batches.start(kBatchMilliseconds);

  SearchSummary summary;
  std::exception_ptr failure;
  std::thread search([&] {
    try {
      summary = runSearch(database, handOver, writer);
    } catch (...) {
      failure = std::current_exception();
    }
    // Posted after the terms, so the loop has handed them over by the time it ends.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  search.join();
  // Anything the loop left undone when it was ended early: the terms and the report's end.
  QCoreApplication::sendPostedEvents(&loop);
  QCoreApplication::sendPostedEvents(&pane);
  if (failure) std::rethrow_exception(failure);
  return summary;
}

}  // namespace isci
