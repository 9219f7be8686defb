#pragma once

#include <QString>
#include <exception>
#include <functional>

#include "search/search_database.h"

namespace isci {

// Shows one error box and returns when the operator has closed it.
using ErrorBox = std::function<void(const QString& caption, const QString& text)>;

// The standard error box: critical, owned by the application, one OK button.
void showCriticalBox(const QString& caption, const QString& text);

// The application's one error display: every error that leaves an event handler ends here,
// and the window goes on as the handler left it.
class ErrorDisplay {
 public:
  // `box` replaces the standard box, so that tests never leave a modal box open.
  explicit ErrorDisplay(QString caption, ErrorBox box = showCriticalBox);

  // Runs `handler`; an error leaving it is shown and then discarded on `database`, which lets
  // the connection go after a lost link.
  void run(SearchDatabase& database, const std::function<void()>& handler);

  // Shows every line the error is told in, one a line and each with the closing period rule,
  // under the application title.
  void show(const std::exception& error);

 private:
  QString caption_;
  ErrorBox box_;
};

}  // namespace isci
