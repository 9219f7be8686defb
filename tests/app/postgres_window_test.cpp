#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/FMain.h"
#include "app/error_display.h"
#include "support/backend.h"
#include "support/postgres_faults.h"

namespace {

const QString kBegin = QStringLiteral("---------------------BEGIN---------------------");
const QString kEnd = QStringLiteral("----------------------END----------------------");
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
  QStringList shown_;
  std::unique_ptr<isci::ErrorDisplay> errors_;
  std::unique_ptr<TForm1> form_;

  QStringList paneLines() const { return form_->fResult->toPlainText().split(QLatin1Char('\n')); }
  void clickSearch() { QTest::mouseClick(form_->bIsci, Qt::LeftButton); }

  static QStringList fullReport() {
    QStringList lines{kBegin};
    for (int n = 1; n <= kRows; ++n) lines << reportOf(n);
    lines << kEnd;
    return lines;
  }

 private slots:
  void initTestCase() {
    if (!std::getenv("ISCI_PG_PORT")) QSKIP("no PostgreSQL server for this run");
    testsupport::createNumberedTexts("Faults", kRows);
  }

  void init() {
    shown_.clear();
    errors_ = std::make_unique<isci::ErrorDisplay>(
        QStringLiteral("Isci"), [this](const QString&, const QString& t) { shown_ << t; });
    form_ = std::make_unique<TForm1>(*errors_);
    const isci::SearchRequest r = testsupport::backend().request();
    form_->fServer->setText(text(r.server));
    form_->fDataBase->setText(text(r.database));
    form_->fUser->setText(text(r.user));
    form_->fPassword->setText(text(r.password));
    form_->fTable->setText(QStringLiteral("Faults"));
    form_->fOrderBy->setText(QStringLiteral("Poz"));
    form_->fPogoj1->setText(QStringLiteral("FROM"));
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }
  void cleanup() {
    form_.reset();
    errors_.reset();
  }

  void sessionEndedMidSearchKeepsTheLinesSoFar() {
    const QString server = form_->fServer->text();
    form_->fServer->setText(server + QStringLiteral(";UseDeclareFetch=1;Fetch=10"));
    form_->fMemoField->setText(text(testsupport::sleepingMemoField("SQLExp", "Poz", 55)));
    {
      testsupport::SessionKiller killer;
      clickSearch();
      QVERIFY(killer.join());
    }
    QCOMPARE(shown_.size(), 1);
    QVERIFY(!shown_[0].isEmpty());
    QStringList expected{kBegin};
    for (int n = 1; n <= 50; ++n) expected << reportOf(n);
    QCOMPARE(paneLines(), expected);

    form_->fServer->setText(server);
    form_->fMemoField->setText(QStringLiteral("SQLExp"));
    clickSearch();
    QCOMPARE(shown_.size(), 1);
    QCOMPARE(paneLines(), fullReport());
  }

  void serverDownGivesAnErrorAndTheWindowGoesOn() {
    clickSearch();
    QCOMPARE(paneLines(), fullReport());
    {
      testsupport::ServerOutage outage;
      for (int attempt = 1; attempt <= 2; ++attempt) {
        form_->fPogoj1->setText(QStringLiteral("FROM"));
        clickSearch();
        QCOMPARE(shown_.size(), attempt);
        QVERIFY(!shown_.last().isEmpty());
        QCOMPARE(paneLines(), QStringList{kBegin});
        QCOMPARE(form_->fPogoj1->text(), QStringLiteral("FROM"));
        QVERIFY(form_->Database.handle() == nullptr);
      }
      outage.end();
    }
    clickSearch();
    QCOMPARE(shown_.size(), 2);
    QCOMPARE(paneLines(), fullReport());
  }

  // After good and failed searches with a password, neither the pane, nor an error text, nor any
  // box but the password's own holds it.
  void passwordIsNeverShown() {
    const QString password = form_->fPassword->text();
    QVERIFY(password.size() > 4);
    const QString wrong = QStringLiteral("wrong-") + password;
    struct Step {
      QLineEdit* box;
      QString value;
    };
    const QList<Step> steps = {
        {form_->fTable, QStringLiteral("Faults")},
        {form_->fTable, QStringLiteral("NoSuchTable")},
        {form_->fDataBase, QStringLiteral("no_such_database")},
        {form_->fPassword, wrong},
        {form_->fServer, QStringLiteral("127.0.0.1;Port=9")},
    };
    QStringList seen;
    for (const Step& step : steps) {
      const QString before = step.box->text();
      step.box->setText(step.value);
      clickSearch();
      seen << form_->fResult->toPlainText();
      step.box->setText(before);
    }
    seen << shown_;
    QCOMPARE(shown_.size(), 4);
    for (QLineEdit* box : form_->findChildren<QLineEdit*>())
      if (box != form_->fPassword) seen << box->text() << box->displayText();
    seen << form_->fPassword->displayText() << form_->windowTitle();
    for (const QString& s : seen) {
      QVERIFY2(!s.contains(password), qPrintable(s.left(200)));
      QVERIFY2(!s.contains(wrong), qPrintable(s.left(200)));
    }
  }
};

QTEST_MAIN(PostgresWindowTest)
#include "postgres_window_test.moc"
