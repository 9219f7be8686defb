/*
 * Writes each event of a search as one JSON object on its own line. Every message goes through
 * message(), which sets its kind and data, and every key, line and found place goes through
 * textOrBytes. Line messages take the key and row number from the open row's state, so the row has
 * to be entered before printLine runs.
 */
#include "cli/json_printer.h"

#include <nlohmann/json.hpp>

#include "cli/json_text.h"
#include "cli/search_stats.h"

namespace isci {

namespace {

// Keys stay in the order they are set, so that "type" leads as in ripgrep's messages.
using Json = nlohmann::ordered_json;

// {"text": ...} for UTF-8, {"bytes": Base64} for anything else.
Json textOrBytes(std::string_view bytes) {
  // Each string is judged alone: a line with one stray byte goes out as Base64 while an ASCII
  // place in it stays text. Raw bytes must not skip this step, as dump() throws on invalid UTF-8.
  if (isUtf8(bytes)) return {{"text", bytes}};
  return {{"bytes", base64(bytes)}};
}

// The JSON library reads a braced list as an object when every element is a pair led by a string.
Json message(std::string_view type, Json data) { return {{"type", type}, {"data", data}}; }

}  // namespace

Next JsonPrinter::addFound(const FoundLine& found) {
  takeFound(found);
  printLine("match", found.number, found.line, found.places());
  return Next::Line;
}

void JsonPrinter::addContext(const ContextLine& context) {
  enter(context.row, context.key);
  printLine("context", context.number, context.line, {});
}

void JsonPrinter::printLine(std::string_view type, std::size_t number, std::string_view line,
                            std::span<const Span> places) {
  // Starting from an array makes a line without places print [] instead of null.
  Json submatches = Json::array();
  // Offsets count bytes of the whole line, with the end exclusive: a place [4,7) covers three
  // bytes.
  for (const Span& place : places)
    submatches.push_back({{"match", textOrBytes(line.substr(place.begin, place.end - place.begin))},
                          {"start", place.begin},
                          {"end", place.end}});
  output_.writeLine(message(type, {{"key", textOrBytes(key_)},
                                   {"row", row_},
                                   {"lines", textOrBytes(line)},
                                   {"line_number", number},
                                   {"submatches", submatches}})
                        .dump());
}

void JsonPrinter::beginRow() {
  output_.writeLine(message("begin", {{"key", textOrBytes(key_)}, {"row", row_}}).dump());
}

void JsonPrinter::endRow() {
  output_.writeLine(
      message("end",
              {{"key", textOrBytes(key_)}, {"row", row_}, {"stats", {{"found_lines", rowFound_}}}})
          .dump());
}

void JsonPrinter::endSearch(const SearchSummary& summary, std::chrono::nanoseconds elapsed) {
  // Rounding down keeps the remainder within one second: 2.5 s gives secs 2 and nanos 500000000.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(elapsed);
  const Json elapsedTotal = {{"secs", seconds.count()},
                             {"nanos", (elapsed - seconds).count()},
                             {"human", secondsText(elapsed) + "s"}};
  output_.writeLine(message("summary", {{"elapsed_total", elapsedTotal},
                                        {"stats",
                                         {{"rows_read", summary.rowsRead},
                                          {"rows_with_found_lines", summary.rowsWithFound},
                                          {"found_lines", summary.foundLines}}}})
                        .dump());
}

}  // namespace isci
