#include "odbc/statement.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "odbc/check.h"
#include "odbc/connection.h"
#include "odbc/long_value.h"
#include "odbc/parameter_scan.h"
#include "odbc/value_text.h"

namespace odbc {

namespace {

// SQL Server's own column types, as FreeTDS and Microsoft's drivers report time and
// datetimeoffset; unixODBC's headers do not name them.
constexpr SQLSMALLINT kSqlServerTime = -154;             // SQL_SS_TIME2
constexpr SQLSMALLINT kSqlServerTimestampOffset = -155;  // SQL_SS_TIMESTAMPOFFSET

// How a column's value is read and turned into text.
enum class Kind {
  Char,        // character data, read whole; trailing blanks and breaks trimmed
  LongChar,    // long text, read whole and kept as it is
  LongBinary,  // long binary, read whole and kept up to the first NUL
  Integer,
  Bit,
  Numeric,  // read as the driver's text, which alone holds every digit of a long key
  Real,
  Date,
  Time,
  Timestamp,
  TimestampOffset,  // read as the driver's text, which alone carries the offset
  Other,            // sized binary and anything unknown read as empty text
};

Kind kindOf(SQLSMALLINT type) {
  switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_GUID:  // as characters: the driver's own 36-character form
      return Kind::Char;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      return Kind::LongChar;
    case SQL_LONGVARBINARY:
      return Kind::LongBinary;
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
      return Kind::Integer;
    case SQL_BIT:
      return Kind::Bit;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      return Kind::Numeric;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_REAL:
      return Kind::Real;
    case SQL_TYPE_DATE:
      return Kind::Date;
    case SQL_TYPE_TIME:
    case kSqlServerTime:
      return Kind::Time;
    case SQL_TYPE_TIMESTAMP:
      return Kind::Timestamp;
    case kSqlServerTimestampOffset:
      return Kind::TimestampOffset;
    default:
      return Kind::Other;
  }
}

// The kinds whose values may be of any length: they can be handed over piece by piece.
bool isLong(Kind kind) { return kind == Kind::LongChar || kind == Kind::LongBinary; }

bool isText(Kind kind) {
  return kind == Kind::Char || kind == Kind::LongChar || kind == Kind::LongBinary ||
         kind == Kind::Numeric || kind == Kind::TimestampOffset;
}

// The C type and size a fixed-size value is read as; 0 for the kinds that are not.
struct FixedTarget {
  SQLSMALLINT cType;
  std::size_t bytes;
};

FixedTarget fixedTarget(Kind kind) {
  switch (kind) {
    case Kind::Integer:
      return {SQL_C_SBIGINT, sizeof(std::int64_t)};
    case Kind::Bit:
      return {SQL_C_BIT, sizeof(unsigned char)};
    case Kind::Real:
      return {SQL_C_DOUBLE, sizeof(double)};
    case Kind::Date:
      return {SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT)};
    case Kind::Time:
      return {SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT)};
    case Kind::Timestamp:
      return {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)};
    default:
      return {0, 0};
  }
}

// One SQLGetData call for a piece of a text or binary value, checked: a PieceCall.
struct PieceGet {
  SQLHSTMT h;
  SQLUSMALLINT number;
  bool text;
  const void* origin;

  SQLRETURN operator()(char* buffer, SQLLEN size, SQLLEN* indicator) const {
    return checkOrNoData(
        SQLGetData(h, number, text ? SQL_C_CHAR : SQL_C_BINARY, buffer, size, indicator),
        SQL_HANDLE_STMT, h, origin);
  }
};

// Marks a column as being handed over piece by piece for as long as it lives, whether the
// handing over returns or throws.
class Streaming {
 public:
  explicit Streaming(bool& flag) : flag_(flag) { flag_ = true; }
  Streaming(const Streaming&) = delete;
  Streaming& operator=(const Streaming&) = delete;
  ~Streaming() { flag_ = false; }

 private:
  bool& flag_;
};

}  // namespace

struct Statement::Column {
  Kind kind = Kind::Other;
  bool isNull = true;
  std::vector<char> value;  // the current row's text or binary value; kept between rows
  alignas(std::int64_t) char fixed[sizeof(SQL_TIMESTAMP_STRUCT)];  // fixed-size values
  bool textReady = false;
  std::string text;  // formed once per row for the types that need formatting
  std::string_view view;
};

namespace {

// Forms the text of a fixed-size value of type Value, read from the column's raw bytes.
template <typename Value, typename Format>
std::string_view formatted(std::string& text, const char* bytes, Format format) {
  Value value;
  std::memcpy(&value, bytes, sizeof value);
  text = format(value);
  return text;
}

}  // namespace

Statement::Statement(Connection& connection) : connection_(connection) { connection_.attach(this); }

Statement::~Statement() {
  freeHandle();
  connection_.detach(this);
}

void Statement::setSql(std::string sql) {
  if (stmt_ && cursorOpen_) close();
  sql_ = std::move(sql);
}

// Read first and set only where it differs: the calls a driver sees, and their order, are part
// of what the tool promises, and the trace tests pin them.
void Statement::setAttributeWhereDifferent(SQLINTEGER attribute, SQLULEN wanted) {
  SQLHSTMT h = stmt_.get();
  SQLULEN current = 0;
  check(SQLGetStmtAttr(h, attribute, &current, 0, nullptr), SQL_HANDLE_STMT, h, &connection_);
  if (current != wanted)
    check(SQLSetStmtAttr(h, attribute, reinterpret_cast<SQLPOINTER>(wanted), 0), SQL_HANDLE_STMT, h,
          &connection_);
}

void Statement::allocate() {
  SQLHDBC dbc = connection_.handle();
  SQLHANDLE h = SQL_NULL_HANDLE;
  check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h), SQL_HANDLE_DBC, dbc, &connection_);
  {
    const std::lock_guard<std::mutex> lock(handleMutex_);
    stmt_ = Handle(SQL_HANDLE_STMT, h);
  }
  setAttributeWhereDifferent(SQL_ATTR_CONCURRENCY, SQL_CONCUR_READ_ONLY);
  setAttributeWhereDifferent(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY);
  setAttributeWhereDifferent(SQL_ATTR_ROW_ARRAY_SIZE, 1);
}

void Statement::execute() {
  if (!stmt_) {
    connection_.open();
    allocate();
  }
  if (cursorOpen_) close();
  std::string text = scanParameters(sql_);
  SQLHSTMT h = stmt_.get();
  checkOrNoData(SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), SQL_HANDLE_STMT,
                h, &connection_);
  cursorOpen_ = true;
  described_ = false;
  columns_.clear();
  read_ = 0;
  row_ = 0;
}

void Statement::describe() {
  SQLHSTMT h = stmt_.get();
  SQLSMALLINT count = 0;
  check(SQLNumResultCols(h, &count), SQL_HANDLE_STMT, h, &connection_);
  columns_.assign(static_cast<std::size_t>(count), Column{});
  for (SQLUSMALLINT n = 1; n <= count; ++n) {
    SQLCHAR name[256];
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    check(SQLDescribeCol(h, n, name, sizeof name, &nameLength, &type, &size, &digits, &nullable),
          SQL_HANDLE_STMT, h, &connection_);
    // A character or binary column of size 0 is one without a limit, varchar(max) and
    // varbinary(max) as drivers report them now: its value is kept whole as the long types'.
    Kind kind = kindOf(type);
    if (size == 0 && kind == Kind::Char) kind = Kind::LongChar;
    if (size == 0 && (type == SQL_BINARY || type == SQL_VARBINARY)) kind = Kind::LongBinary;
    columns_[n - 1].kind = kind;
  }
  described_ = true;
  read_ = columns_.size();  // no row yet, so nothing left to read
}

// Every value is read with SQLGetData, column by column in select-list order, rather than
// bound: drivers report sizes such as 0 for varchar(max) or 255 for an unsized varchar, and a
// buffer sized from them would silently cut the text. A long value handed to `out` is not kept.
void Statement::readColumn(std::size_t index, const PieceOut* out) {
  SQLHSTMT h = stmt_.get();
  Column& column = columns_[index];
  column.textReady = false;
  column.isNull = true;
  if (column.kind == Kind::Other) return;
  const auto number = static_cast<SQLUSMALLINT>(index + 1);
  if (isText(column.kind)) {
    const bool text = column.kind != Kind::LongBinary;
    const auto call = PieceGet{h, number, text, &connection_};
    const ValuePlace place{number, row_};
    if (out)
      readLongValue(call, BlobSize, text, pieces_, *out, place);
    else
      column.isNull = !readLongValueInto(call, BlobSize, text, pieces_, column.value, place);
  } else {
    const FixedTarget target = fixedTarget(column.kind);
    SQLLEN indicator = 0;
    const SQLRETURN rc = checkOrNoData(SQLGetData(h, number, target.cType, column.fixed,
                                                  static_cast<SQLLEN>(target.bytes), &indicator),
                                       SQL_HANDLE_STMT, h, &connection_);
    column.isNull = rc == SQL_NO_DATA || indicator == SQL_NULL_DATA;
  }
}

// A column is never read twice: one that failed is passed over.
void Statement::readThrough(std::size_t count) {
  while (read_ < count) readColumn(read_++, nullptr);
}

// The columns the last row left unread are read first, so that the driver sees every row read
// whole and in order, whatever was asked of it.
bool Statement::fetchNext() {
  if (!described_) describe();
  readThrough(columns_.size());
  return fetchRow();
}

inline bool Statement::fetchRow() {
  SQLHSTMT h = stmt_.get();
  if (checkOrNoData(SQLFetch(h), SQL_HANDLE_STMT, h, &connection_) == SQL_NO_DATA) return false;
  ++row_;
  read_ = 0;
  return true;
}

// The columns after this one are read at once, as the driver would have them read before the
// next fetch anyway.
void Statement::columnPieces(int number, PieceOut out) {
  if (number < 1 || static_cast<std::size_t>(number) > columns_.size()) return;
  const auto index = static_cast<std::size_t>(number) - 1;
  if (index < read_ || !isLong(columns_[index].kind)) {
    const std::string_view text = columnText(number);
    if (!text.empty()) out(text, true);
  } else {
    readThrough(index);
    ++read_;
    const Streaming streaming(streaming_);
    readColumn(index, &out);
  }
  readThrough(columns_.size());
}

// One loop for all the rows. When the column handed over is a long one and those before it are
// text (a search's key and its text), each row is fetched and read inline, through few code
// lines, with the same calls that fetchNext and columnPieces would make; a value that does not
// end in its first piece goes on as they would read it. Any other result is read by them.
void Statement::readRows(int number, PieceOut out, isci::FunctionRef<bool()> rowEnd,
                         const std::atomic<bool>& stopped) {
  if (!described_) describe();
  const auto index = static_cast<std::size_t>(number) - 1;
  const bool inlined = number >= 1 && index < columns_.size() && isLong(columns_[index].kind) &&
                       std::all_of(columns_.begin(), columns_.begin() + index,
                                   [](const Column& column) { return isText(column.kind); });
  if (!inlined) {
    while (!stopped && fetchNext()) {
      columnPieces(number, out);
      if (!rowEnd()) return;
    }
    return;
  }
  readThrough(columns_.size());
  const std::size_t half = halfOf(BlobSize, true);
  if (pieces_.size() < 2 * half) pieces_.resize(2 * half);
  SQLHSTMT h = stmt_.get();
  while (!stopped && fetchRow()) {
    while (read_ < index) {
      Column& column = columns_[read_++];
      column.textReady = false;
      column.isNull = true;
      const bool text = column.kind != Kind::LongBinary;
      const auto n = static_cast<SQLUSMALLINT>(read_);
      const auto call = PieceGet{h, n, text, &connection_};
      const FirstCall first = callFirst(call, pieces_.data(), BlobSize, text);
      if (endedInFirst(first, BlobSize)) [[likely]] {
        column.value.assign(pieces_.data(), pieces_.data() + first.indicator);
        column.isNull = false;
      } else {
        column.value.clear();
        column.isNull = !readAfterFirst(first, call, BlobSize, text, pieces_,
                                        appendingTo(column.value), ValuePlace{n, row_});
      }
    }
    ++read_;
    Column& column = columns_[index];
    column.textReady = false;
    column.isNull = true;
    {
      const Streaming streaming(streaming_);
      const bool text = column.kind != Kind::LongBinary;
      const auto n = static_cast<SQLUSMALLINT>(number);
      const auto call = PieceGet{h, n, text, &connection_};
      const FirstCall first = callFirst(call, pieces_.data(), BlobSize, text);
      if (endedInFirst(first, BlobSize)) [[likely]]
        out(std::string_view(pieces_.data(), static_cast<std::size_t>(first.indicator)), true);
      else
        readAfterFirst(first, call, BlobSize, text, pieces_, out, ValuePlace{n, row_});
    }
    if (read_ < columns_.size()) readThrough(columns_.size());
    if (!rowEnd()) return;
  }
}

// A character column's trimming drops every byte up to a blank from its end; a long value's
// text is kept as it is.
std::optional<std::size_t> Statement::cutAtNul(int number) const {
  if (number < 1 || static_cast<std::size_t>(number) > columns_.size()) return std::nullopt;
  const auto index = static_cast<std::size_t>(number) - 1;
  const Column& column = columns_[index];
  const bool character = column.kind == Kind::Char;
  if (index >= read_ || column.isNull || !(character || isLong(column.kind))) return std::nullopt;
  return nulBeforeMore(std::string_view(column.value.data(), column.value.size()),
                       character ? 0x20 : 0);
}

std::string_view Statement::columnText(int number) {
  if (number < 1 || static_cast<std::size_t>(number) > columns_.size()) return {};
  const auto index = static_cast<std::size_t>(number) - 1;
  if (index >= read_ && !streaming_) readThrough(index + 1);
  if (index >= read_) return {};  // asked while an earlier column is being handed over
  Column& column = columns_[index];
  if (column.textReady) return column.view;
  column.textReady = true;
  column.view = {};
  if (column.isNull) return column.view;
  const std::string_view value(column.value.data(), column.value.size());
  std::string& text = column.text;
  const char* fixed = column.fixed;
  switch (column.kind) {
    case Kind::Char:
      column.view = trimmedTrailing(value);
      break;
    case Kind::LongChar:
    case Kind::LongBinary:
      column.view = untilNul(value);
      break;
    case Kind::Integer:
      column.view = formatted<std::int64_t>(text, fixed, integerText);
      break;
    case Kind::Bit:
      column.view = fixed[0] ? "1" : "0";
      break;
    case Kind::Numeric:
      text = numericText(trimmedTrailing(value));
      column.view = text;
      break;
    case Kind::Real:
      column.view = formatted<double>(text, fixed, exponentText);
      break;
    case Kind::Date:
      column.view = formatted<SQL_DATE_STRUCT>(text, fixed, dateText);
      break;
    case Kind::Time:
      column.view = formatted<SQL_TIME_STRUCT>(text, fixed, timeText);
      break;
    case Kind::Timestamp:
      column.view = formatted<SQL_TIMESTAMP_STRUCT>(text, fixed, timestampText);
      break;
    case Kind::TimestampOffset:
      text = timestampOffsetText(untilNul(value));
      column.view = text;
      break;
    case Kind::Other:
      break;
  }
  return column.view;
}

void Statement::resetCursor(bool reportFailures) {
  cursorOpen_ = false;
  described_ = false;
  columns_.clear();
  read_ = 0;
  SQLHSTMT h = stmt_.get();
  for (const SQLUSMALLINT option : {SQL_CLOSE, SQL_RESET_PARAMS, SQL_UNBIND}) {
    const SQLRETURN rc = SQLFreeStmt(h, option);
    if (reportFailures) check(rc, SQL_HANDLE_STMT, h, &connection_);
  }
}

void Statement::close() {
  if (stmt_) resetCursor(true);
}

void Statement::freeHandle() noexcept {
  if (!stmt_) return;
  resetCursor(false);
  const std::lock_guard<std::mutex> lock(handleMutex_);
  stmt_.reset();
}

void Statement::cancel() noexcept {
  const std::lock_guard<std::mutex> lock(handleMutex_);
  if (stmt_) SQLCancel(stmt_.get());
}

}  // namespace odbc
