// window_bench: one search through the window's button, offscreen. Takes an output file and
// then isci-cli's arguments, types them into the boxes, presses the button and prints the
// seconds from the press until the pane shows the END marker; the pane's text goes to the file.

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <cstdio>
#include <string>

#include "app/FMain.h"
#include "app/error_display.h"
#include "app/heap_growth.h"
#include "bench/cli_request.h"
#include "odbc/environment.h"
#include "search/report_line.h"

namespace {

QString text(const std::string& bytes) { return QString::fromUtf8(bytes.data(), bytes.size()); }

void typeRequest(TForm1& form, const isci::SearchRequest& r) {
  form.fServer->setText(text(r.server));
  form.fDataBase->setText(text(r.database));
  form.fUser->setText(text(r.user));
  form.fPassword->setText(text(r.password));
  form.fTable->setText(text(r.table));
  form.fMemoField->setText(text(r.memoField));
  form.fReturnField->setText(text(r.returnField));
  form.fOrderBy->setText(text(r.orderBy));
  form.fPogoj1->setText(text(r.condition1));
  form.fPogoj2->setText(text(r.condition2));
  form.fTrim->setChecked(r.trimLine);
}

bool showsEndMarker(const QPlainTextEdit& pane) {
  const std::string_view end = isci::kEndMarker;
  return pane.document()->lastBlock().text() == text(std::string(end));
}

int run(const char* output, const isci::SearchRequest& request) {
  bool failed = false;
  isci::ErrorDisplay errors(QStringLiteral("window_bench"),
                            [&failed](const QString&, const QString& message) {
                              std::fprintf(stderr, "window_bench: %s\n", qPrintable(message));
                              failed = true;
                            });
  TForm1 form(errors);
  form.show();
  typeRequest(form, request);
  QApplication::processEvents();

  QElapsedTimer timer;
  timer.start();
  form.bIsci->click();
  while (!failed && !showsEndMarker(*form.fResult)) QApplication::processEvents();
  QApplication::processEvents();  // what the pane still has to lay out and paint
  const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
  if (failed) return 2;

  std::FILE* file = std::fopen(output, "wb");
  const QByteArray report = form.fResult->toPlainText().toUtf8() + '\n';
  if (!file ||
      std::fwrite(report.data(), 1, static_cast<std::size_t>(report.size()), file) !=
          static_cast<std::size_t>(report.size()) ||
      std::fclose(file) != 0) {
    std::perror(output);
    return 2;
  }
  std::printf("%.4f\n", seconds);
  return 0;
}

// Keeps the offscreen platform's notes off the benchmark's output; errors still show.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "window_bench: %s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
  isci::growHeapsInLargeSteps();  // as the window's own main() does
  qInstallMessageHandler(quietMessages);
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_FILE ISCI_CLI_ARGUMENT...\n", argv[0]);
    return 2;
  }
  const std::optional<isci::SearchRequest> request =
      bench::cliRequest(argc, argv, 2, "window_bench");
  if (!request) return 2;
  const int status = run(argv[1], *request);
  odbc::releaseEnvironment();
  return status;
}
