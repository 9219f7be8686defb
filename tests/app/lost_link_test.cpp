#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/FMain.h"
#include "app/error_display.h"
#include "search/error_text.h"
#include "support/backend.h"
#include "support/markers.h"
#include "support/session.h"

// The SQL Server driver against a closed port: the login fails with a connection error (SQLSTATE
// 08), which the error display shows first, every record of it, and then lets the connection
// release.
class LostLinkTest : public QObject {
  Q_OBJECT

 private slots:
  void connectionErrorIsShownThenTheConnectionIsReleased() {
    isci::SearchRequest r = testsupport::backend().request();
    r.server = testsupport::backend().unreachableServer();

    // What the driver says to this login, read straight from the connection.
    testsupport::Session reference;
    const auto error = testsupport::thrown<odbc::DriverError>([&] { reference.connect(r); });
    QVERIFY(error);
    const std::string message = error->what();
    QVERIFY(!message.empty());

    QStringList texts;
    bool handleWhileShown = false;
    TForm1* form = nullptr;
    isci::ErrorDisplay errors(QStringLiteral("Isci"),
                              [&](const QString& caption, const QString& text) {
                                QCOMPARE(caption, QStringLiteral("Isci"));
                                texts << text;
                                handleWhileShown = form->Database.handle() != SQL_NULL_HDBC;
                              });
    TForm1 window(errors);
    form = &window;
    window.fServer->setText(QString::fromStdString(r.server));
    window.fUser->setText(QString::fromStdString(r.user));
    window.fPassword->setText(QString::fromStdString(r.password));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(window.bIsci, Qt::LeftButton);

    QStringList lines;  // every record, one a line, as the box shows them
    for (const std::string& line : isci::errorLines(*error)) lines << QString::fromUtf8(line);
    QCOMPARE(texts, QStringList{lines.join(QLatin1Char('\n'))});
    QVERIFY2(handleWhileShown, "the connection went before the error was shown");
    QVERIFY(window.Database.handle() == SQL_NULL_HDBC);
    QCOMPARE(window.fResult->toPlainText(), QString::fromStdString(testsupport::kBegin));
    // The login failed before the terms were read, so the box keeps what was typed.
    QCOMPARE(window.fPogoj1->text(), QStringLiteral("fPogoj1"));
  }
};

QTEST_MAIN(LostLinkTest)
#include "lost_link_test.moc"
