#include "app/background_search.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "support/memory_database.h"
#include "support/recording.h"

namespace {

// A database in memory whose login waits until the test lets it through, as a server that does
// not answer holds a login up.
class HeldDatabase : public testsupport::MemoryDatabase {
 public:
  using MemoryDatabase::MemoryDatabase;

  void reconnect(const isci::Login& login) override {
    entered = true;
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
    lock.unlock();
    MemoryDatabase::reconnect(login);
  }
  void endSearch() noexcept override {
    MemoryDatabase::endSearch();
    ended = true;
  }

  // Lets the login through.
  void open() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

  std::atomic<bool> entered{false};
  std::atomic<bool> ended{false};

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

}  // namespace

// A search whose wait is left while the database holds it up: the wait ends at once, and the
// search, once it goes on, reaches neither the boxes nor the pane that were let go meanwhile.
class BackgroundSearchTest : public QObject {
  Q_OBJECT

 private slots:
  void aLeftSearchGoesOnAloneAndTouchesNothingLetGo() {
    HeldDatabase database({testsupport::MemoryDatabase::Row{"K-1", "select 1\r\nFROM t"}});
    isci::SearchRequest request;
    request.condition1 = "FROM";
    auto source = std::make_unique<testsupport::BoxSource>(request);
    auto pane = std::make_unique<QPlainTextEdit>();
    auto search = std::make_unique<isci::BackgroundSearch>(database, *source, *pane);

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (database.entered) search->leave();
    });
    poll.start(10);
    QVERIFY(!search->run());
    poll.stop();

    search.reset();
    pane.reset();
    database.open();
    QTRY_VERIFY(database.ended);
    // The terms and the report's end the search posted meanwhile are handled, and dropped.
    QTest::qWait(100);
    QCOMPARE(source->boxes.condition1, std::string("FROM"));
    QVERIFY(!database.busy);
  }
};

QTEST_MAIN(BackgroundSearchTest)
#include "background_search_test.moc"
