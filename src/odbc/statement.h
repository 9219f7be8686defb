#pragma once

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "odbc/handle.h"
#include "odbc/long_value.h"

namespace odbc {

class Connection;

// The largest piece of a long value that one SQLGetData call reads, unless a statement says.
inline constexpr std::size_t kDefaultBlobSize = 32768;

// A forward-only, read-only statement on a Connection. It allocates its handle on the first
// execute after each reconnection, and reads every row's values once, in select-list order, as
// they are asked for; what a row left unread is read before the next fetch.
class Statement {
 public:
  explicit Statement(Connection& connection);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Largest piece of a long value read by one SQLGetData call.
  std::size_t BlobSize = kDefaultBlobSize;

  // Stores the statement text, closing an open cursor first.
  void setSql(std::string sql);

  // Runs the text directly (never prepared), connecting and allocating the handle as needed.
  void execute();

  // Fetches the next row; false at the end of the result.
  bool fetchNext();

  // Text of column `number` (from 1) of the current row; empty for NULL or a number outside
  // the result. The view stays valid until the next fetch or close.
  std::string_view columnText(int number);

  // Hands column `number` of the current row to `out` as SQLGetData delivers it, when it is a
  // long column, and whole otherwise; see isci::SearchDatabase::columnPieces.
  void columnPieces(int number, PieceOut out);

  // The place of the NUL at which the text of column `number` of the current row, a value read
  // whole, was cut while more of the value followed: a byte that the column's own trimming
  // keeps (a character column drops trailing blanks and breaks), or for a long value any byte
  // but NUL. Nothing for a value handed over piece by piece, a NULL, a column that is not text,
  // or a value without such a NUL.
  std::optional<std::size_t> cutAtNul(int number) const;

  // Fetches the rest of the rows one by one: hands column `number` of each to `out` as
  // columnPieces does, then asks `rowEnd` whether another row is wanted. Returns before a fetch
  // once `stopped` is set, which another thread may do at any time.
  void readRows(int number, PieceOut out, isci::FunctionRef<bool()> rowEnd,
                const std::atomic<bool>& stopped);

  // Closes the cursor and resets the statement; the handle and the text remain.
  void close();

  // Asks the driver to stop the statement that another thread is waiting in (SQLCancel); safe
  // from any thread. Does nothing when the statement has no handle.
  void cancel() noexcept;

 private:
  friend class Connection;
  struct Column;

  // Closes the cursor and frees the handle; errors are ignored since the handle goes anyway.
  void freeHandle() noexcept;
  // Closes the cursor, resets the parameters and unbinds the columns, throwing the first
  // failure only when asked to.
  void resetCursor(bool reportFailures);
  void allocate();
  void describe();
  // Reads the value of column `index` (from 0), handing a long value to `out` when one is given.
  void readColumn(std::size_t index, const PieceOut* out);
  // Reads the current row's columns up to, not including, `count` that are not read yet.
  void readThrough(std::size_t count);
  // Fetches the next row once the current one is read whole; false at the end of the result.
  bool fetchRow();
  void setAttributeWhereDifferent(SQLINTEGER attribute, SQLULEN wanted);

  Connection& connection_;
  Handle stmt_;
  // Held while the handle is set or freed, so that cancel() never meets a freed handle.
  std::mutex handleMutex_;
  std::string sql_;
  bool cursorOpen_ = false;
  bool described_ = false;
  std::vector<Column> columns_;
  std::size_t read_ = 0;      // columns of the current row read so far
  std::size_t row_ = 0;       // rows fetched since the statement was run
  bool streaming_ = false;    // a column is being handed over piece by piece
  std::vector<char> pieces_;  // the pieces of a long value while it is read
};

}  // namespace odbc
