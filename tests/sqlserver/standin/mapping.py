"""Which wire type a PostgreSQL result column goes out as: the PostgreSQL type picks a default,
and a suffix on the column's name picks another (the rule is told in tds_standin.py). The
wire types themselves say which names and PostgreSQL types are theirs."""

import re
from dataclasses import dataclass

from . import wire_types as w

SUFFIX = re.compile(
    r"^(?P<name>.*?)__(?P<type>" + "|".join(w.all_names()) + r")"
    r"(?:_(?P<a>max|\d+)(?:_(?P<b>\d+))?)?$",
    re.IGNORECASE)

_LOADED = w.all_pg_types()


@dataclass
class Column:
    name: str
    wire: w.WireType


def load_as(oid: int) -> int:
    """The type to read a value as: its own when a wire type takes it, otherwise text, so that
    PostgreSQL's text form (not a Python rendering of it) is what goes out."""
    return oid if oid in _LOADED else w.PG.TEXT


def default_type(oid: int, fmod: int, chunk: int, bound=None) -> w.WireType:
    """The wire type a PostgreSQL type goes out as when the column name has no suffix; `bound`
    is the most characters the statement lets an unsized text expression have, if it says."""
    unsized = w.base.typmod_length(fmod) is None
    if bound is not None and oid in (w.PG.TEXT, w.PG.VARCHAR) and unsized:
        return w.varchar(max(bound, 1), chunk)
    kind = w.by_pg_type(oid)
    if kind is None:  # anything else goes as its text form
        return w.nvarchar(w.MAX, chunk)
    return kind.from_pg(oid, fmod, chunk)


def suffix_type(kind: str, a, b, oid: int, fmod: int, chunk: int) -> w.WireType:
    """The wire type a column-name suffix asks for; sizes left out come from the PostgreSQL type."""
    kind = kind.lower()
    return w.by_name(kind).from_suffix(kind, a.lower() if a else None, b, oid, fmod, chunk)


def restore_case(name: str, batch: str) -> str:
    """PostgreSQL folds unquoted names to lower case; the server keeps them as written.

    A lower-case name takes the spelling of its first whole-word occurrence in the batch."""
    if not name or name != name.lower():
        return name
    found = re.search(r"(?<![\w@#$])" + re.escape(name) + r"(?![\w@#$])", batch, re.IGNORECASE)
    return found.group(0) if found else name


def column(pg_name: str, oid: int, fmod: int, batch: str, chunk: int, bound=None) -> Column:
    """The column as the stand-in announces it: the name as written, less any type suffix."""
    name = restore_case(pg_name, batch)
    if name == "?column?":
        return Column("", default_type(oid, fmod, chunk, bound))
    found = SUFFIX.match(name)
    if found:
        return Column(found.group("name"),
                      suffix_type(found.group("type"), found.group("a"), found.group("b"), oid,
                                  fmod, chunk))
    return Column(name, default_type(oid, fmod, chunk, bound))
