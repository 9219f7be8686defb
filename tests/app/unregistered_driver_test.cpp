#include "app/window_fixture.h"

// The window where no driver is registered as "SQL Server", as right after installing the
// package: the driver manager's words, and a line saying what they mean and where to read more.
class UnregisteredDriverTest : public QObject {
  Q_OBJECT

 private:
  testsupport::WindowFixture window_;

 private slots:
  void init() { window_.open(); }
  void cleanup() { window_.close(); }

  void boxSaysNoDriverIsRegistered() {
    window_.clickSearch();
    QCOMPARE(window_.texts(),
             QStringList{"[unixODBC][Driver Manager]Can't open lib 'SQL Server' : file not found.\n"
                         R"(No ODBC driver is registered as "SQL Server"; man isci-cli shows how )"
                         "to register one."});
    QCOMPARE(window_.paneLines(), QStringList{testsupport::kPaneBegin});
  }
};

QTEST_MAIN(UnregisteredDriverTest)
#include "unregistered_driver_test.moc"
