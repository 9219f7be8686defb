/*
 * Sets the boxes of a real window, clicks its button and judges each search by the pane's lines
 * and by the errors that WindowFixture records instead of showing. The Faults table is filled
 * once, and each test gets a fresh window whose boxes are set so that a good search reports all
 * 100 rows. The click returns only when the search is over, so results are compared without
 * waiting. Recorded errors add up within a test, so the sizes checked are running totals.
 */
#include "app/window_fixture.h"
#include "support/postgres_faults.h"

namespace {

using testsupport::kPaneBegin;
using testsupport::kPaneEnd;
constexpr int kRows = 100;

QString reportOf(int n) {
  return QString::fromStdString(testsupport::numberedReportLine("Faults", n));
}

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The window against the real PostgreSQL server when things go wrong: the session ended in the
// middle of the rows, the server down, and the password kept out of everything shown.
class PostgresWindowTest : public QObject {
  Q_OBJECT

 private:
  testsupport::WindowFixture window_;

  QStringList paneLines() const { return window_.paneLines(); }
  void clickSearch() { window_.clickSearch(); }

  static QStringList fullReport() {
    QStringList lines{kPaneBegin};
    for (int n = 1; n <= kRows; ++n) lines << reportOf(n);
    lines << kPaneEnd;
    return lines;
  }

 private slots:
  void initTestCase() {
    // A skip here skips every test of the class, so none of them runs without the table made
    // below.
    if (!std::getenv("ISCI_PG_PORT")) QSKIP("no PostgreSQL server for this run");
    testsupport::createNumberedTexts("Faults", kRows);
  }

  void init() {
    window_.open();
    window_.form->fTable->setText(QStringLiteral("Faults"));
    window_.form->fOrderBy->setText(QStringLiteral("Poz"));
    window_.form->fPogoj1->setText(QStringLiteral("FROM"));
  }
  void cleanup() { window_.close(); }

  void sessionEndedMidSearchKeepsTheLinesSoFar() {
    const QString server = window_.form->fServer->text();
    window_.form->fServer->setText(server + QStringLiteral(";UseDeclareFetch=1;Fetch=10"));
    window_.form->fMemoField->setText(text(testsupport::sleepingMemoField("SQLExp", "Poz", 55)));
    {
      testsupport::SessionKiller killer;
      clickSearch();
      QVERIFY(killer.join());
    }
    QCOMPARE(window_.shown.size(), 1);
    QVERIFY(!window_.texts()[0].isEmpty());
    QStringList expected{kPaneBegin};
    for (int n = 1; n <= 50; ++n) expected << reportOf(n);
    QCOMPARE(paneLines(), expected);

    window_.form->fServer->setText(server);
    window_.form->fMemoField->setText(QStringLiteral("SQLExp"));
    clickSearch();
    QCOMPARE(window_.shown.size(), 1);
    QCOMPARE(paneLines(), fullReport());
  }

  void serverDownGivesAnErrorAndTheWindowGoesOn() {
    clickSearch();
    QCOMPARE(paneLines(), fullReport());
    {
      testsupport::ServerOutage outage;
      for (int attempt = 1; attempt <= 2; ++attempt) {
        // The good search above left this box as "from". Typing "FROM" again lets the check below
        // show that a refused login leaves the terms unfolded.
        window_.form->fPogoj1->setText(QStringLiteral("FROM"));
        clickSearch();
        QCOMPARE(window_.shown.size(), attempt);
        QVERIFY(!window_.texts().last().isEmpty());
        QCOMPARE(paneLines(), QStringList{kPaneBegin});
        QCOMPARE(window_.form->fPogoj1->text(), QStringLiteral("FROM"));
        QVERIFY(window_.form->Database.handle() == nullptr);
      }
      outage.end();
    }
    clickSearch();
    QCOMPARE(window_.shown.size(), 2);
    QCOMPARE(paneLines(), fullReport());
  }

  // After good and failed searches with a password, neither the pane, nor an error text, nor any
  // box but the password's own holds it.
  void passwordIsNeverShown() {
    const QString password = window_.form->fPassword->text();
    // An empty password would be found in every string, and a very short one could turn up by
    // chance.
    QVERIFY(password.size() > 4);
    const QString wrong = QStringLiteral("wrong-") + password;
    struct Step {
      QLineEdit* box;
      QString value;
    };
    const QList<Step> steps = {
        {window_.form->fTable, QStringLiteral("Faults")},
        {window_.form->fTable, QStringLiteral("NoSuchTable")},
        {window_.form->fDataBase, QStringLiteral("no_such_database")},
        {window_.form->fPassword, wrong},
        {window_.form->fServer, QStringLiteral("127.0.0.1;Port=9")},
    };
    QStringList seen;
    for (const Step& step : steps) {
      const QString before = step.box->text();
      step.box->setText(step.value);
      clickSearch();
      seen << window_.form->fResult->toPlainText();
      step.box->setText(before);
    }
    seen << window_.texts();
    // Of the five steps only the first succeeds; each of the other four spoils one box and adds
    // one error.
    QCOMPARE(window_.shown.size(), 4);
    for (QLineEdit* box : window_.form->findChildren<QLineEdit*>())
      if (box != window_.form->fPassword) seen << box->text() << box->displayText();
    seen << window_.form->fPassword->displayText() << window_.form->windowTitle();
    for (const QString& s : seen) {
      QVERIFY2(!s.contains(password), qPrintable(s.left(200)));
      QVERIFY2(!s.contains(wrong), qPrintable(s.left(200)));
    }
  }
};

QTEST_MAIN(PostgresWindowTest)
#include "postgres_window_test.moc"
