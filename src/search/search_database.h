#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "search/search_request.h"

namespace isci {

// Thrown by a database that was told to stop, at the first step after that.
class SearchStopped : public std::runtime_error {
 public:
  SearchStopped() : std::runtime_error("The search was stopped.") {}
};

// A column's text with a buffer of its own, which can change hands without the text being
// copied. The text lies inside the buffer.
struct ColumnText {
  std::vector<char> buffer;
  std::string_view text;
};

// The database as one search uses it: a connection opened afresh for every search, one
// statement, and its rows read forward one at a time. Every failure is thrown.
class SearchDatabase {
 public:
  virtual ~SearchDatabase() = default;
  // Closes the connection when it is open and opens it again with `login`.
  virtual void reconnect(const Login& login) = 0;
  // Runs `sql` as the statement; its rows are then read with nextRow.
  virtual void execute(const std::string& sql) = 0;
  // Moves to the next row of the result; false once the rows are exhausted.
  virtual bool nextRow() = 0;
  // Text of column `number` (from 1) of the current row, empty for NULL or a number outside
  // the result; it stays valid until the next row or closeStatement.
  virtual std::string_view columnText(int number) = 0;
  // Closes the statement's cursor; the connection stays open for the next search to close.
  virtual void closeStatement() = 0;

  // Hands over the text of column `number` of the current row in `column`: where it can, the
  // database exchanges the buffer the text lies in for the one `column` brings, so that
  // nothing is copied, and its own text of that column is then empty until the next row.
  virtual void takeColumnText(int number, ColumnText& column) {
    const std::string_view text = columnText(number);
    column.buffer.assign(text.begin(), text.end());
    column.text = std::string_view(column.buffer.data(), column.buffer.size());
  }
};

}  // namespace isci
