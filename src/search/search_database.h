#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "search/function_ref.h"
#include "search/search_request.h"

namespace isci {

// Thrown by a database that was told to stop, at the first step after that.
class SearchStopped : public std::runtime_error {
 public:
  SearchStopped() : std::runtime_error("The search was stopped.") {}
};

// The database as one search uses it: a connection opened afresh for every search, one
// statement, and its rows read forward one at a time. Every failure is thrown.
class SearchDatabase {
 public:
  virtual ~SearchDatabase() = default;
  // Claims the database for one search; throws when another search holds it, since two
  // searches on one connection would share its statement.
  virtual void beginSearch() = 0;
  // Gives the claim back once the search has ended, whether it returned or threw.
  virtual void endSearch() noexcept = 0;
  // Closes the connection when it is open and opens it again with `login`.
  virtual void reconnect(const Login& login) = 0;
  // Runs `sql` as the statement; its rows are then read with nextRow.
  virtual void execute(const std::string& sql) = 0;
  // Moves to the next row of the result; false once the rows are exhausted.
  virtual bool nextRow() = 0;
  // Text of column `number` (from 1) of the current row, empty for NULL or a number outside
  // the result; it stays valid until the next row or closeStatement.
  virtual std::string_view columnText(int number) = 0;
  // Hands column `number` of the current row to `piece` as the database delivers it, piece by
  // piece and in order, so that a long value is never held whole: nothing for NULL or a number
  // outside the result. The pieces joined and cut at their first NUL are the column's text; the
  // flag is true on a piece known to end it (a text may also end without one). At most once a
  // row; the text is not kept, and while it is handed over only earlier columns have a text.
  virtual void columnPieces(int number, FunctionRef<void(std::string_view, bool)> piece) = 0;
  // The place in the value, in bytes from 0, of the NUL where the database itself cut the text
  // of column `number` of the current row that it handed over whole, when more of the value
  // followed; nothing for a value handed over as read, whose pieces show its NULs, or one
  // without such a NUL. Asked once the column has been handed over.
  virtual std::optional<std::size_t> cutAtNul(int /*number*/) { return std::nullopt; }
  // Reads the rest of the rows in order, as nextRow and columnPieces do: hands column `number`
  // of each to `piece`, then asks `rowEnd` whether another row is wanted. One call for all the
  // rows lets a database read them through one short path.
  virtual void readRows(int number, FunctionRef<void(std::string_view, bool)> piece,
                        FunctionRef<bool()> rowEnd) {
    while (nextRow()) {
      columnPieces(number, piece);
      if (!rowEnd()) return;
    }
  }
  // Closes the statement's cursor; the connection stays open for the next search to close.
  virtual void closeStatement() = 0;
  // The name the open connection's server gives itself (ODBC's SQL_DBMS_NAME), such as
  // "PostgreSQL"; asked only by a search that must know which server it reads.
  virtual std::string dbmsName() = 0;

  // Stops the search running on this database, and any later one: the running statement is
  // cancelled where the database can, and the next step throws SearchStopped. Safe from any
  // thread.
  virtual void stop() noexcept = 0;

  // Called once a failure of a search on this database has been reported: a database whose
  // link was lost lets its connection go, so that the next search starts on a fresh one.
  virtual void discardError(const std::exception& error) noexcept = 0;
};

}  // namespace isci
