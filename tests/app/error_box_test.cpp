#include "app/window_fixture.h"

// What the error box says when a search cannot connect, through FreeTDS and the SQL Server
// stand-in: every record the driver gave, one a line, and the tool's own refusals.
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
};

QTEST_MAIN(ErrorBoxTest)
#include "error_box_test.moc"
