#include "app/error_display.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <string>
#include <utility>

#include "search/error_text.h"

namespace isci {

void showCriticalBox(const QString& caption, const QString& text) {
  // Without a parent the box belongs to the application and disables every window while open.
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
  box.exec();
}

ErrorDisplay::ErrorDisplay(QString caption, ErrorBox box)
    : caption_(std::move(caption)), box_(std::move(box)) {}

void ErrorDisplay::run(SearchDatabase& database, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    show(error);
    database.discardError(error);
  }
}

void ErrorDisplay::show(const std::exception& error) {
  QPointer<QWidget> focus = QApplication::focusWidget();
  QStringList lines;
  for (const std::string& line : errorLines(error)) lines << QString::fromUtf8(line);
  box_(caption_, lines.join(QLatin1Char('\n')));
  // The operator goes on where the error found them, not wherever the box left the focus.
  if (focus) {
    focus->activateWindow();
    focus->setFocus();
  }
}

}  // namespace isci
