"""What every wire type has, and the registry of them.

A wire type class says how a column of its type is announced (TYPE_INFO in COLMETADATA), how a
value goes into a ROW, how an RPC parameter of its TDS type is read, which SQL type names (also
the column-name suffixes) and which PostgreSQL types pick it, and how T-SQL DDL spells it where
PostgreSQL spells it otherwise. Adding a wire type is writing one class with @register."""

import re
import struct

# SQL_Slovenian_CP1250_CI_AS: LCID 0x0424; ignore case, kana and width; SQL sort id 96. Clients
# pick code page 1250 from it for varchar, char and text bytes.
COLLATION = bytes([0x24, 0x04, 0xD0, 0x00, 96])
CODEPAGE = "cp1250"
PLP_NULL = 0xFFFFFFFFFFFFFFFF
MAX = None  # the length of a (max) type


class PG:
    """PostgreSQL type OIDs the wire types name."""
    BOOL, BYTEA, CHAR1, NAME, INT8, INT2, INT4, TEXT, OID = 16, 17, 18, 19, 20, 21, 23, 25, 26
    FLOAT4, FLOAT8, BPCHAR, VARCHAR, DATE, TIME = 700, 701, 1042, 1043, 1082, 1083
    TIMESTAMP, TIMESTAMPTZ, NUMERIC, UUID = 1114, 1184, 1700, 2950


def typmod_length(fmod: int):
    """varchar(n) and bpchar(n) keep n + 4 in the type modifier; -1 means no length."""
    return fmod - 4 if fmod >= 4 else None


def typmod_scale(oid: int, fmod: int, default: int = 7) -> int:
    """The fraction digits of a time or timestamp type, or `default` when it has none."""
    if oid in (PG.TIME, PG.TIMESTAMP, PG.TIMESTAMPTZ) and 0 <= fmod <= 6:
        return fmod
    return default


class WireValueError(Exception):
    """A value the wire type cannot carry; the session reports it as SQL Server would."""

    def __init__(self, number: int, text: str):
        super().__init__(text)
        self.number = number
        self.text = text


class ParamError(ValueError):
    """An RPC parameter the stand-in cannot read; the text goes to the client as error 50000."""


class Reader:
    """Reads an RPC request's bytes front to back."""

    def __init__(self, data: bytes, pos: int = 0):
        self.data = data
        self.pos = pos

    def take(self, n: int) -> bytes:
        if self.pos + n > len(self.data):
            raise ParamError("RPC request ends inside a parameter")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def unpack(self, fmt: str):
        return struct.unpack(fmt, self.take(struct.calcsize(fmt)))

    def byte(self) -> int:
        return self.take(1)[0]

    def done(self) -> bool:
        return self.pos >= len(self.data)

    def plp(self):
        """A partially length-prefixed value's bytes, or None for NULL."""
        total = self.unpack("<Q")[0]
        if total == PLP_NULL:
            return None
        parts = []
        while True:
            size = self.unpack("<I")[0]
            if size == 0:
                return b"".join(parts)
            parts.append(self.take(size))


def as_text(value) -> str:
    """A PostgreSQL value as the text a character type sends."""
    if isinstance(value, str):
        return value
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, (bytes, bytearray, memoryview)):
        return bytes(value).decode("utf-8", errors="replace")
    return str(value)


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


class WireType:
    """Base of all wire types: what COLMETADATA says of the column and how a value is sent."""

    # SQL type names this class sends; a result column named NAME__<type> asks for one.
    names = ()
    # PostgreSQL types that go out as this class when the column name asks for nothing else.
    pg_types = ()
    # TDS type bytes of RPC parameters this class reads.
    rpc_types = ()
    # (T-SQL spelling as a regular expression, PostgreSQL type) for DDL sent through.
    ddl = ()

    sql_name = "?"
    # SET TEXTSIZE: the most bytes of a (max), text or ntext value the session sends.
    textsize = None

    @classmethod
    def from_pg(cls, oid: int, fmod: int, chunk: int) -> "WireType":
        """The type a column of PostgreSQL type `oid` (modifier `fmod`) goes out as."""
        raise NotImplementedError

    @classmethod
    def from_suffix(cls, name: str, a, b, oid: int, fmod: int, chunk: int) -> "WireType":
        """The type a suffix NAME__name[_a[_b]] asks for; what it leaves out comes from the
        PostgreSQL type (`oid`, `fmod`) of the column."""
        raise NotImplementedError

    @classmethod
    def read_param(cls, r: Reader, type_byte: int):
        """The value of an RPC parameter of TDS type `type_byte`, r placed after that byte."""
        raise NotImplementedError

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


class Unsized(WireType):
    """A type that takes nothing from the suffix or the PostgreSQL type: one form only."""

    @classmethod
    def from_pg(cls, oid, fmod, chunk):
        return cls()

    @classmethod
    def from_suffix(cls, name, a, b, oid, fmod, chunk):
        return cls()


_REGISTRY = []


def register(cls):
    """Class decorator: makes the wire type known to the look-ups below."""
    _REGISTRY.append(cls)
    return cls


def by_name(name: str):
    """The class that sends the SQL type `name`, or None."""
    name = name.lower()
    return next((c for c in _REGISTRY if name in c.names), None)


def by_pg_type(oid: int):
    """The class a PostgreSQL type goes out as by default, or None."""
    return next((c for c in _REGISTRY if oid in c.pg_types), None)


def by_rpc_type(type_byte: int):
    """The class that reads RPC parameters of a TDS type, or None."""
    return next((c for c in _REGISTRY if type_byte in c.rpc_types), None)


def all_names() -> list:
    """Every registered SQL type name, longest first, as a regular expression wants them."""
    return sorted((n for c in _REGISTRY for n in c.names), key=len, reverse=True)


def all_pg_types() -> set:
    return {oid for c in _REGISTRY for oid in c.pg_types}


def ddl_rewrites() -> list:
    """(compiled pattern, PostgreSQL type) of every class, for DDL sent through."""
    return [(re.compile(r"(?<![\w@#$])" + pattern + r"(?![\w@#$])", re.IGNORECASE), pg)
            for c in _REGISTRY for pattern, pg in c.ddl]
