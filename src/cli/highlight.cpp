/*
 * Finds both terms in a line and builds its coloured report form. foundSpans searches the whole
 * line but returns offsets into the display text; appendReportLine relies on those spans being
 * sorted, disjoint and non-empty while it copies the plain text between them.
 */
#include "cli/highlight.h"

#include <algorithm>
#include <utility>

#include "cli/colors.h"
#include "search/report_line.h"

namespace isci {

Highlighter::Highlighter(std::string condition1, std::string condition2, bool trimLine)
    : condition1_(std::move(condition1), trimLine), condition2_(std::move(condition2), trimLine) {}

std::vector<Span> Highlighter::foundSpans(std::string_view line) const {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  std::vector<Span> found;
  for (const TermFinder* term : {&condition1_, &condition2_}) {
    // From one byte past each place, so that overlapping places are found too.
    for (const char* at = term->find(begin, end); at != end; at = term->find(at + 1, end))
      found.push_back({static_cast<std::size_t>(at - begin),
                       static_cast<std::size_t>(term->matchEnd(at, end) - begin)});
  }
  // The second term's places come after all of the first's, and the joining below looks only at
  // the last span, so they must be ordered by start.
  std::sort(found.begin(), found.end(),
            [](const Span& a, const Span& b) { return a.begin < b.begin; });

  // A term may hold bytes that display trimming drops, so a place is cut to the display text.
  const std::string_view shown = displayText(line);
  // The display text is a view into the line, so the pointer difference is the number of bytes
  // dropped in front.
  const auto first = static_cast<std::size_t>(shown.data() - begin);
  const std::size_t last = first + shown.size();
  std::vector<Span> spans;
  for (const Span& span : found) {
    const std::size_t from = std::max(span.begin, first), to = std::min(span.end, last);
    // Skips a place wholly inside dropped bytes, where `to - first` could wrap around.
    if (from >= to) continue;
    const Span cut{from - first, to - first};
    // With first = 2, places [2,6) and [4,7) are cut to [0,4) and [2,5), then joined as [0,5).
    if (!spans.empty() && cut.begin <= spans.back().end)
      spans.back().end = std::max(spans.back().end, cut.end);
    else
      spans.push_back(cut);
  }
  return spans;
}

void Highlighter::appendReportLine(std::string& out, std::string_view key, std::size_t number,
                                   std::string_view line) const {
  appendKey(out, key);
  appendPainted(out, kSeparatorColor, kLineNumberSeparator);
  appendPainted(out, kLineNumberColor, std::to_string(number));
  appendPainted(out, kSeparatorColor, kTextSeparator);
  const std::string_view text = displayText(line);
  std::size_t done = 0;
  for (const Span& span : foundSpans(line)) {
    out.append(text.substr(done, span.begin - done));
    appendPainted(out, kMatchColor, text.substr(span.begin, span.end - span.begin));
    done = span.end;
  }
  out.append(text.substr(done));
}

void Highlighter::appendKey(std::string& out, std::string_view key) {
  appendPainted(out, kKeyColor, key);
}

}  // namespace isci
