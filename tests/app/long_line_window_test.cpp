#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <string>

#include "app/window_fixture.h"
#include "search/cancel_loop.h"
#include "support/backend.h"

namespace {

// A line of 10 MB with no blank in it, as a stored script that inserts a large binary value
// holds one.
const std::string& hugeLine() {
  static const std::string line = [] {
    std::string text = "insert into t values (1, 0x";
    static const char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; text.size() < (std::size_t{10} << 20); ++i)
      text.push_back(digits[(i * 7) % 16]);
    return text + ") -- status";
  }();
  return line;
}

// Types a search of the fixture for the huge line into a window logged in to `database`.
void typeSearch(TForm1& form, const std::string& database) {
  form.fDataBase->setText(QString::fromStdString(database));
  form.fReturnField->setText(QStringLiteral("Kljuc || '-' || Poz"));
  form.fPogoj1->setText(QStringLiteral("STATUS"));
}

// Set in the environment of the process that aCloseWhileTheLineIsShownEndsTheProgram starts, to
// the fixture's database: it runs closingWindow() instead of the tests.
constexpr char kClosingWindow[] = "ISCI_TEST_CLOSING_WINDOW";

// A window that searches for the huge line, in a process of its own, since closing it ends the
// process. Once the pane has been handed the line it says "showing" and asks the window to
// close, as a click on the window's close box would while the pane takes the line in; an
// error box would be written out as "box: TEXT".
int closingWindow(const std::string& database) {
  isci::ErrorDisplay errors(QStringLiteral("Isci"), [](const QString&, const QString& shown) {
    std::printf("box: %s\n", qPrintable(shown));
    std::fflush(stdout);
  });
  TForm1 form(errors);
  typeSearch(form, database);
  bool asked = false;
  QObject::connect(form.fResult->document(), &QTextDocument::contentsChange,
                   [&](int, int, int added) {
                     if (asked || added < static_cast<int>(hugeLine().size())) return;
                     asked = true;
                     std::printf("showing\n");
                     std::fflush(stdout);
                     QMetaObject::invokeMethod(
                         &form, [&form] { form.close(); }, Qt::QueuedConnection);
                   });
  form.show();
  QTimer::singleShot(0, form.bIsci, &QPushButton::click);
  return QApplication::exec();
}

// True once every character of `block` is on one of its lines.
bool laidOutWhole(const QTextBlock& block) {
  const QTextLayout& layout = *block.layout();
  if (layout.lineCount() == 0) return false;
  const QTextLine last = layout.lineAt(layout.lineCount() - 1);
  return last.textStart() + last.textLength() == block.length() - 1;
}

}  // namespace

// A found line of 10 MB with no break opportunity in it, which Qt's own layout would take
// minutes to wrap while the window took nothing in, not even a close.
class LongLineWindowTest : public QObject {
  Q_OBJECT

 private:
  testsupport::WindowFixture window_;

  static std::string database() { return testsupport::backend().request().database; }

 private slots:
  void initTestCase() {
    testsupport::createStoredTexts({{"SKRIPTA", 1, "select 1\r\n" + hugeLine() + "\r\nselect 2"}});
  }

  void init() { window_.open(); }
  void cleanup() { window_.close(); }

  void theLineIsShownWhole() {
    typeSearch(*window_.form, database());
    QElapsedTimer showing;
    showing.start();
    window_.clickSearch();
    QVERIFY2(window_.shown.isEmpty(), qPrintable(window_.texts().join('\n')));
    const QString expected = testsupport::kPaneBegin + QLatin1Char('\n') +
                             QString::fromStdString("SKRIPTA-1 ==== Line: 2 ====> " + hugeLine()) +
                             QLatin1Char('\n') + testsupport::kPaneEnd;
    const QString pane = window_.form->fResult->toPlainText();
    QVERIFY2(pane == expected, qPrintable(QStringLiteral("the pane holds %1 characters of %2")
                                              .arg(pane.size())
                                              .arg(expected.size())));
    const QTextBlock line = window_.form->fResult->document()->findBlockByNumber(1);
    QTRY_VERIFY_WITH_TIMEOUT(laidOutWhole(line), 120000);
    std::printf("a line of %zu bytes was laid out whole %lld ms after the search started\n",
                hugeLine().size(), static_cast<long long>(showing.elapsed()));
  }

  // Closing while the pane takes the line in ends the program within the grace and a second, as
  // closing during a search does.
  void aCloseWhileTheLineIsShownEndsTheProgram() {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kClosingWindow), QString::fromStdString(database()));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    QElapsedTimer waiting;
    waiting.start();
    while (!said.contains("showing\n") && waiting.elapsed() < 60000 &&
           child.state() == QProcess::Running) {
      child.waitForReadyRead(500);
      said += child.readAllStandardOutput();
    }
    QVERIFY2(said.contains("showing\n"), said.constData());

    // scripts/test --tsan gives its slower build the slack it names.
    const qint64 slack = qEnvironmentVariableIntValue("ISCI_TIMING_SLACK_MS");
    const qint64 bound = std::chrono::milliseconds(isci::kStopGrace).count() + 1000 + slack;
    QElapsedTimer sinceClose;
    sinceClose.start();
    const bool ended = child.waitForFinished(static_cast<int>(bound) + 10000);
    const qint64 took = sinceClose.elapsed();
    if (!ended) child.kill();
    child.waitForFinished();
    said += child.readAllStandardOutput();
    std::printf("closed while the pane took the line in: the program ended within %lld ms\n",
                static_cast<long long>(took));
    QVERIFY(ended);
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(took < bound, qPrintable(QString::number(took)));
    QVERIFY2(!said.contains("box:"), said.constData());
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (qEnvironmentVariableIsSet(kClosingWindow))
    return closingWindow(qEnvironmentVariable(kClosingWindow).toStdString());
  LongLineWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "long_line_window_test.moc"
