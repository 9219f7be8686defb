"""A few ODBC calls through unixODBC with ctypes, made the way the tool makes them: a driver
connection string naming "SQL Server", SQLDescribeCol, and SQLGetData with SQL_C_CHAR in
32 KB pieces."""

import ctypes
import ctypes.util

SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT = 1, 2, 3
SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3 = 200, 3
SQL_ATTR_QUERY_TIMEOUT = 0
SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA = 0, 1, 100
SQL_NULL_DATA = -1
SQL_NO_TOTAL = -4
SQL_C_CHAR = 1
SQL_DRIVER_NOPROMPT = 0
SQL_CLOSE = 0
PIECE = 32 * 1024

# SQL type codes SQLDescribeCol reports, by name, for messages and the documentation.
SQL_TYPE_NAMES = {
    1: "SQL_CHAR", 12: "SQL_VARCHAR", -1: "SQL_LONGVARCHAR", -8: "SQL_WCHAR",
    -9: "SQL_WVARCHAR", -10: "SQL_WLONGVARCHAR", -6: "SQL_TINYINT", 5: "SQL_SMALLINT",
    4: "SQL_INTEGER", -5: "SQL_BIGINT", -7: "SQL_BIT", 7: "SQL_REAL", 6: "SQL_FLOAT",
    8: "SQL_DOUBLE", 3: "SQL_DECIMAL", 2: "SQL_NUMERIC", 91: "SQL_TYPE_DATE",
    92: "SQL_TYPE_TIME", -154: "SQL_SS_TIME2", 93: "SQL_TYPE_TIMESTAMP", -2: "SQL_BINARY",
    -3: "SQL_VARBINARY", -4: "SQL_LONGVARBINARY", -155: "SQL_SS_TIMESTAMPOFFSET", -11: "SQL_GUID",
}

_lib = ctypes.CDLL(ctypes.util.find_library("odbc") or "libodbc.so.2")
# SQLRETURN is a short: without this ctypes would read a whole int and see garbage above it.
for _name in ("SQLAllocHandle", "SQLSetEnvAttr", "SQLDriverConnect", "SQLDisconnect",
              "SQLFreeHandle", "SQLGetDiagRec", "SQLSetStmtAttr", "SQLExecDirect", "SQLCancel",
              "SQLFreeStmt", "SQLNumResultCols", "SQLDescribeCol", "SQLFetch", "SQLGetData",
              "SQLMoreResults"):
    getattr(_lib, _name).restype = ctypes.c_short
_handle = ctypes.c_void_p
_len = ctypes.c_long  # SQLLEN on 64-bit unixODBC
_ulen = ctypes.c_ulong


class OdbcError(Exception):
    """A call that failed, with the driver's diagnostic records: (state, native, message)."""

    def __init__(self, call: str, records):
        self.records = records
        first = records[0] if records else ("", 0, "")
        super().__init__(f"{call}: [{first[0]}] ({first[1]}) {first[2]}")
        self.state, self.native, self.message = first


def _diagnostics(kind: int, handle) -> list:
    records = []
    state = ctypes.create_string_buffer(6)
    native = ctypes.c_int()
    text = ctypes.create_string_buffer(4096)
    length = ctypes.c_short()
    n = 1
    while _lib.SQLGetDiagRec(kind, handle, n, state, ctypes.byref(native), text, len(text),
                             ctypes.byref(length)) in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
        records.append((state.value.decode(), native.value,
                        text.value.decode("utf-8", errors="replace")))
        n += 1
    return records


def _check(rc: int, call: str, kind: int, handle) -> int:
    if rc not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA):
        raise OdbcError(call, _diagnostics(kind, handle))
    return rc


class Connection:
    def __init__(self, connection_string: str):
        self.env = _handle()
        self.dbc = _handle()
        _lib.SQLAllocHandle(SQL_HANDLE_ENV, None, ctypes.byref(self.env))
        _lib.SQLSetEnvAttr(self.env, SQL_ATTR_ODBC_VERSION, ctypes.c_void_p(SQL_OV_ODBC3), 0)
        _lib.SQLAllocHandle(SQL_HANDLE_DBC, self.env, ctypes.byref(self.dbc))
        raw = connection_string.encode()
        out = ctypes.create_string_buffer(1024)
        out_len = ctypes.c_short()
        rc = _lib.SQLDriverConnect(self.dbc, None, raw, len(raw), out, len(out),
                                   ctypes.byref(out_len), SQL_DRIVER_NOPROMPT)
        try:
            _check(rc, "SQLDriverConnect", SQL_HANDLE_DBC, self.dbc)
        except OdbcError:
            self._free()
            raise

    def _free(self):
        _lib.SQLFreeHandle(SQL_HANDLE_DBC, self.dbc)
        _lib.SQLFreeHandle(SQL_HANDLE_ENV, self.env)

    def close(self):
        _lib.SQLDisconnect(self.dbc)
        self._free()

    def statement(self) -> "Statement":
        return Statement(self)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Statement:
    def __init__(self, conn: Connection):
        self.handle = _handle()
        _check(_lib.SQLAllocHandle(SQL_HANDLE_STMT, conn.dbc, ctypes.byref(self.handle)),
               "SQLAllocHandle", SQL_HANDLE_DBC, conn.dbc)

    def _check(self, rc, call):
        return _check(rc, call, SQL_HANDLE_STMT, self.handle)

    def set_timeout(self, seconds: int) -> None:
        self._check(_lib.SQLSetStmtAttr(self.handle, SQL_ATTR_QUERY_TIMEOUT,
                                        ctypes.c_void_p(seconds), 0), "SQLSetStmtAttr")

    def execute(self, sql: str) -> None:
        raw = sql.encode("utf-8")
        self._check(_lib.SQLExecDirect(self.handle, raw, len(raw)), "SQLExecDirect")

    def cancel(self) -> None:
        self._check(_lib.SQLCancel(self.handle), "SQLCancel")

    def close_cursor(self) -> None:
        _lib.SQLFreeStmt(self.handle, SQL_CLOSE)

    def describe(self) -> list:
        """(name, SQL type code, column size, decimal digits) of each result column."""
        count = ctypes.c_short()
        self._check(_lib.SQLNumResultCols(self.handle, ctypes.byref(count)), "SQLNumResultCols")
        columns = []
        for i in range(1, count.value + 1):
            name = ctypes.create_string_buffer(256)
            name_len, sql_type, digits, nullable = (ctypes.c_short() for _ in range(4))
            size = _ulen()
            self._check(_lib.SQLDescribeCol(self.handle, i, name, len(name),
                                            ctypes.byref(name_len), ctypes.byref(sql_type),
                                            ctypes.byref(size), ctypes.byref(digits),
                                            ctypes.byref(nullable)), "SQLDescribeCol")
            columns.append((name.value.decode(), sql_type.value, size.value, digits.value))
        return columns

    def fetch(self) -> bool:
        return self._check(_lib.SQLFetch(self.handle), "SQLFetch") != SQL_NO_DATA

    def text(self, column: int):
        """The column's value as UTF-8 text read in 32 KB pieces, or None for NULL."""
        buf = ctypes.create_string_buffer(PIECE)
        got = _len()
        parts = []
        while True:
            rc = self._check(_lib.SQLGetData(self.handle, column, SQL_C_CHAR, buf, PIECE,
                                             ctypes.byref(got)), "SQLGetData")
            if rc == SQL_NO_DATA:
                break
            if got.value == SQL_NULL_DATA:
                return None
            if rc == SQL_SUCCESS_WITH_INFO and (got.value == SQL_NO_TOTAL or got.value >= PIECE):
                parts.append(buf.raw[:PIECE - 1])  # a full piece less its terminating NUL
                continue
            parts.append(buf.raw[:got.value])
            break
        return b"".join(parts).decode("utf-8")

    def rows(self) -> list:
        """Every row of the current result as lists of text."""
        n = len(self.describe())
        out = []
        while self.fetch():
            out.append([self.text(i) for i in range(1, n + 1)])
        return out
