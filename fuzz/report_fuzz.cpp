// Line splitting, matching and report lines, with and without context lines, over arbitrary
// bytes and terms, the text handed to the search whole and in pieces cut anywhere, checked against
// a plain reference written from the rules alone. Any difference stops the run as a crash.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "search/line_reader.h"
#include "search/search_run.h"
#include "support/memory_database.h"
#include "support/recording.h"
#include "support/reference_search.h"

namespace {

// The reference's report of one row: the report line of every found line and of every line
// that the context shows beside one, in order.
std::vector<std::string> referenceReport(const std::string& key, const std::string& text,
                                         const std::string& c1, const std::string& c2, bool trim,
                                         isci::ContextSize context) {
  std::vector<std::string> out;
  for (const reference::ShownLine& shown : reference::shownLines(
           text, reference::lower(c1), reference::lower(c2), trim, context.before, context.after))
    out.push_back(reference::reportLine(key, shown.number, shown.line, shown.found));
  return out;
}

// The tool's report of one row: a whole search over a database holding just that row, which
// hands its text over in pieces of `lengths` (none: whole), without the two markers.
std::vector<std::string> toolReport(const std::string& key, const std::string& text,
                                    const std::string& c1, const std::string& c2, bool trim,
                                    isci::ContextSize context,
                                    const std::vector<std::size_t>& lengths, bool markLast) {
  testsupport::MemoryDatabase database({{key, text}});
  database.pieceLengths = lengths;
  database.markLast = markLast;
  isci::SearchRequest request;
  request.condition1 = c1;
  request.condition2 = c2;
  request.trimLine = trim;
  testsupport::BoxSource source(request);
  testsupport::RecordingSink sink;
  isci::runSearch(database, source, sink, isci::SearchTarget::Table, context);
  return {sink.lines.begin() + 1, sink.lines.end() - 1};
}

void differ(const char* what) {
  std::fprintf(stderr, "report_fuzz: the tool and the reference differ in %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool trim = in.ConsumeBool();
  const std::string c1 = in.ConsumeRandomLengthString(16);
  const std::string c2 = in.ConsumeRandomLengthString(16);
  const std::string key = in.ConsumeRandomLengthString(8);
  const bool markLast = in.ConsumeBool();
  isci::ContextSize context;
  context.before = in.ConsumeIntegralInRange<std::size_t>(0, 3);
  context.after = in.ConsumeIntegralInRange<std::size_t>(0, 3);
  std::vector<std::size_t> lengths(in.ConsumeIntegralInRange<std::size_t>(1, 4));
  for (std::size_t& length : lengths) length = in.ConsumeIntegralInRange<std::size_t>(0, 40);
  lengths.push_back(1);  // so that the cutting always moves on
  const std::string text = in.ConsumeRemainingBytesAsString();

  // The line split on its own, so that a difference there is named as such.
  std::vector<std::string> split;
  isci::LineReader reader(text);
  for (std::string_view line; reader.next(line);) split.emplace_back(line);
  if (split != reference::lines(text)) differ("the lines");

  const std::vector<std::string> expected = referenceReport(key, text, c1, c2, trim, context);
  if (toolReport(key, text, c1, c2, trim, context, {}, true) != expected) differ("the report");
  if (toolReport(key, text, c1, c2, trim, context, lengths, markLast) != expected)
    differ("the report of the text in pieces");
  return 0;
}
