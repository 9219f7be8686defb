#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

// The window's program makes its texts UTF-8 as isci-cli does (odbc::useUtf8Texts): started in
// the C locale, which loads no locale file, it soon has a UTF-8 LC_CTYPE loaded, which its
// memory map shows.
class WindowLocaleTest : public QObject {
  Q_OBJECT

 private:
  // True when the process's memory map holds a character-type table of a loaded locale.
  static bool ctypeLoaded(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    const QByteArray map = maps.readAll();
    return map.contains("/LC_CTYPE") || map.contains("/locale-archive");
  }

 private slots:
  void startedInTheCLocaleLoadsAUtf8Ctype() {
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    window.setProcessEnvironment(environment);
    window.start(QStringLiteral(ISCI_APP_PATH), {});
    QVERIFY(window.waitForStarted());
    // The window is up within a fraction of a second; ten seconds is a bound, not a measure.
    const qint64 bound = 10000 + qEnvironmentVariableIntValue("ISCI_TIMING_SLACK_MS");
    QElapsedTimer waited;
    waited.start();
    bool loaded = false;
    while (!(loaded = ctypeLoaded(window.processId())) && waited.elapsed() < bound &&
           window.state() == QProcess::Running)
      QThread::msleep(20);
    window.kill();
    window.waitForFinished();
    QVERIFY2(loaded, window.readAllStandardError().constData());
  }
};

QTEST_GUILESS_MAIN(WindowLocaleTest)
#include "window_locale_test.moc"
