"""Date and time wire types: date, time, datetime2, datetimeoffset (their TDS 7.3 forms) and
datetime (DATETIMN)."""

import datetime
import struct

from .base import PG, Unsized, WireType, as_text, register, typmod_scale
from .numbers import _nullable_fixed

_DATE_BASE = datetime.date(1, 1, 1).toordinal()
_DATETIME_BASE = datetime.date(1900, 1, 1).toordinal()


def _as_date(value) -> datetime.date:
    if isinstance(value, datetime.datetime):
        return value.date()
    if isinstance(value, datetime.date):
        return value
    return datetime.date.fromisoformat(as_text(value)[:10])


def _as_aware(value) -> datetime.datetime:
    """A timestamp with its offset; one without an offset is taken as UTC."""
    if not isinstance(value, datetime.datetime):
        if isinstance(value, datetime.date):
            value = datetime.datetime.combine(value, datetime.time())
        else:
            value = datetime.datetime.fromisoformat(as_text(value))
    if value.tzinfo is None:
        value = value.replace(tzinfo=datetime.timezone.utc)
    return value


def _as_datetime(value) -> datetime.datetime:
    """A timestamp without offset: one with an offset is taken to UTC first."""
    if isinstance(value, datetime.datetime) and value.tzinfo is None:
        return value
    if isinstance(value, datetime.date) and not isinstance(value, datetime.datetime):
        return datetime.datetime.combine(value, datetime.time())
    stamp = value if isinstance(value, datetime.datetime) else \
        datetime.datetime.fromisoformat(as_text(value))
    if stamp.tzinfo is not None:
        stamp = stamp.astimezone(datetime.timezone.utc).replace(tzinfo=None)
    return stamp


def _as_time(value) -> datetime.time:
    if isinstance(value, datetime.datetime):
        return value.time()
    if isinstance(value, datetime.time):
        return value.replace(tzinfo=None)
    if isinstance(value, datetime.timedelta):
        return (datetime.datetime.min + value).time()
    return datetime.time.fromisoformat(as_text(value))


def _time_units(t: datetime.time, scale: int) -> int:
    """Time of day in units of 10**-scale seconds, rounded as the server rounds."""
    micro = ((t.hour * 60 + t.minute) * 60 + t.second) * 1_000_000 + t.microsecond
    if scale >= 6:
        return micro * 10 ** (scale - 6)
    step = 10 ** (6 - scale)
    return (micro + step // 2) // step


def _time_size(scale: int) -> int:
    return 3 if scale <= 2 else 4 if scale <= 4 else 5


def _stamp_bytes(stamp: datetime.datetime, scale: int) -> bytes:
    """A naive timestamp as datetime2's time units then days since 0001-01-01."""
    size = _time_size(scale)
    units = _time_units(stamp.time(), scale)
    days = stamp.date().toordinal() - _DATE_BASE
    if units >= 86400 * 10 ** scale:  # rounded up to the next midnight
        units, days = 0, days + 1
    return units.to_bytes(size, "little") + days.to_bytes(3, "little")


def _read_stamp(raw: bytes, scale: int) -> datetime.datetime:
    """The inverse of _stamp_bytes."""
    time_size = len(raw) - 3
    micro = int.from_bytes(raw[:time_size], "little") * 10 ** 6 // 10 ** scale
    day = datetime.date.fromordinal(int.from_bytes(raw[time_size:], "little") + 1)
    return datetime.datetime.combine(day, datetime.time()) + datetime.timedelta(microseconds=micro)


class _Scaled(WireType):
    """A type with fraction digits: from the suffix, else the PostgreSQL type's, else 7."""

    @classmethod
    def from_pg(cls, oid, fmod, chunk):
        return cls(typmod_scale(oid, fmod))

    @classmethod
    def from_suffix(cls, name, a, b, oid, fmod, chunk):
        return cls(int(a) if a and a != "max" else typmod_scale(oid, fmod))

    @classmethod
    def _read_raw(cls, r):
        """(scale, value bytes) of a parameter; empty bytes for NULL."""
        scale = r.byte()
        return scale, r.take(r.byte())

    def __init__(self, scale: int):
        self.scale = max(0, min(scale, 7))
        self.sql_name = f"{self.names[0]}({self.scale})"

    def type_info(self) -> bytes:
        return bytes([self.rpc_types[0], self.scale])


@register
class Date(Unsized):
    names = ("date",)
    pg_types = (PG.DATE,)
    rpc_types = (0x28,)
    sql_name = "date"

    @classmethod
    def read_param(cls, r, type_byte):
        raw = r.take(r.byte())
        return datetime.date.fromordinal(int.from_bytes(raw, "little") + 1) if raw else None

    def type_info(self) -> bytes:
        return bytes([0x28])

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
        else:
            days = _as_date(value).toordinal() - _DATE_BASE
            out.write(bytes([3]) + days.to_bytes(3, "little"))


@register
class Time(_Scaled):
    names = ("time",)
    pg_types = (PG.TIME,)
    rpc_types = (0x29,)

    @classmethod
    def read_param(cls, r, type_byte):
        scale, raw = cls._read_raw(r)
        if not raw:
            return None
        micro = int.from_bytes(raw, "little") * 10 ** 6 // 10 ** scale
        return (datetime.datetime.min + datetime.timedelta(microseconds=micro)).time()

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
            return
        size = _time_size(self.scale)
        units = min(_time_units(_as_time(value), self.scale), 86400 * 10 ** self.scale - 1)
        out.write(bytes([size]) + units.to_bytes(size, "little"))


@register
class DateTime2(_Scaled):
    names = ("datetime2",)
    pg_types = (PG.TIMESTAMP, PG.TIMESTAMPTZ)  # timestamptz in UTC
    rpc_types = (0x2A,)

    @classmethod
    def read_param(cls, r, type_byte):
        scale, raw = cls._read_raw(r)
        return _read_stamp(raw, scale) if raw else None

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
            return
        data = _stamp_bytes(_as_datetime(value), self.scale)
        out.write(bytes([len(data)]) + data)


@register
class DateTimeOffset(_Scaled):
    """datetimeoffset: the moment in UTC as datetime2 has it, then the offset in minutes."""

    names = ("datetimeoffset",)
    rpc_types = (0x2B,)

    @classmethod
    def read_param(cls, r, type_byte):
        scale, raw = cls._read_raw(r)
        if not raw:
            return None
        minutes = struct.unpack("<h", raw[-2:])[0]
        zone = datetime.timezone(datetime.timedelta(minutes=minutes))
        utc = _read_stamp(raw[:-2], scale).replace(tzinfo=datetime.timezone.utc)
        return utc.astimezone(zone)

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
            return
        stamp = _as_aware(value)
        minutes = int(stamp.utcoffset().total_seconds() // 60)
        utc = stamp.astimezone(datetime.timezone.utc).replace(tzinfo=None)
        data = _stamp_bytes(utc, self.scale) + struct.pack("<h", minutes)
        out.write(bytes([len(data)]) + data)


@register
class DateTime(Unsized):
    """datetime as DATETIMN: days since 1900-01-01 and three-hundredths of a second."""

    names = ("datetime",)
    rpc_types = (0x6F,)
    sql_name = "datetime"

    @classmethod
    def read_param(cls, r, type_byte):
        raw = _nullable_fixed(r)
        if not raw:
            return None
        days, ticks = struct.unpack("<iI", raw) if len(raw) == 8 else struct.unpack("<HH", raw)
        ticks = ticks * 10 // 3 if len(raw) == 8 else ticks * 60_000
        return (datetime.datetime(1900, 1, 1) + datetime.timedelta(days=days)
                + datetime.timedelta(milliseconds=ticks))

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
