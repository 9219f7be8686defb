#pragma once

#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <memory>

#include "app/FMain.h"
#include "app/error_display.h"
#include "support/backend.h"
#include "support/markers.h"

namespace testsupport {

// The two marker lines as the pane shows them.
inline const QString kPaneBegin = QString::fromStdString(kBegin);
inline const QString kPaneEnd = QString::fromStdString(kEnd);

// What an error box would have shown, and the pane as it stood while the box was open.
struct ShownError {
  QString caption;
  QString text;
  QStringList paneLines;
};

// A window logged in to the test backend, whose error boxes are kept here instead of shown.
class WindowFixture {
 public:
  std::unique_ptr<TForm1> form;
  QList<ShownError> shown;

  // Opens a fresh window with the backend's server, database, user and password typed in.
  void open() {
    shown.clear();
    errors_ = std::make_unique<isci::ErrorDisplay>(
        QStringLiteral("Isci"), [this](const QString& caption, const QString& text) {
          shown.append({caption, text, paneLines()});
        });
    form = std::make_unique<TForm1>(*errors_);
    const isci::SearchRequest r = backend().request();
    form->fServer->setText(QString::fromStdString(r.server));
    form->fDataBase->setText(QString::fromStdString(r.database));
    form->fUser->setText(QString::fromStdString(r.user));
    form->fPassword->setText(QString::fromStdString(r.password));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  }

  // Closes the window without a trace of it left for the next test.
  void close() {
    form.reset();
    errors_.reset();
  }

  // The texts of the error boxes, in order.
  QStringList texts() const {
    QStringList all;
    for (const ShownError& e : shown) all << e.text;
    return all;
  }

  QStringList paneLines() const { return form->fResult->toPlainText().split(QLatin1Char('\n')); }

  void clickSearch() { QTest::mouseClick(form->bIsci, Qt::LeftButton); }

 private:
  std::unique_ptr<isci::ErrorDisplay> errors_;
};

}  // namespace testsupport
