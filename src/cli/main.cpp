// isci-cli: one search from the command line, with the report on standard output.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "odbc/connection.h"
#include "odbc/environment.h"
#include "odbc/odbc_database.h"
#include "odbc/statement.h"
#include "search/error_text.h"
#include "search/read_ahead.h"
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

// Writes each line to standard output as it comes; a stream has no earlier report to drop.
class StdoutSink : public isci::ReportSink {
 public:
  void startReport() override {}
  void addMarker(std::string_view marker) override { writeLine(marker); }
  void addFound(const isci::FoundLine& found) override { writeLine(found.report); }
  void finish() noexcept override { std::fflush(stdout); }

 private:
  static void writeLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
};

std::string programName(int argc, char** argv) {
  const std::string path = argc > 0 && argv[0][0] ? argv[0] : "isci-cli";
  return path.substr(path.find_last_of('/') + 1);
}

int runCli(int argc, char** argv) {
  const std::string program = programName(argc, argv);
  const isci::CliOptions options =
      isci::parseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
  switch (options.action) {
    case isci::CliOptions::Action::Help:
      std::fputs(isci::cliUsage(program).c_str(), stdout);
      return 0;
    case isci::CliOptions::Action::Version:
      std::fputs(isci::cliVersion(program).c_str(), stdout);
      return 0;
    case isci::CliOptions::Action::UsageError:
      std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program.c_str(),
                   options.error.c_str(), program.c_str());
      return 2;
    case isci::CliOptions::Action::Search:
      break;
  }
  isci::SearchRequest request = options.request;
  if (const char* password = std::getenv("ISCI_PASSWORD")) request.password = password;

  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  ArgumentSource source(request);
  StdoutSink sink;
  odbc::Connection database{std::string(isci::kDriverName)};
  odbc::Statement hstmt(database);
  odbc::OdbcDatabase searchDatabase(database, hstmt);
  try {
    isci::ReadAheadDatabase ahead(searchDatabase);
    const isci::SearchSummary summary = isci::runSearch(ahead, source, sink);
    return summary.foundLines > 0 ? 0 : 1;
  } catch (const std::exception& e) {
    const std::string message = isci::withClosingPeriod(e.what());
    std::fprintf(stderr, "%s\n", message.c_str());
    database.discardError(e);
    return 2;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int status = runCli(argc, argv);
  odbc::releaseEnvironment();
  return std::ferror(stdout) ? 2 : status;
}
