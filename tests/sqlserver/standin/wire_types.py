"""SQL Server's wire types as the stand-in sends them: TYPE_INFO for COLMETADATA and each
value's bytes in a ROW, NULL included."""

import datetime
import decimal
import struct

# SQL_Slovenian_CP1250_CI_AS: LCID 0x0424; ignore case, kana and width; SQL sort id 96. Clients
# pick code page 1250 from it for varchar, char and text bytes.
COLLATION = bytes([0x24, 0x04, 0xD0, 0x00, 96])
CODEPAGE = "cp1250"
PLP_NULL = 0xFFFFFFFFFFFFFFFF
MAX = None  # the length of a (max) type

_DATE_BASE = datetime.date(1, 1, 1).toordinal()
_DATETIME_BASE = datetime.date(1900, 1, 1).toordinal()


class WireValueError(Exception):
    """A value the wire type cannot carry; the session reports it as SQL Server would."""

    def __init__(self, number: int, text: str):
        super().__init__(text)
        self.number = number
        self.text = text


def _text(value) -> str:
    if isinstance(value, str):
        return value
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, (bytes, bytearray, memoryview)):
        return bytes(value).decode("utf-8", errors="replace")
    return str(value)


class WireType:
    """Base of all wire types: what COLMETADATA says of the column and how a value is sent."""

    sql_name = "?"
    # SET TEXTSIZE: the most bytes of a (max), text or ntext value the session sends.
    textsize = None

    def _cut(self, data: bytes, unicode: bool = False) -> bytes:
        if self.textsize is None or len(data) <= self.textsize:
            return data
        return data[: self.textsize - (self.textsize % 2 if unicode else 0)]

    def type_info(self) -> bytes:
        raise NotImplementedError

    def table_name(self) -> bytes:
        return b""

    def write(self, value, out) -> None:
        """Writes value (None for NULL) to out, which has a write(bytes) method."""
        raise NotImplementedError


class _Chars(WireType):
    """varchar, char, nvarchar, nchar: two-byte length, 0xFFFF for NULL; (max) goes as PLP."""

    def __init__(self, type_byte: int, length, unicode: bool, fixed: bool, plp_chunk: int):
        self.type_byte = type_byte
        self.length = length  # characters; None for (max)
        self.unicode = unicode
        self.fixed = fixed
        self.plp_chunk = plp_chunk
        kind = ("n" if unicode else "") + ("char" if fixed else "varchar")
        self.sql_name = f"{kind}({'max' if length is MAX else length})"

    def type_info(self) -> bytes:
        if self.length is MAX:
            size = 0xFFFF
        else:
            size = self.length * (2 if self.unicode else 1)
        return bytes([self.type_byte]) + struct.pack("<H", size) + COLLATION

    def encode(self, value) -> bytes:
        text = _text(value)
        if self.unicode:
            if self.length is not MAX:
                text = text[: self.length]
                if self.fixed:
                    text = text.ljust(self.length)
            return text.encode("utf-16-le", errors="surrogatepass")
        # Characters code page 1250 lacks become '?', as the server's conversion does.
        data = text.encode(CODEPAGE, errors="replace")
        if self.length is not MAX:
            data = data[: self.length]
            if self.fixed:
                data = data.ljust(self.length, b" ")
        return data

    def write(self, value, out) -> None:
        if self.length is MAX:
            data = None if value is None else self._cut(self.encode(value), self.unicode)
            write_plp(data, out, self.plp_chunk)
        elif value is None:
            out.write(b"\xff\xff")
        else:
            data = self.encode(value)
            out.write(struct.pack("<H", len(data)))
            out.write(data)


def write_plp(data, out, chunk: int) -> None:
    """A partially length-prefixed value: total length, chunks of at most `chunk` bytes, 0."""
    if data is None:
        out.write(struct.pack("<Q", PLP_NULL))
        return
    out.write(struct.pack("<Q", len(data)))
    view = memoryview(data)
    for start in range(0, len(data), chunk):
        piece = view[start:start + chunk]
        out.write(struct.pack("<I", len(piece)))
        out.write(piece)
    out.write(b"\x00\x00\x00\x00")


def varchar(length, plp_chunk):
    return _Chars(0xA7, length, unicode=False, fixed=False, plp_chunk=plp_chunk)


def char(length, plp_chunk):
    return _Chars(0xAF, length, unicode=False, fixed=True, plp_chunk=plp_chunk)


def nvarchar(length, plp_chunk):
    return _Chars(0xE7, length, unicode=True, fixed=False, plp_chunk=plp_chunk)


def nchar(length, plp_chunk):
    return _Chars(0xEF, length, unicode=True, fixed=True, plp_chunk=plp_chunk)


class LongText(WireType):
    """text and ntext: a text pointer and timestamp before a four-byte length."""

    _TEXT_POINTER = bytes(range(1, 17))
    _TIMESTAMP = bytes(8)

    def __init__(self, unicode: bool):
        self.unicode = unicode
        self.sql_name = "ntext" if unicode else "text"

    def type_info(self) -> bytes:
        if self.unicode:
            return bytes([0x63]) + struct.pack("<I", 0x7FFFFFFE) + COLLATION
        return bytes([0x23]) + struct.pack("<I", 0x7FFFFFFF) + COLLATION

    def table_name(self) -> bytes:
        # No table name parts: the stand-in does not track which table a column came from.
        return b"\x00"

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
            return
        text = _text(value)
        if self.unicode:
            data = text.encode("utf-16-le", errors="surrogatepass")
        else:
            data = text.encode(CODEPAGE, errors="replace")
        data = self._cut(data, self.unicode)
        out.write(bytes([16]) + self._TEXT_POINTER + self._TIMESTAMP + struct.pack("<I", len(data)))
        out.write(data)


class VarBinary(WireType):
    def __init__(self, length, plp_chunk):
        self.length = length
        self.plp_chunk = plp_chunk
        self.sql_name = f"varbinary({'max' if length is MAX else length})"

    def type_info(self) -> bytes:
        return bytes([0xA5]) + struct.pack("<H", 0xFFFF if self.length is MAX else self.length)

    def write(self, value, out) -> None:
        if value is None:
            data = None
        else:
            data = value.encode() if isinstance(value, str) else bytes(value)
        if self.length is MAX:
            write_plp(data if data is None else self._cut(data), out, self.plp_chunk)
        elif data is None:
            out.write(b"\xff\xff")
        else:
            data = data[: self.length]
            out.write(struct.pack("<H", len(data)) + data)


class Int(WireType):
    """tinyint, smallint, int, bigint as INTN."""

    _NAMES = {1: "tinyint", 2: "smallint", 4: "int", 8: "bigint"}
    _FORMATS = {1: "<B", 2: "<h", 4: "<i", 8: "<q"}

    def __init__(self, size: int):
        self.size = size
        self.sql_name = self._NAMES[size]

    def type_info(self) -> bytes:
        return bytes([0x26, self.size])

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
            return
        number = int(value)
        try:
            out.write(bytes([self.size]) + struct.pack(self._FORMATS[self.size], number))
        except struct.error:
            raise WireValueError(220, f"Arithmetic overflow error for data type {self.sql_name}, "
                                   f"value = {number}.") from None


class Bit(WireType):
    sql_name = "bit"

    def type_info(self) -> bytes:
        return bytes([0x68, 1])

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
        else:
            out.write(bytes([1, 1 if value and value not in ("0", "f", "false") else 0]))


class Float(WireType):
    """real (4 bytes) and float (8 bytes) as FLTN."""

    def __init__(self, size: int):
        self.size = size
        self.sql_name = "real" if size == 4 else "float"

    def type_info(self) -> bytes:
        return bytes([0x6D, self.size])

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
        else:
            fmt = "<f" if self.size == 4 else "<d"
            out.write(bytes([self.size]) + struct.pack(fmt, float(value)))


class Decimal(WireType):
    """decimal(p,s) as DECIMALN: a sign byte and the unscaled magnitude, little-endian."""

    def __init__(self, precision: int, scale: int):
        self.precision = max(1, min(precision, 38))
        self.scale = max(0, min(scale, self.precision))
        self.sql_name = f"decimal({self.precision},{self.scale})"
        p = self.precision
        self.size = 5 if p <= 9 else 9 if p <= 19 else 13 if p <= 28 else 17

    def type_info(self) -> bytes:
        return bytes([0x6A, self.size, self.precision, self.scale])

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
            return
        # A float goes through its shortest text, so that 1.1 stays 1.1 and not 1.100000000000000088.
        number = decimal.Decimal(repr(value) if isinstance(value, float) else value)
        scaled = number.scaleb(self.scale)
        unscaled = int(scaled.quantize(decimal.Decimal(1), decimal.ROUND_HALF_UP))
        if abs(unscaled) >= 10 ** self.precision:
            raise WireValueError(8115, "Arithmetic overflow error converting numeric to data type "
                                    "numeric.")
        out.write(bytes([self.size, 0 if unscaled < 0 else 1])
                  + abs(unscaled).to_bytes(self.size - 1, "little"))


def _as_date(value) -> datetime.date:
    if isinstance(value, datetime.datetime):
        return value.date()
    if isinstance(value, datetime.date):
        return value
    return datetime.date.fromisoformat(_text(value)[:10])


def _as_datetime(value) -> datetime.datetime:
    if isinstance(value, datetime.datetime):
        if value.tzinfo is not None:
            value = value.astimezone(datetime.timezone.utc).replace(tzinfo=None)
        return value
    if isinstance(value, datetime.date):
        return datetime.datetime.combine(value, datetime.time())
    return datetime.datetime.fromisoformat(_text(value))


def _as_time(value) -> datetime.time:
    if isinstance(value, datetime.datetime):
        return value.time()
    if isinstance(value, datetime.time):
        return value.replace(tzinfo=None)
    if isinstance(value, datetime.timedelta):
        return (datetime.datetime.min + value).time()
    return datetime.time.fromisoformat(_text(value))


def _time_units(t: datetime.time, scale: int) -> int:
    """Time of day in units of 10**-scale seconds, rounded as the server rounds."""
    micro = ((t.hour * 60 + t.minute) * 60 + t.second) * 1_000_000 + t.microsecond
    if scale >= 6:
        return micro * 10 ** (scale - 6)
    step = 10 ** (6 - scale)
    return (micro + step // 2) // step


def _time_size(scale: int) -> int:
    return 3 if scale <= 2 else 4 if scale <= 4 else 5


class Date(WireType):
    sql_name = "date"

    def type_info(self) -> bytes:
        return bytes([0x28])

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
        else:
            days = _as_date(value).toordinal() - _DATE_BASE
            out.write(bytes([3]) + days.to_bytes(3, "little"))


class Time(WireType):
    def __init__(self, scale: int):
        self.scale = max(0, min(scale, 7))
        self.sql_name = f"time({self.scale})"

    def type_info(self) -> bytes:
        return bytes([0x29, self.scale])

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
            return
        size = _time_size(self.scale)
        units = min(_time_units(_as_time(value), self.scale), 86400 * 10 ** self.scale - 1)
        out.write(bytes([size]) + units.to_bytes(size, "little"))


class DateTime2(WireType):
    def __init__(self, scale: int):
        self.scale = max(0, min(scale, 7))
        self.sql_name = f"datetime2({self.scale})"

    def type_info(self) -> bytes:
        return bytes([0x2A, self.scale])

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
            return
        stamp = _as_datetime(value)
        size = _time_size(self.scale)
        units = _time_units(stamp.time(), self.scale)
        days = stamp.date().toordinal() - _DATE_BASE
        if units >= 86400 * 10 ** self.scale:  # rounded up to the next midnight
            units, days = 0, days + 1
        out.write(bytes([size + 3]) + units.to_bytes(size, "little") + days.to_bytes(3, "little"))


class DateTime(WireType):
    """datetime as DATETIMN: days since 1900-01-01 and three-hundredths of a second."""

    sql_name = "datetime"

    def type_info(self) -> bytes:
        return bytes([0x6F, 8])

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
            return
        stamp = _as_datetime(value)
        days = stamp.date().toordinal() - _DATETIME_BASE
        t = stamp.time()
        micro = ((t.hour * 60 + t.minute) * 60 + t.second) * 1_000_000 + t.microsecond
        ticks = (micro * 300 + 500_000) // 1_000_000
        if ticks >= 300 * 86400:
            ticks, days = 0, days + 1
        out.write(bytes([8]) + struct.pack("<iI", days, ticks))
