"""Character and binary wire types: varchar, char, nvarchar, nchar (their (max) forms as PLP),
text and ntext, varbinary."""

import struct

from .base import (CODEPAGE, COLLATION, MAX, PG, WireType, as_text, register, typmod_length,
                   write_plp)

MAX_VARCHAR = 8000
MAX_NVARCHAR = 4000


def _length(name: str, a, oid: int, fmod: int):
    """The length a suffix asks for: given, or the PostgreSQL column's, or the type's default;
    above the type's limit it is (max), which char and nchar cannot be."""
    limit = MAX_NVARCHAR if name.startswith("n") else MAX_VARCHAR
    fixed = name in ("char", "nchar")
    if a == "max":
        length = MAX
    elif a:
        length = int(a)
    elif oid in (PG.VARCHAR, PG.BPCHAR) and typmod_length(fmod):
        length = typmod_length(fmod)
    else:
        length = 1 if fixed else limit
    if length is not MAX and length > limit:
        length = MAX
    if length is MAX and fixed:
        length = limit
    return length


@register
class Chars(WireType):
    """varchar, char, nvarchar, nchar: two-byte length, 0xFFFF for NULL; (max) goes as PLP."""

    names = ("varchar", "char", "nvarchar", "nchar")
    pg_types = (PG.TEXT, PG.VARCHAR, PG.BPCHAR, PG.CHAR1, PG.NAME)
    rpc_types = (0xA7, 0xAF, 0xE7, 0xEF)
    ddl = ((r"n?varchar\s*\(\s*max\s*\)", "text"),)
    _TYPE_BYTES = {"varchar": 0xA7, "char": 0xAF, "nvarchar": 0xE7, "nchar": 0xEF}

    def __init__(self, name: str, length, plp_chunk: int):
        self.type_byte = self._TYPE_BYTES[name]
        self.length = length  # characters; MAX for (max)
        self.unicode = name.startswith("n")
        self.fixed = name.endswith("char") and not name.endswith("varchar")
        self.plp_chunk = plp_chunk
        self.sql_name = f"{name}({'max' if length is MAX else length})"

    @classmethod
    def from_pg(cls, oid, fmod, chunk):
        if oid == PG.NAME:
            return cls("nvarchar", 128, chunk)
        if oid == PG.CHAR1:
            return cls("char", 1, chunk)
        length = typmod_length(fmod) if oid != PG.TEXT else None
        if length is None or length > MAX_VARCHAR:
            return cls("varchar", MAX, chunk)
        return cls("varchar" if oid == PG.VARCHAR else "char", max(length, 1), chunk)

    @classmethod
    def from_suffix(cls, name, a, b, oid, fmod, chunk):
        return cls(name, _length(name, a, oid, fmod), chunk)

    @classmethod
    def read_param(cls, r, type_byte):
        max_len = r.unpack("<H")[0]
        r.take(5)  # collation
        if max_len == 0xFFFF:
            raw = r.plp()
        else:
            size = r.unpack("<H")[0]
            raw = None if size == 0xFFFF else r.take(size)
        if raw is None:
            return None
        return raw.decode("utf-16-le" if type_byte in (0xE7, 0xEF) else CODEPAGE,
                          errors="replace")

    def type_info(self) -> bytes:
        if self.length is MAX:
            size = 0xFFFF
        else:
            size = self.length * (2 if self.unicode else 1)
        return bytes([self.type_byte]) + struct.pack("<H", size) + COLLATION

    def encode(self, value) -> bytes:
        text = as_text(value)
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


def varchar(length, plp_chunk):
    return Chars("varchar", length, plp_chunk)


def char(length, plp_chunk):
    return Chars("char", length, plp_chunk)


def nvarchar(length, plp_chunk):
    return Chars("nvarchar", length, plp_chunk)


def nchar(length, plp_chunk):
    return Chars("nchar", length, plp_chunk)


@register
class LongText(WireType):
    """text and ntext: a text pointer and timestamp before a four-byte length."""

    names = ("text", "ntext")
    rpc_types = (0x23, 0x63)
    _TEXT_POINTER = bytes(range(1, 17))
    _TIMESTAMP = bytes(8)

    def __init__(self, unicode: bool):
        self.unicode = unicode
        self.sql_name = "ntext" if unicode else "text"

    @classmethod
    def from_suffix(cls, name, a, b, oid, fmod, chunk):
        return cls(unicode=name == "ntext")

    @classmethod
    def read_param(cls, r, type_byte):
        r.take(4 + 5)  # maximum length, collation
        size = r.unpack("<I")[0]
        if size == 0xFFFFFFFF:
            return None
        return r.take(size).decode("utf-16-le" if type_byte == 0x63 else CODEPAGE,
                                   errors="replace")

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
        text = as_text(value)
        if self.unicode:
            data = text.encode("utf-16-le", errors="surrogatepass")
        else:
            data = text.encode(CODEPAGE, errors="replace")
        data = self._cut(data, self.unicode)
        out.write(bytes([16]) + self._TEXT_POINTER + self._TIMESTAMP + struct.pack("<I", len(data)))
        out.write(data)


@register
class VarBinary(WireType):
    """varbinary(n) with a two-byte length; varbinary(max) as PLP."""

    names = ("varbinary",)
    pg_types = (PG.BYTEA,)
    rpc_types = (0xA5, 0xAD)
    ddl = ((r"varbinary\s*\(\s*max\s*\)", "bytea"),)

    def __init__(self, length, plp_chunk):
        self.length = length
        self.plp_chunk = plp_chunk
        self.sql_name = f"varbinary({'max' if length is MAX else length})"

    @classmethod
    def from_pg(cls, oid, fmod, chunk):
        return cls(MAX, chunk)

    @classmethod
    def from_suffix(cls, name, a, b, oid, fmod, chunk):
        return cls(_length(name, a, oid, fmod), chunk)

    @classmethod
    def read_param(cls, r, type_byte):
        max_len = r.unpack("<H")[0]
        if max_len == 0xFFFF:
            return r.plp()
        size = r.unpack("<H")[0]
        return None if size == 0xFFFF else r.take(size)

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
