"""Batches the stand-in answers itself instead of sending them to PostgreSQL: the session
set-up that clients send on their own (T-SQL SET options, @@ variables, db_name(), USE)."""

import re
from dataclasses import dataclass, field

from . import mapping
from . import wire_types as w

# SET TEXTSIZE: the server's default, and the session value that means no limit.
TEXTSIZE_DEFAULT = 4096
TEXTSIZE_UNLIMITED = -1

_COMMENTS = re.compile(r"/\*.*?\*/|--[^\n]*", re.DOTALL)

# T-SQL SET statements PostgreSQL does not know; only TEXTSIZE and NOCOUNT change anything here.
_SET = re.compile(
    r"\s*SET\s+(?:"
    r"(?P<textsize>TEXTSIZE)\s+(?P<size>-?\d+)"
    r"|TRANSACTION\s+ISOLATION\s+LEVEL\s+(?:READ\s+UNCOMMITTED|READ\s+COMMITTED|REPEATABLE\s+READ"
    r"|SNAPSHOT|SERIALIZABLE)"
    r"|(?:LOCK_TIMEOUT|ROWCOUNT|DATEFIRST)\s+-?\d+"
    r"|(?:DATEFORMAT|LANGUAGE|DEADLOCK_PRIORITY)\s+[\w-]+"
    r"|(?P<options>\w+(?:\s*,\s*\w+)*)\s+(?P<onoff>ON|OFF)"
    r")\s*;?",
    re.IGNORECASE)

_VARIABLE_ITEM = r"(?:@@\w+|db_name\(\s*\))(?:\s+as\s+(?:\w+|\[[^\]]*\]))?"
_SELECT_VARIABLES = re.compile(
    r"\s*select\s+(" + _VARIABLE_ITEM + r"(?:\s*,\s*" + _VARIABLE_ITEM + r")*)\s*;?\s*$",
    re.IGNORECASE)
_ITEM = re.compile(r"(@@\w+|db_name\(\s*\))(?:\s+as\s+(\w+|\[[^\]]*\]))?", re.IGNORECASE)
_USE = re.compile(r"\s*use\s+(\[[^\]]+\]|\"[^\"]+\"|\w+)\s*;?\s*$", re.IGNORECASE)


@dataclass
class SetOptions:
    """What the SET statements of one batch asked for."""
    count: int = 0
    textsize: int = None
    nocount: bool = None


@dataclass
class Result:
    columns: list = field(default_factory=list)
    rows: list = field(default_factory=list)


def strip_comments(batch: str) -> str:
    return _COMMENTS.sub(" ", batch)


def parse_sets(batch: str):
    """SetOptions when the batch is nothing but T-SQL SET statements, else None."""
    text = strip_comments(batch)
    options = SetOptions()
    pos = 0
    while pos < len(text) and text[pos:].strip():
        found = _SET.match(text, pos)
        if not found:
            return None
        options.count += 1
        if found.group("textsize"):
            size = int(found.group("size"))
            # 0 restores the server's default; below 0 is no limit.
            options.textsize = TEXTSIZE_DEFAULT if size == 0 else TEXTSIZE_UNLIMITED if size < 0 \
                else size
        if found.group("options"):
            names = [n.strip().upper() for n in found.group("options").split(",")]
            if "NOCOUNT" in names:
                options.nocount = found.group("onoff").upper() == "ON"
        pos = found.end()
    return options if options.count else None


def parse_use(batch: str):
    """The database a USE batch names, else None."""
    found = _USE.match(strip_comments(batch))
    if not found:
        return None
    name = found.group(1)
    return name[1:-1] if name[0] in "[\"" else name


def select_variables(batch: str, session):
    """A Result for a SELECT of @@ variables and db_name() alone, else None.

    Raises KeyError with the variable's name for a variable the server would not know."""
    found = _SELECT_VARIABLES.match(strip_comments(batch))
    if not found:
        return None
    result = Result()
    for item in _ITEM.finditer(found.group(1)):
        expression, alias = item.group(1), item.group(2) or ""
        if alias.startswith("["):
            alias = alias[1:-1]
        key = "DB_NAME()" if expression.lower().startswith("db_name") else expression[2:].upper()
        values = _variables(session)
        if key not in values:
            raise KeyError(expression)
        wire, value = values[key]
        result.columns.append(mapping.Column(alias, wire))
        if not result.rows:
            result.rows.append([])
        result.rows[0].append(value)
    return result


def _variables(session):
    chunk = session.config.plp_chunk
    return {
        "VERSION": (w.nvarchar(300, chunk),
                    "Microsoft SQL Server 2022 (TDS 7.4 stand-in for tests, on PostgreSQL "
                    f"{session.pg_version})"),
        "SPID": (w.Int(2), session.spid),
        "SERVERNAME": (w.nvarchar(128, chunk), "ISCI-STANDIN"),
        "SERVICENAME": (w.nvarchar(128, chunk), "MSSQLSERVER"),
        "TRANCOUNT": (w.Int(4), 0),
        "LANGUAGE": (w.nvarchar(128, chunk), "us_english"),
        "TEXTSIZE": (w.Int(4), session.textsize),
        "MAX_PRECISION": (w.Int(1), 38),
        "DATEFIRST": (w.Int(1), 7),
        "LOCK_TIMEOUT": (w.Int(4), -1),
        "ROWCOUNT": (w.Int(4), session.last_row_count),
        "ERROR": (w.Int(4), session.last_error),
        "IDENTITY": (w.Decimal(38, 0), None),
        "OPTIONS": (w.Int(4), 5176),
        "DB_NAME()": (w.nvarchar(128, chunk), session.database),
    }
