// Line splitting, matching and report lines over arbitrary bytes and terms, checked against a
// plain reference written from the rules alone. Any difference stops the run as a crash.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "search/line_matcher.h"
#include "search/line_reader.h"
#include "search/report_line.h"
#include "search/row_search.h"
#include "search/search_request.h"

namespace {

// The reference: each rule written out as plainly as it reads, with no attention to speed.
namespace reference {

bool isBreak(char c) { return c == '\r' || c == '\n' || c == '\0'; }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // A NUL ends the text; so does its end. A break at the very end starts no further line.
  while (i < text.size() && text[i] != '\0') {
    std::string line;
    while (i < text.size() && !isBreak(text[i])) line += text[i++];
    out.push_back(line);
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
  return out;
}

std::string lower(const std::string& s) {
  std::string out;
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    out += (b >= 0x41 && b <= 0x5A) ? static_cast<char>(b + 0x20) : c;
  }
  return out;
}

bool found(const std::string& compare, const std::string& term) {
  if (term.empty() || compare.empty()) return false;
  for (std::size_t at = 0; at + term.size() <= compare.size(); ++at)
    if (compare.compare(at, term.size(), term) == 0) return true;
  return false;
}

bool matches(const std::string& line, const std::string& c1, const std::string& c2, bool trim) {
  std::string compare;
  for (char c : line)
    if (!(trim && c == ' ')) compare += c;
  compare = lower(compare);
  if (c2.empty()) return found(compare, c1);
  return found(compare, c1) && found(compare, c2);
}

bool blankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string reportLine(const std::string& key, std::size_t n, const std::string& line) {
  std::size_t first = 0, last = line.size();
  while (first < last && blankOrControl(line[first])) ++first;
  while (last > first && blankOrControl(line[last - 1])) --last;
  return key + " ==== Line: " + std::to_string(n) + " ====> " + line.substr(first, last - first);
}

std::vector<std::string> report(const std::string& key, const std::string& text,
                                const std::string& c1, const std::string& c2, bool trim) {
  std::vector<std::string> out;
  const std::vector<std::string> all = lines(text);
  for (std::size_t n = 1; n <= all.size(); ++n)
    if (matches(all[n - 1], lower(c1), lower(c2), trim)) out.push_back(reportLine(key, n, all[n - 1]));
  return out;
}

}  // namespace reference

// The tool's own pieces, put together as a search puts them together for one row: the row's
// text searched for condition 1 as a whole, and only the lines that hold it matched.
std::vector<std::string> toolReport(const std::string& key, const std::string& text,
                                    const std::string& c1, const std::string& c2, bool trim) {
  isci::SearchRequest request;
  request.condition1 = c1;
  request.condition2 = c2;
  request.trimLine = trim;
  isci::normaliseTerms(request);
  const isci::LineMatcher matcher(request.condition1, request.condition2, request.trimLine);
  std::vector<std::string> out;
  std::string formatted;
  isci::forEachMatchingLine(text, matcher, [&](std::size_t n, std::string_view line) {
    formatted.clear();
    isci::appendReportLine(formatted, key, n, line);
    out.push_back(formatted);
  });
  return out;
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
  const std::string text = in.ConsumeRemainingBytesAsString();

  // The line split on its own, so that a difference there is named as such.
  std::vector<std::string> split;
  isci::LineReader reader(text);
  for (std::string_view line; reader.next(line);) split.emplace_back(line);
  if (split != reference::lines(text)) differ("the lines");

  if (toolReport(key, text, c1, c2, trim) != reference::report(key, text, c1, c2, trim))
    differ("the report");
  return 0;
}
