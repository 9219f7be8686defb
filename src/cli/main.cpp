// isci-cli: one search from the command line, with the report on standard output.

#include <unistd.h>

#include <atomic>
#include <chrono>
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
#include "cli/key_prefix.h"
#include "cli/led_lines.h"
#include "cli/line_limit.h"
#include "cli/line_output.h"
#include "cli/nul_notices.h"
#include "cli/print_sinks.h"
#include "cli/signal_watch.h"
#include "cli/term_warnings.h"
#include "odbc/environment.h"
#include "odbc/odbc_database.h"
#include "odbc/utf8_texts.h"
#include "search/cancel_loop.h"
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

// Writes out what standard output holds, unless the main thread is writing to it: for a thread
// that ends the process.
void flushUnlessWriting() {
  if (ftrylockfile(stdout) == 0) {
    std::fflush(stdout);
    funlockfile(stdout);
  }
}

// Says where a search that ended before it had a connection tried to connect, which the
// driver's records often leave out; never with the password.
void sayUnreachable(const std::string& program, const isci::SearchRequest& request) {
  std::fprintf(stderr, "%s: could not connect to server '%s', database '%s'\n", program.c_str(),
               request.server.c_str(), request.database.c_str());
}

// The context lines the printer for the options shows: none with -q, -l or -c, as grep.
isci::ContextSize contextShown(const isci::CliOptions& options) {
  if (options.quiet || options.keysOnly || options.count) return {};
  return options.context.value_or(isci::ContextSize{});
}

// The printer for the options: nothing with -q, JSON, the keys with -l (which wins over -c, as
// in grep), the counts, or the report, its groups set apart when context was asked for; coloured
// when asked.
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
  return std::make_unique<isci::ReportPrinter>(output, color, options.stats,
                                               options.context.has_value());
}

// Runs the search on each database named, in turn, and returns the exit status as grep's for
// files: 2 when any failed, else 0 when a line was found, else 1. A write error is left for the
// caller to report.
int search(const std::string& program, const isci::CliOptions& options, isci::LineOutput& output) {
  isci::SearchRequest request = options.request;
  if (const char* password = std::getenv("ISCI_PASSWORD")) request.password = password;
  for (const std::string& warning : isci::termWarnings(request))
    std::fprintf(stderr, "%s: %s\n", program.c_str(), warning.c_str());

  const std::unique_ptr<isci::LinePrinter> printer = printerFor(options, output);
  isci::LineLimit limit(*printer, options.maxCount.value_or(isci::LineLimit::kNone));
  odbc::OdbcDatabase database{std::string(isci::kDriverName)};
  // Several databases are searched one after the other, each on a connection of its own, and
  // their keys and failures are led by their names, as grep leads lines with file names; one
  // failing does not keep the next from being searched. -m counts the found lines of them all,
  // and -q ends the whole run at the first.
  const std::vector<std::string> names =
      options.databases.empty() ? std::vector{request.database} : options.databases;
  // Made beforehand, so that the watch's thread reads nothing that the search changes.
  std::vector<std::string> noAnswers;
  for (const std::string& name : names)
    noAnswers.push_back(program + ": no answer from server '" + request.server + "', database '" +
                        name + "', within " + std::to_string(options.loginTimeout) +
                        " s of login\n");
  std::atomic<std::size_t> searching{0};  // the place in `names` of the database searched
  // Made before any ODBC call, so that no thread a driver starts can take the signals. Stopping
  // the database cancels the running statement and ends the search at its next step; when the
  // search still does not end in time (a driver call that no cancel reaches, such as a login
  // waiting for its answer, or a cancel that itself waits on a silent server), the process ends
  // from the watch's thread with what it had printed, unless the main thread is writing. A login
  // that a driver lets wait past the login timeout is ended the same way once the grace after
  // the timeout has passed too.
  isci::SignalWatch watch([&database] { database.stop(); },
                          [&program](int signal) {
                            flushUnlessWriting();
                            sayInterrupted(program);
                            _exit(128 + signal);
                          },
                          [&noAnswers, &searching] {
                            flushUnlessWriting();
                            std::fputs(noAnswers[searching.load()].c_str(), stderr);
                            _exit(2);
                          });
  database.connection().loginTimeout = options.loginTimeout;
  if (options.loginTimeout > 0) {
    const auto limit = std::chrono::seconds(options.loginTimeout) + isci::kStopGrace;
    database.connection().onLogin = [&watch, limit](bool started) {
      if (started)
        watch.startStep(limit);
      else
        watch.endStep();
    };
  }
  const bool several = names.size() > 1;
  const isci::SearchTarget target =
      options.objects ? isci::SearchTarget::StoredObjects : isci::SearchTarget::Table;
  const isci::ContextSize context = contextShown(options);
  isci::SearchSummary total;
  bool failed = false;
  const auto started = std::chrono::steady_clock::now();
  for (const std::string& name : names) {
    searching = static_cast<std::size_t>(&name - names.data());
    request.database = name;
    ArgumentSource source(request);
    isci::KeyPrefixSink prefixed(limit, name + ":");
    // Led by the database's name, as its failures are.
    const std::string lead = several ? program + ": " + name + ": " : "";
    isci::NulNotices notices(several ? prefixed : static_cast<isci::ReportSink&>(limit), stderr,
                             several ? lead : program + ": ");
    try {
      const isci::SearchSummary summary =
          isci::runSearch(database, source, notices, target, context);
      total.rowsRead += summary.rowsRead;
      total.rowsWithFound += summary.rowsWithFound;
      total.foundLines += summary.foundLines;
      total.stoppedEarly = summary.stoppedEarly;
    } catch (const std::exception& e) {
      failed = true;
      // A stopped search, whether the driver's words or ours, and a write error are said below.
      if (watch.signal() == 0 && output.failure() == 0) {
        if (!database.connection().connected()) sayUnreachable(program, request);
        std::fputs(isci::ledLines(lead, isci::errorLines(e)).c_str(), stderr);
      }
      database.discardError(e);
    }
    if (watch.signal() != 0 || output.failure() != 0 || total.stoppedEarly) break;
    if (options.quiet && limit.found() > 0) break;
  }
  watch.stop();
  if (watch.signal() != 0) {
    output.flush();
    sayInterrupted(program);
    return 128 + watch.signal();
  }
  if (!failed) printer->endSearch(total, std::chrono::steady_clock::now() - started);
  // As grep -q: a line found is the answer, whatever went wrong after it.
  if (options.quiet && limit.found() > 0) return 0;
  return failed ? 2 : total.foundLines > 0 ? 0 : 1;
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
  // Drivers that convert text (the SQL Server drivers do) convert it to the locale's character
  // set, which is made UTF-8 here. Numbers keep their point whatever the locale.
  odbc::useUtf8Texts(programName(argc, argv));
  const int status = runCli(argc, argv);
  odbc::releaseEnvironment();
  return status;
}
