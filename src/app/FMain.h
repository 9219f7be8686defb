#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "odbc/odbc_database.h"
#include "search/start_up.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace isci {
class BackgroundSearch;
class CancelLoop;
class ErrorDisplay;
}  // namespace isci

// The tool's one window: the boxes of a search, the search button and the result pane.
class TForm1 : public QWidget {
  // The connection and its statement, which the search runs on; declared first, since the two
  // names below refer into it.
  odbc::OdbcDatabase searchDatabase_{std::string(isci::kDriverName)};

 public:
  // Builds the window from its design and runs FormCreate; touches no ODBC handle.
  explicit TForm1(isci::ErrorDisplay& errors, QWidget* parent = nullptr);
  ~TForm1() override;

  odbc::Connection& Database = searchDatabase_.connection();
  odbc::Statement& Hstmt = searchDatabase_.statement();

  QFrame* Panel1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QLabel* Label9;
  QLabel* Label10;
  QLabel* Label11;
  QLineEdit* fServer;
  QLineEdit* fDataBase;
  QLineEdit* fUser;
  QLineEdit* fPassword;
  QLineEdit* fTable;
  QLineEdit* fMemoField;
  QLineEdit* fReturnField;
  QLineEdit* fOrderBy;
  QLineEdit* fPogoj1;
  QLineEdit* fPogoj2;
  QCheckBox* fTrim;
  QPushButton* bIsci;
  QPlainTextEdit* fResult;

  // Sets the start-up values of the six boxes whose design text is only a placeholder.
  void FormCreate();

  // Runs one search from the boxes into fResult; failures leave as exceptions. The window
  // goes on repainting meanwhile, and takes no input until the search has ended. Returns at
  // once, whatever pressed the button, while a search runs or the window is closing.
  void bIsciClick();

 protected:
  void showEvent(QShowEvent* event) override;
  // Closing during a search stops it on the server, from a thread of its own, and closes the
  // window once it has ended; a search that has not ended within the grace is left to the
  // driver, and the program ends without it.
  void closeEvent(QCloseEvent* event) override;

 private:
  int scaled(int pixels) const;
  QLabel* label(const char* name, int left, int top, int width, int height, const char* caption);
  QLineEdit* edit(const char* name, int left, int top, int width, int height,
                  std::string_view text);

  // Once the window is closing: closes it when the search and the cancel calls have ended,
  // and ends the program when the grace has passed first.
  void closeOnceStopped();
  // Ends the program at once, leaving the search's thread and the handles it is inside alone.
  [[noreturn]] void endWithoutWaiting();

  double scale_ = 1.0;
  bool framed_ = false;
  isci::BackgroundSearch* running_ = nullptr;  // the search bIsciClick waits for
  std::unique_ptr<isci::CancelLoop> cancels_;  // set once the window is closing
  QElapsedTimer closingFor_;
};
