#include "odbc/statement.h"

#include <cstdint>
#include <cstring>

#include "odbc/check.h"
#include "odbc/connection.h"
#include "odbc/long_value.h"
#include "odbc/parameter_scan.h"
#include "odbc/value_text.h"

namespace odbc {

namespace {

// How a column is fetched and turned into text.
enum class Kind {
  Char,        // bound character data, trailing blanks and breaks trimmed
  CharAsLong,  // character data too wide (or of unknown width) to bind: read whole, then trimmed
  LongChar,    // long text, read whole and kept as it is
  LongBinary,  // long binary, read whole and kept up to the first NUL
  Integer,
  Bit,
  Real,
  Date,
  Time,
  Timestamp,
  Other,  // binary, GUID and anything unknown read as empty text
};

// UTF-8 needs up to four bytes for one character of a column's declared size.
constexpr SQLULEN kBytesPerChar = 4;

Kind kindOf(SQLSMALLINT type, SQLULEN size, std::size_t blobSize) {
  switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
      // Drivers report (n)varchar(max) with size 0 or a huge size; binding it would cut it.
      return (size == 0 || size > blobSize) ? Kind::CharAsLong : Kind::Char;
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
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_REAL:
      return Kind::Real;
    case SQL_TYPE_DATE:
      return Kind::Date;
    case SQL_TYPE_TIME:
      return Kind::Time;
    case SQL_TYPE_TIMESTAMP:
      return Kind::Timestamp;
    default:
      return Kind::Other;
  }
}

bool isLong(Kind kind) {
  return kind == Kind::CharAsLong || kind == Kind::LongChar || kind == Kind::LongBinary;
}

}  // namespace

struct Statement::Column {
  Kind kind = Kind::Other;
  std::vector<char> buffer;  // bound values land here
  SQLLEN indicator = SQL_NULL_DATA;
  std::string longValue;  // long values are read into here at fetch
  bool textReady = false;
  std::string text;  // formed once per row for the types that need formatting
  std::string_view view;
};

Statement::Statement(Connection& connection) : connection_(connection) { connection_.attach(this); }

Statement::~Statement() {
  freeHandle();
  connection_.detach(this);
}

void Statement::setSql(std::string sql) {
  if (stmt_ && cursorOpen_) close();
  sql_ = std::move(sql);
}

void Statement::setAttributeWhereDifferent(SQLINTEGER attribute, SQLULEN wanted) {
  SQLHSTMT h = stmt_.get();
  SQLULEN current = 0;
  check(SQLGetStmtAttr(h, attribute, &current, 0, nullptr), SQL_HANDLE_STMT, h, &connection_);
  if (current != wanted)
    check(SQLSetStmtAttr(h, attribute, reinterpret_cast<SQLPOINTER>(wanted), 0), SQL_HANDLE_STMT,
          h, &connection_);
}

void Statement::allocate() {
  SQLHDBC dbc = connection_.handle();
  SQLHANDLE h = SQL_NULL_HANDLE;
  check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h), SQL_HANDLE_DBC, dbc, &connection_);
  stmt_ = Handle(SQL_HANDLE_STMT, h);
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
  const SQLRETURN rc = SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
  if (rc != SQL_NO_DATA) check(rc, SQL_HANDLE_STMT, h, &connection_);
  cursorOpen_ = true;
  described_ = false;
  columns_.clear();
}

void Statement::describeAndBind() {
  SQLHSTMT h = stmt_.get();
  SQLSMALLINT count = 0;
  check(SQLNumResultCols(h, &count), SQL_HANDLE_STMT, h, &connection_);
  columns_.assign(static_cast<std::size_t>(count), Column{});
  for (SQLUSMALLINT n = 1; n <= count; ++n) {
    Column& column = columns_[n - 1];
    SQLCHAR name[256];
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    check(SQLDescribeCol(h, n, name, sizeof name, &nameLength, &type, &size, &digits, &nullable),
          SQL_HANDLE_STMT, h, &connection_);
    column.kind = kindOf(type, size, BlobSize);
    SQLSMALLINT cType = 0;
    std::size_t bytes = 0;
    switch (column.kind) {
      case Kind::Char:
        cType = SQL_C_CHAR;
        bytes = size * kBytesPerChar + 1;
        break;
      case Kind::Integer:
        cType = SQL_C_SBIGINT;
        bytes = sizeof(std::int64_t);
        break;
      case Kind::Bit:
        cType = SQL_C_BIT;
        bytes = sizeof(unsigned char);
        break;
      case Kind::Real:
        cType = SQL_C_DOUBLE;
        bytes = sizeof(double);
        break;
      case Kind::Date:
        cType = SQL_C_TYPE_DATE;
        bytes = sizeof(SQL_DATE_STRUCT);
        break;
      case Kind::Time:
        cType = SQL_C_TYPE_TIME;
        bytes = sizeof(SQL_TIME_STRUCT);
        break;
      case Kind::Timestamp:
        cType = SQL_C_TYPE_TIMESTAMP;
        bytes = sizeof(SQL_TIMESTAMP_STRUCT);
        break;
      default:
        continue;  // long columns are read at fetch, the rest never
    }
    column.buffer.assign(bytes, '\0');
    check(SQLBindCol(h, n, cType, column.buffer.data(), static_cast<SQLLEN>(bytes),
                     &column.indicator),
          SQL_HANDLE_STMT, h, &connection_);
  }
  described_ = true;
}

void Statement::readLongColumns() {
  SQLHSTMT h = stmt_.get();
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    Column& column = columns_[i];
    if (!isLong(column.kind)) continue;
    const bool text = column.kind != Kind::LongBinary;
    const auto number = static_cast<SQLUSMALLINT>(i + 1);
    const PieceCall call = [&](char* buffer, SQLLEN size, SQLLEN* indicator) {
      const SQLRETURN rc =
          SQLGetData(h, number, text ? SQL_C_CHAR : SQL_C_BINARY, buffer, size, indicator);
      if (rc != SQL_NO_DATA) check(rc, SQL_HANDLE_STMT, h, &connection_);
      return rc;
    };
    const bool present = readLongValue(call, BlobSize, text, column.longValue);
    column.indicator = present ? static_cast<SQLLEN>(column.longValue.size()) : SQL_NULL_DATA;
  }
}

bool Statement::fetchNext() {
  if (!described_) describeAndBind();
  SQLHSTMT h = stmt_.get();
  const SQLRETURN rc = SQLFetch(h);
  if (rc == SQL_NO_DATA) return false;
  check(rc, SQL_HANDLE_STMT, h, &connection_);
  for (Column& column : columns_) column.textReady = false;
  readLongColumns();
  return true;
}

std::string_view Statement::columnText(int number) {
  if (number < 1 || static_cast<std::size_t>(number) > columns_.size()) return {};
  Column& column = columns_[static_cast<std::size_t>(number) - 1];
  if (column.textReady) return column.view;
  column.textReady = true;
  column.view = {};
  if (column.indicator == SQL_NULL_DATA) return column.view;
  const char* data = column.buffer.data();
  switch (column.kind) {
    case Kind::Char: {
      const std::size_t capacity = column.buffer.size() - 1;
      const std::size_t length =
          column.indicator < 0 ? capacity
                               : std::min(static_cast<std::size_t>(column.indicator), capacity);
      column.view = trimmedTrailing(std::string_view(data, length));
      break;
    }
    case Kind::CharAsLong:
      column.view = trimmedTrailing(column.longValue);
      break;
    case Kind::LongChar:
    case Kind::LongBinary:
      column.view = untilNul(column.longValue);
      break;
    case Kind::Integer: {
      std::int64_t value;
      std::memcpy(&value, data, sizeof value);
      column.text = integerText(value);
      column.view = column.text;
      break;
    }
    case Kind::Bit:
      column.view = data[0] ? "1" : "0";
      break;
    case Kind::Real: {
      double value;
      std::memcpy(&value, data, sizeof value);
      column.text = exponentText(value);
      column.view = column.text;
      break;
    }
    case Kind::Date: {
      SQL_DATE_STRUCT value;
      std::memcpy(&value, data, sizeof value);
      column.text = dateText(value);
      column.view = column.text;
      break;
    }
    case Kind::Time: {
      SQL_TIME_STRUCT value;
      std::memcpy(&value, data, sizeof value);
      column.text = timeText(value);
      column.view = column.text;
      break;
    }
    case Kind::Timestamp: {
      SQL_TIMESTAMP_STRUCT value;
      std::memcpy(&value, data, sizeof value);
      column.text = timestampText(value);
      column.view = column.text;
      break;
    }
    case Kind::Other:
      break;
  }
  return column.view;
}

void Statement::close() {
  if (!stmt_) return;
  SQLHSTMT h = stmt_.get();
  cursorOpen_ = false;
  check(SQLFreeStmt(h, SQL_CLOSE), SQL_HANDLE_STMT, h, &connection_);
  check(SQLFreeStmt(h, SQL_RESET_PARAMS), SQL_HANDLE_STMT, h, &connection_);
  check(SQLFreeStmt(h, SQL_UNBIND), SQL_HANDLE_STMT, h, &connection_);
  described_ = false;
  columns_.clear();
}

void Statement::freeHandle() noexcept {
  if (!stmt_) return;
  SQLHSTMT h = stmt_.get();
  SQLFreeStmt(h, SQL_CLOSE);
  SQLFreeStmt(h, SQL_RESET_PARAMS);
  SQLFreeStmt(h, SQL_UNBIND);
  stmt_.reset();
  cursorOpen_ = false;
  described_ = false;
  columns_.clear();
}

}  // namespace odbc
