#include "search/row_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "search/line_matcher.h"
#include "support/reference_search.h"

namespace {

using namespace std::string_literals;
using Found = std::vector<std::pair<std::size_t, std::string>>;

Found rowSearch(const std::string& text, const std::string& term1, const std::string& term2,
                bool trim) {
  Found found;
  isci::LineMatcher matcher(term1, term2, trim);
  isci::forEachMatchingLine(text, matcher, [&found](std::size_t n, std::string_view line) {
    found.emplace_back(n, std::string(line));
    return true;
  });
  return found;
}

// The row search looks for the first term in whole blocks of the text at once, so every
// piece is tried at every offset from a block's start and across a block's end.
TEST(RowSearch, FindsTheLinesThatLineByLineMatchingFinds) {
  const std::vector<std::string> pieces = {"SeLeCt * FrOm T",
                                           "s e l e c t  f r o m",
                                           "s   elect",
                                           "se  lect",
                                           "x\r\nselect\r\n",
                                           "from\n\rfrom\r\r",
                                           "select\0from"s,
                                           "a\0\r\nfrom"s,
                                           "\tfrom\t",
                                           "fro\r\nm",
                                           "\xC5\xA0OLA \xC5\xA1ola",
                                           "ss  s   sst",
                                           "",
                                           "FROMFROMFROM",
                                           "Status",
                                           "StornoDatum",
                                           "s t o r n o\r\nd a t u m",
                                           "qa  QA\r\nq a"};
  const std::vector<std::pair<std::string, std::string>> terms = {
      {"select", ""},   {"from", ""}, {"select", "from"}, {"s", ""},       {"st", ""},
      {"ss", ""},       {"m", "f"},   {"e l", ""},        {"\tfrom", ""},  {"\xC5\xA1ola", ""},
      {"fro\r\nm", ""}, {"", "from"}, {"sel ", ""},       {"x", "select"}, {"stornodatum", ""},
      {"qa", ""},       {"aq", ""},   {"um", "q"}};
  for (const std::string& piece : pieces) {
    for (std::size_t offset = 0; offset < 40; ++offset) {
      const std::string text = std::string(offset, 'x') + piece + std::string(40 - offset, ' ');
      for (const auto& [term1, term2] : terms) {
        for (bool trim : {true, false}) {
          ASSERT_EQ(rowSearch(text, term1, term2, trim),
                    reference::foundLines(text, term1, term2, trim))
              << "text \"" << text << "\" terms \"" << term1 << "\", \"" << term2 << "\" trim "
              << trim;
        }
      }
    }
  }
}

// Random texts over a few bytes, so that near misses are common: letters in both cases, one
// of them rare, blanks, breaks, a byte from 0x80 up and now and then a NUL; the terms are drawn
// from the same bytes, so the rarest byte falls anywhere in them.
TEST(RowSearch, AgreesWithTheReferenceOnRandomTexts) {
  std::mt19937 random(19);
  const std::string textBytes = "aAbBqQ   \r\n\xC5";
  const std::string termBytes = "abq\xC5";
  const auto draw = [&random](const std::string& bytes, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size; ++i) out += bytes[random() % bytes.size()];
    return out;
  };
  for (int round = 0; round < 5000; ++round) {
    std::string text = draw(textBytes, random() % 100);
    if (!text.empty() && random() % 8 == 0) text[random() % text.size()] = '\0';
    const std::string term1 = draw(termBytes, 1 + random() % 4);
    const std::string term2 = draw(termBytes, random() % 3);
    for (bool trim : {true, false}) {
      ASSERT_EQ(rowSearch(text, term1, term2, trim),
                reference::foundLines(text, term1, term2, trim))
          << "text \"" << text << "\" terms \"" << term1 << "\", \"" << term2 << "\" trim " << trim;
    }
  }
}

// A row's text as a driver hands it over: pieces of the given lengths, taken in turn, the last
// one marked as such or not. Each text is searched twice with the same search, as two rows.
Found pieceSearch(const std::string& text, const std::vector<std::size_t>& lengths, bool markLast,
                  const std::string& term1, const std::string& term2, bool trim) {
  Found found;
  isci::LineMatcher matcher(term1, term2, trim);
  // Named, since the search only refers to it.
  const auto take = [&found](std::size_t n, std::string_view line) {
    found.emplace_back(n, std::string(line));
    return true;
  };
  isci::RowSearch search(matcher, take);
  for (int row = 0; row < 2; ++row) {
    found.clear();
    for (std::size_t at = 0, k = 0; at < text.size();) {
      const std::size_t length = std::min(lengths[k++ % lengths.size()], text.size() - at);
      search.add(std::string_view(text).substr(at, length), markLast && at + length == text.size());
      at += length;
    }
    search.finish();
  }
  return found;
}

// Pieces cut at every offset: breaks, a CR LF, a NUL, a term and a multi-byte character each
// fall across a cut somewhere, and a line runs over several pieces.
TEST(RowSearch, FindsTheSameLinesInATextHandedOverInPieces) {
  const std::vector<std::string> texts = {"select x\r\n  FROM t\r\nfrom u",
                                          "a\r\n\r\nb from\r\rfrom\n\rfrom\r\n",
                                          "x from\0from\r\nfrom"s,
                                          "from\r\n\0"s,
                                          "\xC5\xA0ola fr om \xC5\xA1ola\r\nfr om\n\xC5\xA1ola",
                                          "\r\n  f r o m  \tfrom\t\r\n\r\n",
                                          "fromfromfrom x fromfromfrom"};
  const std::vector<std::pair<std::string, std::string>> terms = {
      {"from", ""}, {"from", "x"}, {"fr om", ""}, {"\xC5\xA1ola", "from"}, {"f", ""}};
  std::vector<std::vector<std::size_t>> cuts = {{0, 3}, {2, 0, 5}};
  for (std::size_t length = 1; length <= 8; ++length) cuts.push_back({length});
  for (const std::string& text : texts) {
    for (std::size_t at = 0; at <= text.size(); ++at) cuts.push_back({at, text.size()});
    for (const auto& lengths : cuts) {
      for (const auto& [term1, term2] : terms) {
        for (bool trim : {true, false}) {
          for (bool markLast : {true, false}) {
            ASSERT_EQ(pieceSearch(text, lengths, markLast, term1, term2, trim),
                      reference::foundLines(text, term1, term2, trim))
                << "text \"" << text << "\" cut " << testing::PrintToString(lengths) << " terms \""
                << term1 << "\", \"" << term2 << "\" trim " << trim << " last marked " << markLast;
          }
        }
      }
    }
    cuts.resize(10);
  }
}

}  // namespace
