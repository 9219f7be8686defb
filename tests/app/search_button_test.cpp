#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/FMain.h"
#include "app/error_display.h"
#include "support/backend.h"

namespace {

const QString kBegin = QStringLiteral("---------------------BEGIN---------------------");
const QString kEnd = QStringLiteral("----------------------END----------------------");

}  // namespace

// A search started with the button against a real driver (SQLite, and SQL Server through the
// stand-in): the report lands in fResult and the terms come back lower-cased; a failure
// reaches the error display, intercepted here.
class SearchButtonTest : public QObject {
  Q_OBJECT

 private:
  struct Shown {
    QString caption;
    QString text;
    QStringList paneLines;
  };
  QList<Shown> shown_;
  std::unique_ptr<isci::ErrorDisplay> errors_;
  std::unique_ptr<TForm1> form_;

  QStringList paneLines() const { return form_->fResult->toPlainText().split(QLatin1Char('\n')); }

  void clickSearch() { QTest::mouseClick(form_->bIsci, Qt::LeftButton); }

 private slots:
  void initTestCase() {
    testsupport::createStoredTexts(
        {{"NAROCILA", 1,
          "SELECT n.Stevilka, n.Datum\r\nFROM Narocila n\r\n  WHERE n.Status = 'ODPRTO'  "},
         {"NAROCILA", 2,
          "update Narocila\r\n   set Status = 'ZAPRTO'\r\n where Datum < date('now', '-30 days')"},
         {"ZALOGA", 1, "select Šifra, Količina from Zaloga where Količina < 0"}});
  }

  void init() {
    shown_.clear();
    errors_ = std::make_unique<isci::ErrorDisplay>(
        QStringLiteral("Isci"), [this](const QString& caption, const QString& text) {
          shown_.append({caption, text, paneLines()});
        });
    form_ = std::make_unique<TForm1>(*errors_);
    const testsupport::Backend& backend = testsupport::backend();
    const isci::SearchRequest r = backend.request();
    form_->fServer->setText(QString::fromStdString(r.server));
    form_->fDataBase->setText(QString::fromStdString(r.database));
    form_->fUser->setText(QString::fromStdString(r.user));
    form_->fPassword->setText(QString::fromStdString(r.password));
    form_->fReturnField->setText(QString::fromStdString(backend.keyExpression()));
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }
  void cleanup() {
    form_.reset();
    errors_.reset();
  }

  void buttonWritesTheReportAndLowerCasesTheTerms_data() {
    QTest::addColumn<QString>("term1");
    QTest::addColumn<QString>("term2");
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<QString>("box1");
    QTest::addColumn<QString>("box2");
    QTest::newRow("one term, two rows")
        << "STATUS"
        << ""
        << QStringList{kBegin, "NAROCILA-1 ==== Line: 3 ====> WHERE n.Status = 'ODPRTO'",
                       "NAROCILA-2 ==== Line: 2 ====> set Status = 'ZAPRTO'", kEnd}
        << "status"
        << "";
    QTest::newRow("second term narrows") << "Status"
                                         << "ZAPRTO"
                                         << QStringList{kBegin,
                                                        "NAROCILA-2 ==== Line: 2 ====> set "
                                                        "Status = 'ZAPRTO'",
                                                        kEnd}
                                         << "status"
                                         << "zaprto";
    QTest::newRow("UTF-8 text both ways")
        << QString::fromUtf8("ŠIFRA") << ""
        << QStringList{kBegin,
                       QString::fromUtf8("ZALOGA-1 ==== Line: 1 ====> select Šifra, Količina "
                                         "from Zaloga where Količina < 0"),
                       kEnd}
        << QString::fromUtf8("Šifra") << "";
    QTest::newRow("only A-Z are folded")
        << QString::fromUtf8("KOLIČINA") << "" << QStringList{kBegin, kEnd}
        << QString::fromUtf8("koliČina") << "";
    QTest::newRow("start-up term finds nothing") << "fPogoj1"
                                                 << "" << QStringList{kBegin, kEnd} << "fpogoj1"
                                                 << "";
  }
  void buttonWritesTheReportAndLowerCasesTheTerms() {
    QFETCH(QString, term1);
    QFETCH(QString, term2);
    QFETCH(QStringList, report);
    QFETCH(QString, box1);
    QFETCH(QString, box2);
    form_->fPogoj1->setText(term1);
    form_->fPogoj2->setText(term2);
    clickSearch();
    QVERIFY2(shown_.isEmpty(), qPrintable(shown_.value(0).text));
    QCOMPARE(paneLines(), report);
    QCOMPARE(form_->fPogoj1->text(), box1);
    QCOMPARE(form_->fPogoj2->text(), box2);
    // A second search shows the report again in place of the first.
    clickSearch();
    QCOMPARE(paneLines(), report);
  }

  void failureIsShownWithThePaneAsTheSearchLeftIt() {
    form_->fTable->setText(QStringLiteral("Nope"));
    form_->fResult->setPlainText(QStringLiteral("typed by the operator"));
    clickSearch();
    QCOMPARE(shown_.size(), 1);
    QCOMPARE(shown_[0].caption, QStringLiteral("Isci"));
    // The driver's message as it words it, with a period only where it has none of its own.
    const QString expected =
        testsupport::backend().name() == "sqlite"
            ? QStringLiteral("[SQLite]no such table: Nope (1)")
            : QStringLiteral("[FreeTDS][SQL Server]Invalid object name 'Nope'.");
    QCOMPARE(shown_[0].text, expected);
    // The pane already showed the BEGIN marker while the box was open, and keeps only that.
    QCOMPARE(shown_[0].paneLines, QStringList{kBegin});
    QCOMPARE(paneLines(), QStringList{kBegin});
    QCOMPARE(form_->fPogoj1->text(), QStringLiteral("fpogoj1"));

    // The window goes on: the next search runs on the same connection.
    form_->fTable->setText(QStringLiteral("RunSQLPost"));
    form_->fPogoj1->setText(QStringLiteral("zaprto"));
    clickSearch();
    QCOMPARE(shown_.size(), 1);
    QCOMPARE(paneLines(),
             (QStringList{kBegin, "NAROCILA-2 ==== Line: 2 ====> set Status = 'ZAPRTO'", kEnd}));
  }
};

QTEST_MAIN(SearchButtonTest)
#include "search_button_test.moc"
