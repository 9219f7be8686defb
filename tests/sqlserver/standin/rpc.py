"""RPC requests for the system procedures clients use to run SQL: sp_executesql, sp_prepare,
sp_execute, sp_prepexec and sp_unprepare. Parameter values are read for the common types and
written into the statement as literals, since PostgreSQL gets the statement as text."""

import datetime
import decimal
import re
import struct
from dataclasses import dataclass

from . import wire_types as w

PROCEDURES = {10: "sp_executesql", 11: "sp_prepare", 12: "sp_execute", 13: "sp_prepexec",
              15: "sp_unprepare"}


class RpcError(Exception):
    """A request the stand-in cannot carry out; the text goes to the client as error 50000."""


@dataclass
class Param:
    name: str
    output: bool
    type_byte: int
    value: object


def _text(raw: bytes, unicode: bool) -> str:
    return raw.decode("utf-16-le" if unicode else "cp1250", errors="replace")


def _read_param(r: w.Reader) -> Param:
    name = _text(r.take(2 * r.byte()), True)
    status = r.byte()
    t = r.byte()
    kind = w.by_rpc_type(t)
    if kind is None:
        raise RpcError(f"parameter type {t:#x} is not supported by the stand-in")
    return Param(name, bool(status & 0x01), t, kind.read_param(r, t))


def parse(payload: bytes):
    """(procedure name, [Param]) of an RPC request; only its first call is read."""
    total = struct.unpack_from("<I", payload)[0] if len(payload) >= 4 else 0
    r = w.Reader(payload, total if 4 <= total <= len(payload) else 0)
    length = r.unpack("<H")[0]
    if length == 0xFFFF:
        proc_id = r.unpack("<H")[0]
        name = PROCEDURES.get(proc_id, f"procedure #{proc_id}")
    else:
        name = _text(r.take(2 * length), True)
    r.unpack("<H")  # option flags
    params = []
    while not r.done() and r.data[r.pos] not in (0x80, 0xFF, 0xFE):  # batch separators
        params.append(_read_param(r))
    return name.lower(), params


def literal(value) -> str:
    """A value written as a PostgreSQL literal."""
    if value is None:
        return "NULL"
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, float, decimal.Decimal)):
        return repr(value) if isinstance(value, float) else str(value)
    if isinstance(value, (bytes, bytearray)):
        return f"'\\x{bytes(value).hex()}'::bytea"
    if isinstance(value, (datetime.date, datetime.time)):
        if isinstance(value, datetime.datetime):
            return f"'{value.isoformat(sep=' ')}'"
        return f"'{value.isoformat()}'"
    return "'" + str(value).replace("'", "''") + "'"


_TOKENS = re.compile(r"'(?:[^']|'')*'|\"[^\"]*\"|--[^\n]*|/\*.*?\*/|@\w+", re.DOTALL)


def substitute(sql: str, values: dict) -> str:
    """The statement with each @name outside strings and comments replaced by its value."""
    def replace(found):
        token = found.group(0)
        if token.startswith("@") and token.lower() in values:
            return literal(values[token.lower()])
        return token
    return _TOKENS.sub(replace, sql)


def plan(name: str, params, prepared: dict):
    """What a call does: (statement to run or None, (ordinal, name, handle) to return or None).

    prepared maps the session's handles to (statement, parameter declaration)."""
    def values_for(decl, given):
        names = re.findall(r"@\w+", decl or "")
        values = {}
        for i, q in enumerate(given):
            key = q.name or (names[i] if i < len(names) else "")
            values[key.lower()] = q.value
        return values

    def arg(i):
        if i >= len(params):
            raise RpcError(f"{name} is missing parameter {i + 1}")
        return params[i].value

    if name == "sp_executesql":
        decl = arg(1) if len(params) > 1 else ""
        return substitute(arg(0), values_for(decl, params[2:])), None
    if name in ("sp_prepare", "sp_prepexec"):
        handle = len(prepared) + 1
        while handle in prepared:
            handle += 1
        prepared[handle] = (arg(2), arg(1) or "")
        returned = (0, params[0].name, handle)
        if name == "sp_prepare":
            return None, returned
        return substitute(arg(2), values_for(arg(1), params[3:])), returned
    if name == "sp_execute":
        if arg(0) not in prepared:
            raise RpcError(f"Could not find prepared statement with handle {arg(0)}.")
        sql, decl = prepared[arg(0)]
        return substitute(sql, values_for(decl, params[1:])), None
    if name == "sp_unprepare":
        prepared.pop(arg(0), None)
        return None, None
    supported = ", ".join(sorted(PROCEDURES.values()))
    raise RpcError(f"The stand-in runs SQL batches and {supported} only; {name} is not "
                   "supported.")
