#include "app/window_fixture.h"

namespace {

using testsupport::kPaneBegin;
using testsupport::kPaneEnd;

}  // namespace

// A search started with the button against a real driver (SQLite, and SQL Server through the
// stand-in): the report lands in fResult and the terms come back lower-cased; a failure
// reaches the error display, intercepted here.
class SearchButtonTest : public QObject {
  Q_OBJECT

 private:
  testsupport::WindowFixture window_;

  QStringList paneLines() const { return window_.paneLines(); }
  void clickSearch() { window_.clickSearch(); }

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
    window_.open();
    window_.form->fReturnField->setText(
        QString::fromStdString(testsupport::backend().keyExpression()));
  }
  void cleanup() { window_.close(); }

  void buttonWritesTheReportAndLowerCasesTheTerms_data() {
    QTest::addColumn<QString>("term1");
    QTest::addColumn<QString>("term2");
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<QString>("box1");
    QTest::addColumn<QString>("box2");
    QTest::newRow("one term, two rows")
        << "STATUS"
        << ""
        << QStringList{kPaneBegin, "NAROCILA-1 ==== Line: 3 ====> WHERE n.Status = 'ODPRTO'",
                       "NAROCILA-2 ==== Line: 2 ====> set Status = 'ZAPRTO'", kPaneEnd}
        << "status"
        << "";
    QTest::newRow("second term narrows") << "Status"
                                         << "ZAPRTO"
                                         << QStringList{kPaneBegin,
                                                        "NAROCILA-2 ==== Line: 2 ====> set "
                                                        "Status = 'ZAPRTO'",
                                                        kPaneEnd}
                                         << "status"
                                         << "zaprto";
    QTest::newRow("UTF-8 text both ways")
        << QString::fromUtf8("ŠIFRA") << ""
        << QStringList{kPaneBegin,
                       QString::fromUtf8("ZALOGA-1 ==== Line: 1 ====> select Šifra, Količina "
                                         "from Zaloga where Količina < 0"),
                       kPaneEnd}
        << QString::fromUtf8("Šifra") << "";
    QTest::newRow("only A-Z are folded")
        << QString::fromUtf8("KOLIČINA") << "" << QStringList{kPaneBegin, kPaneEnd}
        << QString::fromUtf8("koliČina") << "";
    QTest::newRow("start-up term finds nothing")
        << "fPogoj1"
        << "" << QStringList{kPaneBegin, kPaneEnd} << "fpogoj1"
        << "";
  }
  void buttonWritesTheReportAndLowerCasesTheTerms() {
    QFETCH(QString, term1);
    QFETCH(QString, term2);
    QFETCH(QStringList, report);
    QFETCH(QString, box1);
    QFETCH(QString, box2);
    window_.form->fPogoj1->setText(term1);
    window_.form->fPogoj2->setText(term2);
    clickSearch();
    QVERIFY2(window_.shown.isEmpty(), qPrintable(window_.shown.value(0).text));
    QCOMPARE(paneLines(), report);
    QCOMPARE(window_.form->fPogoj1->text(), box1);
    QCOMPARE(window_.form->fPogoj2->text(), box2);
    // A second search shows the report again in place of the first.
    clickSearch();
    QCOMPARE(paneLines(), report);
  }

  void failureIsShownWithThePaneAsTheSearchLeftIt() {
    window_.form->fTable->setText(QStringLiteral("Nope"));
    window_.form->fResult->setPlainText(QStringLiteral("typed by the operator"));
    clickSearch();
    QCOMPARE(window_.shown.size(), 1);
    QCOMPARE(window_.shown[0].caption, QStringLiteral("Isci"));
    // The driver's message as it words it, with a period only where it has none of its own.
    const QString expected =
        testsupport::backend().name() == "sqlite"
            ? QStringLiteral("[SQLite]no such table: Nope (1)")
            : QStringLiteral("[FreeTDS][SQL Server]Invalid object name 'Nope'.");
    QCOMPARE(window_.shown[0].text, expected);
    // The pane already showed the BEGIN marker while the box was open, and keeps only that.
    QCOMPARE(window_.shown[0].paneLines, QStringList{kPaneBegin});
    QCOMPARE(paneLines(), QStringList{kPaneBegin});
    QCOMPARE(window_.form->fPogoj1->text(), QStringLiteral("fpogoj1"));

    // The window goes on: the next search runs on the same connection.
    window_.form->fTable->setText(QStringLiteral("RunSQLPost"));
    window_.form->fPogoj1->setText(QStringLiteral("zaprto"));
    clickSearch();
    QCOMPARE(window_.shown.size(), 1);
    QCOMPARE(
        paneLines(),
        (QStringList{kPaneBegin, "NAROCILA-2 ==== Line: 2 ====> set Status = 'ZAPRTO'", kPaneEnd}));
  }
};

QTEST_MAIN(SearchButtonTest)
#include "search_button_test.moc"
