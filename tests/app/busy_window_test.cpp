#include <unistd.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "app/window_fixture.h"
#include "odbc/environment.h"
#include "search/cancel_loop.h"
#include "support/backend.h"
#include "support/odbc_trace.h"
#include "support/postgres_faults.h"
#include "support/process_pause.h"
#include "support/raw_odbc.h"

namespace {

constexpr int kRows = 100;

// The ways a press can reach the button besides the mouse and the keyboard.
enum PressWay { kAccessibilityPress, kClick, kAnimateClick };

QString text(const std::string& s) { return QString::fromStdString(s); }

// The fixture's administrator connection, for what the server itself says.
std::string admin() { return testsupport::connectionStringFor(testsupport::backend().request()); }

// Types the login and a search of the fixture whose row `row` makes the server sleep `seconds`;
// every statement the server runs for it takes a number from the sequence "searches". With
// `inBlocks`, the driver reads the rows ten at a time, so the rows before the sleep arrive
// first; without, the server sleeps while the statement is executed.
void typeSlowSearch(TForm1& form, int row, int seconds, bool inBlocks) {
  const isci::SearchRequest r = testsupport::backend().request();
  const std::string blocks = inBlocks ? ";UseDeclareFetch=1;Fetch=10" : "";
  form.fServer->setText(text(r.server + blocks));
  form.fDataBase->setText(text(r.database));
  form.fUser->setText(text(r.user));
  form.fPassword->setText(text(r.password));
  form.fTable->setText(QStringLiteral("Faults cross join (select nextval('searches')) n"));
  form.fMemoField->setText(text(testsupport::sleepingMemoField("SQLExp", "Poz", row, seconds)));
  form.fOrderBy->setText(QStringLiteral("Poz"));
  form.fPogoj1->setText(QStringLiteral("FROM"));
}

// Set in the environment of the process that closingWhileTheServerAnswersNothingEndsTheProgram
// starts: it runs closingWindow() instead of the tests.
constexpr char kClosingWindow[] = "ISCI_TEST_CLOSING_WINDOW";

// A window whose search the server holds up, in a process of its own, since closing it ends
// the process. It says "sleeping" once the server sleeps on the search, and closes the window
// when a line comes on its standard input; an error box would be written out as "box: TEXT".
int closingWindow() {
  isci::ErrorDisplay errors(QStringLiteral("Isci"), [](const QString&, const QString& shown) {
    std::printf("box: %s\n", qPrintable(shown));
    std::fflush(stdout);
  });
  TForm1 form(errors);
  typeSlowSearch(form, 1, 60, false);
  form.show();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (testsupport::sleepingSessions() != 1) return;
    // Asks no more: a login to a stopped server would never come back.
    poll.stop();
    std::printf("sleeping\n");
    std::fflush(stdout);
  });
  poll.start(50);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    input.setEnabled(false);
    form.close();
  });
  QTimer::singleShot(0, form.bIsci, &QPushButton::click);
  return QApplication::exec();
}

}  // namespace

// The window while the server takes its time over a search: the driver reads the rows ten at a
// time, and the server sleeps before row 55, so fifty rows arrive and then nothing for a while.
class BusyWindowTest : public QObject {
  Q_OBJECT

 private:
  testsupport::WindowFixture window_;
  TForm1* form_ = nullptr;

  int paneLines() const { return form_->fResult->document()->blockCount(); }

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
    typeSlowSearch(*form_, 55, 2, true);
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
    typeSlowSearch(*form_, 55, 2, true);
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

  void aPressDuringASearchStartsNoSecondOne_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("accessibility press") << int(kAccessibilityPress);
    QTest::newRow("click()") << int(kClick);
    QTest::newRow("queued animateClick()") << int(kAnimateClick);
  }

  // Presses that no input filter sees, such as a screen reader's, start no second search on the
  // connection the first is reading: the server runs one statement and the pane holds one
  // whole report, with no error.
  void aPressDuringASearchStartsNoSecondOne() {
    QFETCH(int, way);
    typeSlowSearch(*form_, 55, 2, true);
    searchAndMeanwhile(1 + 50, [&] {
      switch (way) {
        case kAccessibilityPress: {
          QAccessibleInterface* button = QAccessible::queryAccessibleInterface(form_->bIsci);
          QVERIFY(button && button->actionInterface());
          button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
          break;
        }
        case kClick:
          form_->bIsci->click();
          break;
        case kAnimateClick:
          QMetaObject::invokeMethod(form_->bIsci, &QPushButton::animateClick, Qt::QueuedConnection);
          break;
      }
      // A press that goes through a timer lands while the server still sleeps.
      QTest::qWait(500);
      QCOMPARE(testsupport::sleepingSessions(), 1);
    });
    QApplication::processEvents();
    QCOMPARE(window_.texts(), QStringList{});
    QCOMPARE(searchesSeen(), 1);
    QCOMPARE(paneLines(), 1 + kRows + 1);
    const QString pane = form_->fResult->toPlainText();
    QVERIFY(pane.startsWith(testsupport::kPaneBegin + QLatin1Char('\n')));
    QCOMPARE(pane.count(testsupport::kPaneBegin), 1);
    QCOMPARE(pane.count(testsupport::kPaneEnd), 1);
  }

  // With the postmaster stopped, the cancel that closing sends gets no answer and the search
  // sleeps on: the window closes all the same once the grace has passed, and the program ends
  // without waiting for the driver and without an error box.
  void closingWhileTheServerAnswersNothingEndsTheProgram() {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kClosingWindow), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    QElapsedTimer waiting;
    waiting.start();
    while (!said.contains("sleeping\n") && waiting.elapsed() < 30000 &&
           child.state() == QProcess::Running) {
      child.waitForReadyRead(500);
      said += child.readAllStandardOutput();
    }
    QVERIFY2(said.contains("sleeping\n"), said.constData());

    // A build under ThreadSanitizer runs several times slower; scripts/test --tsan gives its
    // timings the slack it names.
    const qint64 slack = qEnvironmentVariableIntValue("ISCI_TIMING_SLACK_MS");
    const qint64 bound = std::chrono::milliseconds(isci::kStopGrace).count() + 1000 + slack;
    bool ended = false;
    QElapsedTimer sinceClose;
    {
      testsupport::ProcessPause postmaster(testsupport::postmasterPid());
      sinceClose.start();
      child.write("close\n");
      ended = child.waitForFinished(static_cast<int>(bound) + 10000);
    }
    const qint64 took = sinceClose.elapsed();
    if (!ended) child.kill();
    child.waitForFinished();
    said += child.readAllStandardOutput();
    testsupport::endSleepingSessions();
    std::printf("closed while the postmaster was stopped: the program ended within %lld ms\n",
                static_cast<long long>(took));
    QVERIFY(ended);
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(took < bound, qPrintable(QString::number(took)));
    QVERIFY2(!said.contains("box:"), said.constData());
  }

  // Closing the window stops the statement on the server at once, shows no error, and then
  // releases statement, connection and environment in that order. The driver cancels a
  // statement that it is executing; it cannot cancel its fetch of a further block of rows.
  void closingDuringASearchCancelsItOnTheServer() {
    typeSlowSearch(*form_, 5, 60, false);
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

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (qEnvironmentVariableIsSet(kClosingWindow)) return closingWindow();
  BusyWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "busy_window_test.moc"
