// match_bench: the in-process cost of splitting and matching. Builds the benchmark texts in
// memory and runs the search's per-row matching over all of them, for each term (as it is, as a
// whole word, and patterns) and trim setting; prints one line per case: term label, trim, median
// seconds, matching lines.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/row_text.h"
#include "search/line_matcher.h"
#include "search/row_search.h"

namespace {

std::size_t countMatchingLines(const std::vector<std::string>& texts, std::string_view term,
                               bool trim, isci::TermRules rules) {
  isci::LineMatcher matcher(std::string(term), "", trim, rules);
  std::size_t count = 0;
  const auto found = [&count](std::size_t, std::string_view) {
    ++count;
    return isci::Next::Line;
  };
  // One search for all the texts, as a search of a table's rows has.
  isci::RowSearch search(matcher, found);
  for (const std::string& text : texts) {
    search.add(text, true);
    search.finish();
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ROWS REPETITIONS\n", argv[0]);
    return 2;
  }
  const unsigned long long rows = std::strtoull(argv[1], nullptr, 10);
  const int reps = std::max(1, std::atoi(argv[2]));
  std::vector<std::string> texts(rows);
  for (unsigned long long row = 0; row < rows; ++row) bench::rowText(row, texts[row]);

  const struct {
    const char* label;
    std::string_view term;
    isci::TermRules rules;
  } terms[] = {{"rare", bench::kRareTerm, {}},
               {"absent", bench::kAbsentTerm, {}},
               {"word-rare", bench::kRareTerm, {true, false}},
               {"word-absent", bench::kAbsentTerm, {true, false}},
               {"pattern-rare", bench::kRarePattern, {false, true}},
               {"pattern-absent", bench::kAbsentPattern, {false, true}}};
  for (const auto& t : terms) {
    for (bool trim : {true, false}) {
      std::vector<double> seconds;
      std::size_t count = 0;
      for (int rep = 0; rep < reps; ++rep) {
        const auto start = std::chrono::steady_clock::now();
        count = countMatchingLines(texts, t.term, trim, t.rules);
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
      std::sort(seconds.begin(), seconds.end());
      std::printf("%s %s %.4f %zu\n", t.label, trim ? "trim" : "no-trim",
                  seconds[seconds.size() / 2], count);
    }
  }
  return 0;
}
