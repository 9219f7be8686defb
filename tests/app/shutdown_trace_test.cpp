#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/FMain.h"
#include "app/error_display.h"
#include "odbc/environment.h"
#include "support/backend.h"
#include "support/odbc_trace.h"

// What the window does to ODBC when it opens and closes, read from unixODBC's trace; the
// environment is released after the window, as the program's main does.
class ShutdownTraceTest : public QObject {
  Q_OBJECT

 private:
  isci::ErrorDisplay errors_{QStringLiteral("Isci"),
                             [](const QString&, const QString& text) { QFAIL(qPrintable(text)); }};

 private slots:
  void openingAndClosingWithoutSearchMakesNoOdbcCall() {
    const std::string trace = testsupport::freshTraceFile();
    {
      TForm1 form(errors_);
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      form.close();
    }
    odbc::releaseEnvironment();
    QCOMPARE(testsupport::tracedCalls(trace), std::vector<std::string>{});

    // The trace does record calls, so the silence above means something.
    odbc::environment();
    odbc::releaseEnvironment();
    QVERIFY(!testsupport::tracedCalls(trace).empty());
  }

  void closingAfterASearchFreesStatementConnectionThenEnvironment() {
    testsupport::createStoredTexts({{"A", 1, "select 1"}});
    auto form = std::make_unique<TForm1>(errors_);
    form->fDataBase->setText(QString::fromStdString(testsupport::backend().request().database));
    form->fReturnField->setText(QStringLiteral("Kljuc || '-' || Poz"));
    form->fPogoj1->setText(QStringLiteral("select"));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseClick(form->bIsci, Qt::LeftButton);
    QCOMPARE(form->fResult->toPlainText().count(QLatin1Char('\n')), 2);

    const std::string trace = testsupport::freshTraceFile();
    form->close();
    form.reset();
    odbc::releaseEnvironment();

    QCOMPARE(testsupport::tracedReleases(trace), testsupport::kReleasesAtEnd);
  }
};

QTEST_MAIN(ShutdownTraceTest)
#include "shutdown_trace_test.moc"
