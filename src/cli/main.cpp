// isci-cli: one search from the command line, with the report on standard output.

#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/colors.h"
#include "cli/json_printer.h"
#include "cli/line_limit.h"
#include "cli/line_output.h"
#include "cli/print_sinks.h"
#include "cli/signal_watch.h"
#include "cli/term_warnings.h"
#include "odbc/environment.h"
#include "odbc/odbc_database.h"
#include "search/error_text.h"
#include "search/search_run.h"
#include "search/start_up.h"

namespace {

// The command line's request source: the parsed arguments; terms written back are dropped.
class ArgumentSource : public isci::RequestSource {
 public:
  explicit ArgumentSource(isci::SearchRequest request) : request_(std::move(request)) {}
  isci::SearchRequest request() const override { return request_; }
  void writeTerms(std::string_view, std::string_view) override {}

 private:
  isci::SearchRequest request_;
};

std::string programName(int argc, char** argv) {
  const std::string path = argc > 0 && argv[0][0] ? argv[0] : "isci-cli";
  return path.substr(path.find_last_of('/') + 1);
}

void sayInterrupted(const std::string& program) {
  std::fprintf(stderr, "%s: search interrupted\n", program.c_str());
}

// The printer for the options: nothing with -q, JSON, the keys with -l (which wins over -c, as
// in grep), the counts, or the report; coloured when asked.
std::unique_ptr<isci::LinePrinter> printerFor(const isci::CliOptions& options,
                                              isci::LineOutput& output) {
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  output.chooseBuffering(terminal);
  if (options.quiet) return std::make_unique<isci::QuietPrinter>(output);
  if (options.json) return std::make_unique<isci::JsonPrinter>(output);
  const bool color =
      isci::colorWanted(options.color, terminal, std::getenv("TERM"), std::getenv("NO_COLOR"));
  if (options.keysOnly) return std::make_unique<isci::KeyPrinter>(output, color, options.stats);
  if (options.count) return std::make_unique<isci::CountPrinter>(output, color, options.stats);
  return std::make_unique<isci::ReportPrinter>(output, color, options.stats);
}

// Runs the search and returns the exit status; a write error is left for the caller to report.
int search(const std::string& program, const isci::CliOptions& options, isci::LineOutput& output) {
  isci::SearchRequest request = options.request;
  if (const char* password = std::getenv("ISCI_PASSWORD")) request.password = password;
  for (const std::string& warning : isci::termWarnings(request))
    std::fprintf(stderr, "%s: %s\n", program.c_str(), warning.c_str());

  const std::unique_ptr<isci::LinePrinter> printer = printerFor(options, output);
  isci::LineLimit limit(*printer, options.maxCount.value_or(isci::LineLimit::kNone));
  ArgumentSource source(request);
  odbc::OdbcDatabase database{std::string(isci::kDriverName)};
  // Made before any ODBC call, so that no thread a driver starts can take the signals. Stopping
  // the database cancels the running statement and ends the search at its next step; when the
  // search still does not end (a driver call that no cancel reaches, such as a login waiting
  // for its answer), the process ends from the watch's thread with what it had printed, unless
  // the main thread is writing.
  isci::SignalWatch watch([&database] { database.stop(); },
                          [&program](int signal) {
                            if (ftrylockfile(stdout) == 0) {
                              std::fflush(stdout);
                              funlockfile(stdout);
                            }
                            sayInterrupted(program);
                            _exit(128 + signal);
                          });
  int status = 2;
  try {
    const auto started = std::chrono::steady_clock::now();
    const isci::SearchSummary summary = isci::runSearch(database, source, limit);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    watch.stop();
    printer->endSearch(summary, elapsed);
    status = summary.foundLines > 0 ? 0 : 1;
  } catch (const std::exception& e) {
    watch.stop();
    // As grep -q: a line found is the answer, whatever went wrong after it.
    if (options.quiet && limit.found() > 0) status = 0;
    // A stopped search, whether the driver's words or ours, and a write error are said below.
    if (watch.signal() == 0 && output.failure() == 0)
      for (const std::string& line : isci::errorLines(e))
        std::fprintf(stderr, "%s\n", line.c_str());
    database.discardError(e);
  }
  if (watch.signal() != 0) {
    output.flush();
    sayInterrupted(program);
    return 128 + watch.signal();
  }
  return status;
}

int runCli(int argc, char** argv) {
  const std::string program = programName(argc, argv);
  const isci::CliOptions options =
      isci::parseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
  isci::LineOutput output(stdout);
  int status = 0;
  try {
    switch (options.action) {
      case isci::CliOptions::Action::Help:
        output.write(isci::cliUsage(program));
        break;
      case isci::CliOptions::Action::Version:
        output.write(isci::cliVersion(program));
        break;
      case isci::CliOptions::Action::UsageError:
        std::fprintf(stderr, "%s: %s\n", program.c_str(), options.error.c_str());
        if (!options.hint.empty())
          std::fprintf(stderr, "%s: %s\n", program.c_str(), options.hint.c_str());
        std::fprintf(stderr, "Try '%s --help' for more information.\n", program.c_str());
        return 2;
      case isci::CliOptions::Action::Search:
        // As grep -m 0: no line is wanted, so nothing is searched.
        status = options.maxCount == 0 ? 1 : search(program, options, output);
        break;
    }
  } catch (const isci::WriteError&) {
    // Said below, once what was still buffered has been tried too.
  }
  output.flush();
  // An interrupted search has said so and keeps its status whatever the output did.
  const bool interrupted = status > 128;
  if (interrupted || output.failure() == 0) return status;
  std::fprintf(stderr, "%s: write error: %s\n", program.c_str(), std::strerror(output.failure()));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The locale's character set is the one texts are read in: drivers that convert text (the
  // SQL Server drivers do) convert it to that. Numbers keep their point whatever the locale.
  std::setlocale(LC_CTYPE, "");
  const int status = runCli(argc, argv);
  odbc::releaseEnvironment();
  return status;
}
