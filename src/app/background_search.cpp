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

// Runs `work` on the calling thread's own thread later. Posted to the application, which the
// search's thread can count on, rather than to an object that the calling thread may have let go.
template <typename Work>
void postToCaller(Work work) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

}  // namespace

// What the search's thread shares with the waiting one; the search's thread keeps it for as
// long as it runs.
struct BackgroundShared {
  BackgroundShared(RequestSource& source, QPlainTextEdit& pane)
      : request(source.request()), writer(pane), owner(&source) {}

  const SearchRequest request;  // as it stood when the search started
  PaneWriter writer;
  // Written by the search's thread; read by the waiting one once it has joined that thread.
  SearchSummary summary;
  std::exception_ptr failure;
  // The waiting side, touched on the waiting thread only; cleared once it waits no more.
  RequestSource* owner;
  QEventLoop* loop = nullptr;
};

namespace {

// The request as it stood when the search started, for the search's thread; the terms it
// writes back are handed to the real source on the waiting thread, while that still waits.
class HandOverSource : public RequestSource {
 public:
  explicit HandOverSource(std::shared_ptr<BackgroundShared> shared) : shared_(std::move(shared)) {}

  SearchRequest request() const override { return shared_->request; }
  void writeTerms(std::string_view condition1, std::string_view condition2) override {
    postToCaller([shared = shared_, c1 = std::string(condition1), c2 = std::string(condition2)] {
      if (shared->owner) shared->owner->writeTerms(c1, c2);
    });
  }

 private:
  std::shared_ptr<BackgroundShared> shared_;
};

}  // namespace

BackgroundSearch::BackgroundSearch(SearchDatabase& database, RequestSource& source,
                                   QPlainTextEdit& pane)
    : database_(database), shared_(std::make_shared<BackgroundShared>(source, pane)) {}

BackgroundSearch::~BackgroundSearch() { shared_->owner = nullptr; }

std::optional<SearchSummary> BackgroundSearch::run() {
  const InputDiscarder discarder;
  QEventLoop loop;
  shared_->loop = &loop;
  QTimer batches;
  QObject::connect(&batches, &QTimer::timeout, [this] { shared_->writer.showPending(); });
  batches.start(kBatchMilliseconds);

  std::thread search([shared = shared_, &database = database_] {
    HandOverSource handOver(shared);
    try {
      shared->summary = runSearch(database, handOver, shared->writer);
    } catch (...) {
      shared->failure = std::current_exception();
    }
    // Posted after the terms and the report's end, so the loop has handed them over by the time
    // it ends.
    postToCaller([shared] {
      if (shared->loop) shared->loop->quit();
    });
  });
  if (!left_) loop.exec();
  shared_->loop = nullptr;
  if (left_) {
    shared_->owner = nullptr;
    search.detach();
    return std::nullopt;
  }
  search.join();
  // Anything the loop left undone when it was ended early: the terms and the report's end.
  QCoreApplication::sendPostedEvents(QCoreApplication::instance());
  if (shared_->failure) std::rethrow_exception(shared_->failure);
  return shared_->summary;
}

void BackgroundSearch::leave() {
  left_ = true;
  if (shared_->loop) shared_->loop->quit();
}

}  // namespace isci
