#include "app/window_fixture.h"
#include "support/freetds_words.h"

// What the error box says when a search cannot connect, through FreeTDS and the SQL Server
// stand-in: every record the driver gave, one a line, the tool's own refusals, and the line
// that says the fix for a common mistake.
class ErrorBoxTest : public QObject {
  Q_OBJECT

 private:
  testsupport::WindowFixture window_;

  // Runs a search that must fail at the login and returns the box's one text.
  QString refusedLoginText() {
    window_.clickSearch();
    if (window_.shown.size() != 1) return QStringLiteral("(%1 boxes)").arg(window_.shown.size());
    // Nothing was searched, and the terms were not read yet.
    if (window_.paneLines() != QStringList{testsupport::kPaneBegin}) return "(pane changed)";
    if (window_.form->fPogoj1->text() != QStringLiteral("fPogoj1")) return "(terms read)";
    return window_.shown[0].text;
  }

 private slots:
  void init() { window_.open(); }
  void cleanup() { window_.close(); }

  // The first record blames the login; only the second names the database.
  void wrongDatabaseShowsEveryRecord() {
    window_.form->fDataBase->setText(QStringLiteral("x"));
    const QString user = window_.form->fUser->text();
    QCOMPARE(refusedLoginText(),
             QStringLiteral("[FreeTDS][SQL Server]Login failed for user '%1'.\n"
                            "[FreeTDS][SQL Server]Cannot open database \"x\" requested by the "
                            "login. The login failed.\n"
                            "[FreeTDS][SQL Server]Unable to connect to data source.")
                 .arg(user));
  }

  // Sent as typed, the "{" would take in the DATABASE element, and the login's default
  // database would be searched instead.
  void unclosedBraceInTheServerBoxIsRefused() {
    window_.form->fServer->setText(window_.form->fServer->text() + ";TextSize={1000");
    QCOMPARE(
        refusedLoginText(),
        QStringLiteral("Server: \"{1000\" opens a value with \"{\" but has no \"}\" to close it."));
  }

  void mistakeIsAnsweredWithItsFix_data() {
    using namespace testsupport;
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("returnField");  // empty: the start-up one
    QTest::addColumn<QStringList>("lines");
    const QString host = QString::fromStdString(environment("ISCI_MSSQL_HOST"));
    const QString port = QString::fromStdString(environment("ISCI_MSSQL_PORT"));
    const QString encrypted = QString::fromStdString(environment("ISCI_MSSQL_ENCRYPTED_PORT"));
    const QString user = QString::fromStdString(environment("ISCI_MSSQL_USER"));
    const QString good = host + ',' + port;
    const auto words = [](const std::string& line) { return QString::fromStdString(line); };
    const QString unavailable = words(kFreeTdsUnavailable);
    const QString unableToConnect = words(kFreeTdsUnableToConnect);
    const QString unknownHost = words(kFreeTdsUnknownHost);
    const QString connectionFailed = words(kFreeTdsConnectionFailed);

    QTest::newRow("host without a port")
        << host << user << QString()
        << QStringList{unavailable, unavailable, unableToConnect,
                       QStringLiteral("\"%1\" gives no port, and FreeTDS has no default one; "
                                      "FreeTDS needs host,port, e.g. %1,1433.")
                           .arg(host)};
    QTest::newRow("host:port") << host + ':' + port << user << QString()
                               << QStringList{
                                      unavailable, unableToConnect, unknownHost,
                                      QStringLiteral(
                                          "FreeTDS takes \"%1:%2\" for a host name; FreeTDS needs "
                                          "host,port, e.g. %1,%2.")
                                          .arg(host, port)};
    QTest::newRow("start-up server and user")
        << QStringLiteral("(local)") << QString() << QString()
        << QStringList{unavailable, unableToConnect, unknownHost,
                       QStringLiteral("FreeTDS does not know \"(local)\" as this machine; FreeTDS "
                                      "needs host,port, e.g. localhost,1433.")};
    QTest::newRow("no user")
        << good << QString() << QString()
        << QStringList{unableToConnect, connectionFailed, connectionFailed,
                       QStringLiteral("No user name was given, so FreeTDS tried a Kerberos login; "
                                      "give a SQL Server login name and its password.")};
    QTest::newRow("encryption off, the server requiring it")
        << host + ',' + encrypted + QStringLiteral(";Encryption=off") << user << QString()
        << QStringList{unableToConnect, connectionFailed, connectionFailed,
                       QStringLiteral("The server requires encryption, which Encryption=off "
                                      "refuses; leave that out, or write Encryption=require.")};
    QTest::newRow("cast in the key expression")
        << good << user << QStringLiteral("Kljuc::text")
        << QStringList{QStringLiteral("Invalid parameter token in SQL statement."),
                       QStringLiteral("Outside single quotes every \":\" starts a :name "
                                      "parameter, and the one in \"Kljuc::text\" starts none; "
                                      "write a cast as CAST(x AS type) instead of x::type, and put "
                                      "any other \":\" inside single quotes.")};
  }

  // The driver's records first, as they always were, and the fix after them.
  void mistakeIsAnsweredWithItsFix() {
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, returnField);
    QFETCH(QStringList, lines);
    window_.form->fServer->setText(server);
    window_.form->fUser->setText(user);
    if (!returnField.isEmpty()) window_.form->fReturnField->setText(returnField);
    window_.clickSearch();
    QCOMPARE(window_.texts(), QStringList{lines.join(QLatin1Char('\n'))});
    QCOMPARE(window_.paneLines(), QStringList{testsupport::kPaneBegin});
  }
};

QTEST_MAIN(ErrorBoxTest)
#include "error_box_test.moc"
