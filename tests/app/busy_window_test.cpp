#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/window_fixture.h"
#include "odbc/environment.h"
#include "support/backend.h"
#include "support/odbc_trace.h"
#include "support/postgres_faults.h"
#include "support/raw_odbc.h"

namespace {

constexpr int kRows = 100;

QString text(const std::string& s) { return QString::fromStdString(s); }

// The fixture's administrator connection, for what the server itself says.
std::string admin() { return testsupport::connectionStringFor(testsupport::backend().request()); }

}  // namespace

// The window while the server takes its time over a search: the driver reads the rows ten at a
// time, and the server sleeps before row 55, so fifty rows arrive and then nothing for a while.
class BusyWindowTest : public QObject {
  Q_OBJECT

 private:
  testsupport::WindowFixture window_;
  TForm1* form_ = nullptr;

  int paneLines() const { return form_->fResult->document()->blockCount(); }

  // Types the login and a search of the fixture whose row `row` makes the server sleep
  // `seconds`; every statement the server runs for it takes a number from the sequence
  // "searches". With `inBlocks`, the driver reads the rows ten at a time, so the rows before the
  // sleep arrive first; without, the server sleeps while the statement is executed.
  void typeSlowSearch(int row, int seconds, bool inBlocks) {
    const isci::SearchRequest r = testsupport::backend().request();
    const std::string blocks = inBlocks ? ";UseDeclareFetch=1;Fetch=10" : "";
    form_->fServer->setText(text(r.server + blocks));
    form_->fDataBase->setText(text(r.database));
    form_->fUser->setText(text(r.user));
    form_->fPassword->setText(text(r.password));
    form_->fTable->setText(QStringLiteral("Faults cross join (select nextval('searches')) n"));
    form_->fMemoField->setText(text(testsupport::sleepingMemoField("SQLExp", "Poz", row, seconds)));
    form_->fOrderBy->setText(QStringLiteral("Poz"));
    form_->fPogoj1->setText(QStringLiteral("FROM"));
  }

  // Presses "Išči" and, while the search runs, calls `during` once the pane shows `lines` lines
  // and the server sleeps. Returns when the search has ended.
  void searchAndMeanwhile(int lines, const std::function<void()>& during) {
    bool done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (done || paneLines() < lines || testsupport::sleepingSessions() != 1) return;
      done = true;
      during();
    });
    poll.start(50);
    QTest::mouseClick(form_->bIsci, Qt::LeftButton);
    QVERIFY2(done, "the search ended before the pane showed its lines and the server slept");
  }

  static int searchesSeen() {
    return std::stoi(testsupport::rawScalar(admin(), "select last_value from searches").value());
  }

 private slots:
  void initTestCase() {
    if (!std::getenv("ISCI_PG_PORT")) QSKIP("no PostgreSQL server for this run");
    testsupport::createNumberedTexts("Faults", kRows);
  }

  void init() {
    testsupport::backend().exec({"drop sequence if exists searches", "create sequence searches"});
    window_.open();
    form_ = window_.form.get();
  }
  void cleanup() { window_.close(); }

  // The rows that have arrived are in the pane while the server still sleeps, and the window
  // repaints meanwhile; the rest follows once it wakes.
  void linesShowWhileTheServerIsStillAtWork() {
    typeSlowSearch(55, 2, true);
    searchAndMeanwhile(1 + 50, [&] {
      form_->resize(form_->width() + 40, form_->height() - 30);
      form_->repaint();
    });
    QCOMPARE(window_.texts(), QStringList{});
    QCOMPARE(paneLines(), 1 + kRows + 1);
    QVERIFY(form_->fResult->toPlainText().endsWith(testsupport::kPaneEnd));
  }

  // Typing and clicking while a search runs go nowhere: the boxes keep what the search read,
  // and the server sees one statement, not a second search queued behind the first.
  void inputDuringASearchIsDiscarded() {
    typeSlowSearch(55, 2, true);
    const QString table = form_->fTable->text();
    searchAndMeanwhile(1 + 50, [&] {
      QTest::keyClicks(form_->fTable, QStringLiteral("typed"));
      QTest::mouseClick(form_->fTrim, Qt::LeftButton);
      QTest::mouseClick(form_->bIsci, Qt::LeftButton);
      QTest::keyClick(form_->bIsci, Qt::Key_Space);
    });
    QApplication::processEvents();
    QCOMPARE(window_.texts(), QStringList{});
    QCOMPARE(form_->fTable->text(), table);
    QVERIFY(form_->fTrim->isChecked());
    QCOMPARE(form_->fPogoj1->text(), QStringLiteral("from"));
    QCOMPARE(paneLines(), 1 + kRows + 1);
    QCOMPARE(searchesSeen(), 1);
  }

  // Closing the window stops the statement on the server at once, shows no error, and then
  // releases statement, connection and environment in that order. The driver cancels a
  // statement that it is executing; it cannot cancel its fetch of a further block of rows.
  void closingDuringASearchCancelsItOnTheServer() {
    typeSlowSearch(5, 60, false);
    const std::string trace = testsupport::freshTraceFile();
    QElapsedTimer sinceClose;
    qint64 awakeAfter = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (awakeAfter < 0 && testsupport::sleepingSessions() == 0) awakeAfter = sinceClose.elapsed();
    });
    searchAndMeanwhile(1, [&] {
      sinceClose.start();
      form_->close();
      watch.start(50);
    });
    const qint64 searchEndedAfter = sinceClose.elapsed();
    QTRY_VERIFY(awakeAfter >= 0);
    QVERIFY2(awakeAfter < 2000, qPrintable(QString::number(awakeAfter)));
    QVERIFY2(searchEndedAfter < 2000, qPrintable(QString::number(searchEndedAfter)));
    QTRY_VERIFY(!form_->isVisible());
    QCOMPARE(window_.texts(), QStringList{});
    QCOMPARE(form_->fResult->toPlainText(), testsupport::kPaneBegin);

    const std::vector<std::string> during = testsupport::tracedCalls(trace);
    QVERIFY(std::find(during.begin(), during.end(), "SQLCancel") != during.end());

    testsupport::freshTraceFile();
    window_.close();
    odbc::releaseEnvironment();
    QCOMPARE(testsupport::tracedReleases(trace), testsupport::kReleasesAtEnd);
  }
};

QTEST_MAIN(BusyWindowTest)
#include "busy_window_test.moc"
