/*
 * Checks, one data row per run, that the title made from an executable's path is the last path
 * component up to its first period, with its first letter kept and later A-Z lowered.
 */
#include "app/app_title.h"

#include <QTest>

class AppTitleTest : public QObject {
  Q_OBJECT

 private slots:
  void titleFromExecutablePath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("all capitals") << "ISCI.EXE"
                                  << "Isci";
    QTest::newRow("two periods") << "my.tool.exe"
                                 << "my";
    QTest::newRow("folder dropped") << "/usr/bin/Isci-Tool"
                                    << "Isci-tool";
    // Cutting at the first period before dropping the folder would leave "/opt/isci", and so
    // "isci" instead of "Isci".
    QTest::newRow("period in folder") << "/opt/isci.d/ISCI"
                                      << "Isci";
    QTest::newRow("relative path") << "./build/isci"
                                   << "isci";
    QTest::newRow("lower first letter kept") << "iSCI"
                                             << "isci";
    QTest::newRow("only A-Z folded") << "ČRKE-ŠŽ.exe"
                                     << "Črke-ŠŽ";
    QTest::newRow("name starts with a period") << "/bin/.hidden"
                                               << "";
    QTest::newRow("empty") << ""
                           << "";
  }
  void titleFromExecutablePath() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    // Both conversions use UTF-8, so the Č, Š and Ž of the "only A-Z folded" row reach the
    // function as multi-byte sequences.
    QCOMPARE(QString::fromStdString(isci::applicationTitle(path.toStdString())), title);
  }
};

QTEST_APPLESS_MAIN(AppTitleTest)
#include "app_title_test.moc"
