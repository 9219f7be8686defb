"""Which wire type a PostgreSQL result column goes out as: the PostgreSQL type picks a default,
and a suffix on the column's name picks another (the rule is told in tds_standin.py)."""

import re
from dataclasses import dataclass

from . import wire_types as w

# PostgreSQL type OIDs the rule knows.
BOOL, BYTEA, CHAR1, NAME, INT8, INT2, INT4, TEXT, OID = 16, 17, 18, 19, 20, 21, 23, 25, 26
FLOAT4, FLOAT8, BPCHAR, VARCHAR, DATE, TIME = 700, 701, 1042, 1043, 1082, 1083
TIMESTAMP, TIMESTAMPTZ, NUMERIC = 1114, 1184, 1700

MAX_VARCHAR = 8000
MAX_NVARCHAR = 4000
UNCONSTRAINED_DECIMAL = (38, 10)

SUFFIX = re.compile(
    r"^(?P<name>.*?)__(?P<type>nvarchar|nchar|ntext|varchar|char|text|tinyint|smallint|int|"
    r"bigint|bit|real|float|decimal|date|time|datetime2|datetime|varbinary)"
    r"(?:_(?P<a>max|\d+)(?:_(?P<b>\d+))?)?$",
    re.IGNORECASE)


@dataclass
class Column:
    name: str
    wire: w.WireType


def _typmod_length(fmod: int):
    """varchar(n) and bpchar(n) keep n + 4 in the type modifier; -1 means no length."""
    return fmod - 4 if fmod >= 4 else None


def _typmod_numeric(fmod: int):
    if fmod < 4:
        return UNCONSTRAINED_DECIMAL
    return ((fmod - 4) >> 16) & 0xFFFF, (fmod - 4) & 0xFFFF


KNOWN = {BOOL, BYTEA, CHAR1, NAME, INT8, INT2, INT4, TEXT, OID, FLOAT4, FLOAT8, BPCHAR, VARCHAR,
         DATE, TIME, TIMESTAMP, TIMESTAMPTZ, NUMERIC}


def load_as(oid: int) -> int:
    """The type to read a value as: its own when the rule knows it, otherwise text, so that
    PostgreSQL's text form (not a Python rendering of it) is what goes out."""
    return oid if oid in KNOWN else TEXT


def default_type(oid: int, fmod: int, chunk: int) -> w.WireType:
    """The wire type a PostgreSQL type goes out as when the column name has no suffix."""
    if oid == TEXT:
        return w.varchar(w.MAX, chunk)
    if oid in (VARCHAR, BPCHAR):
        length = _typmod_length(fmod)
        if length is None or length > MAX_VARCHAR:
            return w.varchar(w.MAX, chunk)
        return (w.varchar if oid == VARCHAR else w.char)(max(length, 1), chunk)
    if oid == CHAR1:
        return w.char(1, chunk)
    if oid == NAME:
        return w.nvarchar(128, chunk)
    if oid in (INT2, INT4, INT8):
        return w.Int({INT2: 2, INT4: 4, INT8: 8}[oid])
    if oid == OID:
        return w.Int(8)
    if oid == BOOL:
        return w.Bit()
    if oid in (FLOAT4, FLOAT8):
        return w.Float(4 if oid == FLOAT4 else 8)
    if oid == NUMERIC:
        return w.Decimal(*_typmod_numeric(fmod))
    if oid == DATE:
        return w.Date()
    if oid == TIME:
        return w.Time(fmod if 0 <= fmod <= 6 else 7)
    if oid in (TIMESTAMP, TIMESTAMPTZ):
        return w.DateTime2(fmod if 0 <= fmod <= 6 else 7)
    if oid == BYTEA:
        return w.VarBinary(w.MAX, chunk)
    # Anything else goes as its text form.
    return w.nvarchar(w.MAX, chunk)


def suffix_type(kind: str, a, b, oid: int, fmod: int, chunk: int) -> w.WireType:
    """The wire type a column-name suffix asks for; sizes left out come from the PostgreSQL type."""
    kind = kind.lower()
    a = a.lower() if a else None
    if kind in ("varchar", "nvarchar", "char", "nchar", "varbinary"):
        limit = MAX_NVARCHAR if kind.startswith("n") else MAX_VARCHAR
        if a == "max":
            length = w.MAX
        elif a:
            length = int(a)
        elif oid in (VARCHAR, BPCHAR) and _typmod_length(fmod):
            length = _typmod_length(fmod)
        else:
            length = limit if kind in ("varchar", "nvarchar", "varbinary") else 1
        if length is not w.MAX and length > limit:
            length = w.MAX
        if length is w.MAX and kind in ("char", "nchar"):
            length = limit
        make = {"varchar": w.varchar, "nvarchar": w.nvarchar, "char": w.char,
                "nchar": w.nchar, "varbinary": w.VarBinary}[kind]
        return make(length, chunk)
    if kind in ("text", "ntext"):
        return w.LongText(unicode=kind == "ntext")
    if kind in ("tinyint", "smallint", "int", "bigint"):
        return w.Int({"tinyint": 1, "smallint": 2, "int": 4, "bigint": 8}[kind])
    if kind == "bit":
        return w.Bit()
    if kind in ("real", "float"):
        return w.Float(4 if kind == "real" else 8)
    if kind == "decimal":
        if a and a != "max":
            return w.Decimal(int(a), int(b) if b else 0)
        return w.Decimal(*_typmod_numeric(fmod if oid == NUMERIC else -1))
    if kind == "date":
        return w.Date()
    if kind in ("time", "datetime2"):
        if a and a != "max":
            scale = int(a)
        elif oid in (TIME, TIMESTAMP, TIMESTAMPTZ) and 0 <= fmod <= 6:
            scale = fmod
        else:
            scale = 7
        return w.Time(scale) if kind == "time" else w.DateTime2(scale)
    return w.DateTime()


def restore_case(name: str, batch: str) -> str:
    """PostgreSQL folds unquoted names to lower case; the server keeps them as written.

    A lower-case name takes the spelling of its first whole-word occurrence in the batch."""
    if not name or name != name.lower():
        return name
    found = re.search(r"(?<![\w@#$])" + re.escape(name) + r"(?![\w@#$])", batch, re.IGNORECASE)
    return found.group(0) if found else name


def column(pg_name: str, oid: int, fmod: int, batch: str, chunk: int) -> Column:
    """The column as the stand-in announces it: the name as written, less any type suffix."""
    name = restore_case(pg_name, batch)
    if name == "?column?":
        return Column("", default_type(oid, fmod, chunk))
    found = SUFFIX.match(name)
    if found:
        return Column(found.group("name"),
                      suffix_type(found.group("type"), found.group("a"), found.group("b"), oid,
                                  fmod, chunk))
    return Column(name, default_type(oid, fmod, chunk))
