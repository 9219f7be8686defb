"""Numeric wire types: tinyint, smallint, int, bigint (INTN), bit (BITN), real and float (FLTN),
decimal (DECIMALN)."""

import decimal
import struct

from .base import PG, Unsized, WireType, WireValueError, register

UNCONSTRAINED_DECIMAL = (38, 10)


def _nullable_fixed(r):
    """The bytes of an INTN, BITN, FLTN or DATETIMN parameter value; empty for NULL."""
    r.byte()  # maximum length
    return r.take(r.byte())


@register
class Int(WireType):
    """tinyint, smallint, int, bigint as INTN."""

    names = ("tinyint", "smallint", "int", "bigint")
    pg_types = (PG.INT2, PG.INT4, PG.INT8, PG.OID)
    rpc_types = (0x26,)
    _SIZES = {"tinyint": 1, "smallint": 2, "int": 4, "bigint": 8}
    _NAMES = {1: "tinyint", 2: "smallint", 4: "int", 8: "bigint"}
    _FORMATS = {1: "<B", 2: "<h", 4: "<i", 8: "<q"}

    def __init__(self, size: int):
        self.size = size
        self.sql_name = self._NAMES[size]

    @classmethod
    def from_pg(cls, oid, fmod, chunk):
        return cls({PG.INT2: 2, PG.INT4: 4}.get(oid, 8))

    @classmethod
    def from_suffix(cls, name, a, b, oid, fmod, chunk):
        return cls(cls._SIZES[name])

    @classmethod
    def read_param(cls, r, type_byte):
        raw = _nullable_fixed(r)
        return int.from_bytes(raw, "little", signed=len(raw) > 1) if raw else None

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


@register
class Bit(Unsized):
    names = ("bit",)
    pg_types = (PG.BOOL,)
    rpc_types = (0x68,)
    sql_name = "bit"

    @classmethod
    def read_param(cls, r, type_byte):
        raw = _nullable_fixed(r)
        return bool(raw[0]) if raw else None

    def type_info(self) -> bytes:
        return bytes([0x68, 1])

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
        else:
            out.write(bytes([1, 1 if value and value not in ("0", "f", "false") else 0]))


@register
class Float(WireType):
    """real (4 bytes) and float (8 bytes) as FLTN."""

    names = ("real", "float")
    pg_types = (PG.FLOAT4, PG.FLOAT8)
    rpc_types = (0x6D,)

    def __init__(self, size: int):
        self.size = size
        self.sql_name = "real" if size == 4 else "float"

    @classmethod
    def from_pg(cls, oid, fmod, chunk):
        return cls(4 if oid == PG.FLOAT4 else 8)

    @classmethod
    def from_suffix(cls, name, a, b, oid, fmod, chunk):
        return cls(4 if name == "real" else 8)

    @classmethod
    def read_param(cls, r, type_byte):
        raw = _nullable_fixed(r)
        return struct.unpack("<f" if len(raw) == 4 else "<d", raw)[0] if raw else None

    def type_info(self) -> bytes:
        return bytes([0x6D, self.size])

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
        else:
            fmt = "<f" if self.size == 4 else "<d"
            out.write(bytes([self.size]) + struct.pack(fmt, float(value)))


def _unscaled(number: decimal.Decimal, scale: int) -> int:
    """`number` times 10**scale, rounded half away from zero as the server rounds, worked out in
    integers: the decimal module's arithmetic would round to its context's 28 digits, short of
    the 38 a decimal holds."""
    sign, digits, exponent = number.as_tuple()
    magnitude = int("".join(map(str, digits)) or "0")
    shift = exponent + scale
    if shift >= 0:
        magnitude *= 10 ** shift
    else:
        magnitude, rest = divmod(magnitude, 10 ** -shift)
        magnitude += 2 * rest >= 10 ** -shift
    return -magnitude if sign else magnitude


def _typmod_numeric(fmod: int):
    if fmod < 4:
        return UNCONSTRAINED_DECIMAL
    return ((fmod - 4) >> 16) & 0xFFFF, (fmod - 4) & 0xFFFF


@register
class Decimal(WireType):
    """decimal(p,s) as DECIMALN: a sign byte and the unscaled magnitude, little-endian."""

    names = ("decimal",)
    pg_types = (PG.NUMERIC,)
    rpc_types = (0x6A, 0x6C)

    def __init__(self, precision: int, scale: int):
        self.precision = max(1, min(precision, 38))
        self.scale = max(0, min(scale, self.precision))
        self.sql_name = f"decimal({self.precision},{self.scale})"
        p = self.precision
        self.size = 5 if p <= 9 else 9 if p <= 19 else 13 if p <= 28 else 17

    @classmethod
    def from_pg(cls, oid, fmod, chunk):
        return cls(*_typmod_numeric(fmod))

    @classmethod
    def from_suffix(cls, name, a, b, oid, fmod, chunk):
        if a and a != "max":
            return cls(int(a), int(b) if b else 0)
        return cls(*_typmod_numeric(fmod if oid == PG.NUMERIC else -1))

    @classmethod
    def read_param(cls, r, type_byte):
        _, _, scale = r.take(3)
        size = r.byte()
        if not size:
            return None
        raw = r.take(size)
        number = int.from_bytes(raw[1:], "little") * (1 if raw[0] else -1)
        # From text, which is exact: scaleb would round to the context's 28 digits.
        return decimal.Decimal(f"{number}E-{scale}")

    def type_info(self) -> bytes:
        return bytes([0x6A, self.size, self.precision, self.scale])

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
            return
        # A float goes through its shortest text, so that 1.1 stays 1.1, not 1.100000000000000088.
        number = decimal.Decimal(repr(value) if isinstance(value, float) else value)
        if not number.is_finite():  # PostgreSQL's NaN and infinities, which the server lacks
            raise WireValueError(8114, "Error converting data type numeric to numeric.")
        unscaled = _unscaled(number, self.scale)
        if abs(unscaled) >= 10 ** self.precision:
            raise WireValueError(8115, "Arithmetic overflow error converting numeric to data type "
                                    "numeric.")
        out.write(bytes([self.size, 0 if unscaled < 0 else 1])
                  + abs(unscaled).to_bytes(self.size - 1, "little"))
