"""PostgreSQL errors reworded as the SQL Server errors a client would get for the same fault."""

import re
from dataclasses import dataclass


@dataclass
class ServerError:
    number: int
    severity: int
    text: str
    state: int = 1
    line: int = 1


DEFAULT_NUMBER = 50000
DEFAULT_SEVERITY = 16

_PART = r'(?:\[[^\]]*\]|"[^"]*"|[\w@#$]+)'
_NAME_AT = re.compile(_PART + r"(?:\s*\.\s*" + _PART + ")*")
_QUOTED = re.compile(r'"([^"]*)"')


def _name_at(batch: str, position) -> str:
    """The (possibly dotted) name that starts at PostgreSQL's 1-based character position."""
    if not position:
        return ""
    found = _NAME_AT.match(batch, int(position) - 1)
    return re.sub(r"\s+", "", found.group(0)) if found else ""


def _unquote(part: str) -> str:
    return part[1:-1] if part[:1] in ('"', "[") else part


def _quoted_in(message: str) -> str:
    found = _QUOTED.search(message)
    return found.group(1) if found else ""


def _last_token(batch: str):
    """The batch's last token and its 1-based position."""
    last = None
    for last in re.finditer(r"'[^']*'|[\w@#$]+|\S", batch):
        pass
    return (last.group(0), last.start() + 1) if last else ("", None)


def _line_of(batch: str, position) -> int:
    if not position:
        return 1
    return batch.count("\n", 0, int(position) - 1) + 1


def from_postgres(sqlstate: str, message: str, position, batch: str) -> ServerError:
    """The server's number, severity and wording for a PostgreSQL error met running batch."""
    line = _line_of(batch, position)
    if sqlstate == "42P01":  # undefined_table
        name = _name_at(batch, position) or _quoted_in(message)
        return ServerError(208, 16, f"Invalid object name '{name}'.", line=line)
    if sqlstate == "42703":  # undefined_column
        name = _name_at(batch, position) or _quoted_in(message)
        name = _unquote(re.split(r"\.", name)[-1]) if name else name
        return ServerError(207, 16, f"Invalid column name '{name}'.", line=line)
    if sqlstate == "42601":  # syntax_error
        if "at or near" in message:
            near = _quoted_in(message)
        else:  # at the end of the input, which the server words by the last token
            near, position = _last_token(batch)
            line = _line_of(batch, position)
        return ServerError(102, 15, f"Incorrect syntax near '{near}'.", line=line)
    if sqlstate == "42883":  # undefined_function
        found = re.match(r"function (\S+?)\(", message)
        name = found.group(1) if found else _name_at(batch, position)
        return ServerError(195, 15, f"'{name}' is not a recognized built-in function name.",
                           line=line)
    if sqlstate == "42P07":  # duplicate_table
        return ServerError(2714, 16, "There is already an object named "
                                     f"'{_quoted_in(message)}' in the database.", line=line)
    if sqlstate == "22012":  # division_by_zero
        return ServerError(8134, 16, "Divide by zero error encountered.", line=line)
    return ServerError(DEFAULT_NUMBER, DEFAULT_SEVERITY, message, line=line)


def login_failed(user: str) -> ServerError:
    return ServerError(18456, 14, f"Login failed for user '{user}'.")


def cannot_open_database(name: str) -> ServerError:
    return ServerError(4060, 11, f'Cannot open database "{name}" requested by the login. '
                                 "The login failed.")
