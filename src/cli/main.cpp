// isci-cli: one search from the command line, with the report on standard output.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "odbc/connection.h"
#include "odbc/environment.h"
#include "odbc/statement.h"
#include "search/error_text.h"
#include "search/search_run.h"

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

// Writes each line to standard output as it comes; clearing cannot take back what a stream
// has written, and a search clears only before its first line.
class StdoutPane : public isci::ResultPane {
 public:
  void clear() override { lines_ = 0; }
  void appendLine(std::string_view line) override {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    ++lines_;
  }
  std::size_t lines() const { return lines_; }

 private:
  std::size_t lines_ = 0;
};

int runCli(int argc, char** argv) {
  const std::string program = argc > 0 ? argv[0] : "isci-cli";
  const isci::CliOptions options = isci::parseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (options.action == isci::CliOptions::Action::Help) {
    std::fputs(isci::cliUsage(program).c_str(), stdout);
    return 0;
  }
  if (options.action == isci::CliOptions::Action::UsageError) {
    std::fprintf(stderr, "%s: %s\n%s", program.c_str(), options.error.c_str(),
                 isci::cliUsage(program).c_str());
    return 2;
  }
  isci::SearchRequest request = options.request;
  if (const char* password = std::getenv("ISCI_PASSWORD")) request.password = password;

  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  ArgumentSource source(request);
  StdoutPane pane;
  odbc::Connection database;
  odbc::Statement hstmt(database);
  try {
    isci::runSearch(database, hstmt, source, pane);
  } catch (const std::exception& e) {
    std::fflush(stdout);
    const std::string message = isci::withClosingPeriod(e.what());
    std::fprintf(stderr, "%s\n", message.c_str());
    database.discardError(e);
    return 2;
  }
  std::fflush(stdout);
  // The report holds the two marker lines around the lines found.
  return pane.lines() > 2 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = runCli(argc, argv);
  odbc::releaseEnvironment();
  return std::ferror(stdout) ? 2 : status;
}
