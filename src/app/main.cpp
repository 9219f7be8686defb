#include <QApplication>
#include <QIcon>
#include <QString>
#include <string>

#include "app/FMain.h"
#include "app/app_title.h"
#include "app/error_display.h"
#include "app/heap_growth.h"
#include "odbc/environment.h"
#include "odbc/utf8_texts.h"

int main(int argc, char** argv) {
  isci::growHeapsInLargeSteps();
  // Before QApplication, which takes the locale from the environment that this sets.
  odbc::useUtf8Texts("isci");
  QApplication app(argc, argv);
  const std::string executable =
      argc > 0 && argv[0][0] != '\0' ? argv[0] : app.applicationFilePath().toStdString();
  const QString title = QString::fromLocal8Bit(isci::applicationTitle(executable));
  // Not the display name: Qt would append that to the window's own caption.
  app.setApplicationName(title);
  app.setWindowIcon(QIcon(QStringLiteral(":/isci.xpm")));

  int status = 0;
  {
    isci::ErrorDisplay errors(title);
    TForm1 form(errors);
    form.show();
    status = app.exec();
  }
  // The window's statement and connection are gone by now; the environment goes last.
  odbc::releaseEnvironment();
  return status;
}
