"""RPC requests for the system procedures clients use to run SQL: sp_executesql, sp_prepare,
sp_execute, sp_prepexec and sp_unprepare. Parameter values are read for the common types and
written into the statement as literals, since PostgreSQL gets the statement as text."""

import datetime
import decimal
import re
import struct
from dataclasses import dataclass

PROCEDURES = {10: "sp_executesql", 11: "sp_prepare", 12: "sp_execute", 13: "sp_prepexec",
              15: "sp_unprepare"}
_PLP_NULL = 0xFFFFFFFFFFFFFFFF


class RpcError(Exception):
    """A request the stand-in cannot carry out; the text goes to the client as error 50000."""


@dataclass
class Param:
    name: str
    output: bool
    type_byte: int
    value: object


class _Reader:
    def __init__(self, data: bytes, pos: int = 0):
        self.data = data
        self.pos = pos

    def take(self, n: int) -> bytes:
        if self.pos + n > len(self.data):
            raise RpcError("RPC request ends inside a parameter")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def unpack(self, fmt: str):
        return struct.unpack(fmt, self.take(struct.calcsize(fmt)))

    def byte(self) -> int:
        return self.take(1)[0]

    def done(self) -> bool:
        return self.pos >= len(self.data)


def _text(raw: bytes, unicode: bool) -> str:
    return raw.decode("utf-16-le" if unicode else "cp1250", errors="replace")


def _plp(r: _Reader):
    total = r.unpack("<Q")[0]
    if total == _PLP_NULL:
        return None
    parts = []
    while True:
        size = r.unpack("<I")[0]
        if size == 0:
            return b"".join(parts)
        parts.append(r.take(size))


def _read_param(r: _Reader) -> Param:
    name = _text(r.take(2 * r.byte()), True)
    status = r.byte()
    t = r.byte()
    value = None
    if t in (0xE7, 0xEF, 0xA7, 0xAF, 0xA5, 0xAD):  # n/var/char, var/binary: 2-byte lengths
        max_len = r.unpack("<H")[0]
        if t not in (0xA5, 0xAD):
            r.take(5)  # collation
        if max_len == 0xFFFF:
            raw = _plp(r)
        else:
            size = r.unpack("<H")[0]
            raw = None if size == 0xFFFF else r.take(size)
        if raw is not None:
            value = raw if t in (0xA5, 0xAD) else _text(raw, t in (0xE7, 0xEF))
    elif t in (0x63, 0x23):  # ntext, text
        r.take(4 + 5)
        size = r.unpack("<I")[0]
        value = None if size == 0xFFFFFFFF else _text(r.take(size), t == 0x63)
    elif t in (0x26, 0x68, 0x6D, 0x6F):  # INTN, BITN, FLTN, DATETIMN
        r.byte()
        size = r.byte()
        raw = r.take(size)
        if size:
            if t == 0x26:
                value = int.from_bytes(raw, "little", signed=size > 1)
            elif t == 0x68:
                value = bool(raw[0])
            elif t == 0x6D:
                value = struct.unpack("<f" if size == 4 else "<d", raw)[0]
            else:
                days, ticks = struct.unpack("<iI", raw) if size == 8 else struct.unpack("<HH", raw)
                ticks = ticks * 10 // 3 if size == 8 else ticks * 60_000
                value = (datetime.datetime(1900, 1, 1) + datetime.timedelta(days=days)
                         + datetime.timedelta(milliseconds=ticks))
    elif t in (0x6A, 0x6C):  # DECIMALN, NUMERICN
        _, _, scale = r.take(3)
        size = r.byte()
        if size:
            raw = r.take(size)
            number = int.from_bytes(raw[1:], "little") * (1 if raw[0] else -1)
            value = decimal.Decimal(number).scaleb(-scale)
    elif t in (0x28, 0x29, 0x2A):  # DATEN, TIMEN, DATETIME2N
        scale = r.byte() if t != 0x28 else 0
        size = r.byte()
        raw = r.take(size)
        if size:
            value = _date_time(t, scale, raw)
    else:
        raise RpcError(f"parameter type {t:#x} is not supported by the stand-in")
    return Param(name, bool(status & 0x01), t, value)


def _date_time(t: int, scale: int, raw: bytes):
    if t == 0x28:
        return datetime.date.fromordinal(int.from_bytes(raw, "little") + 1)
    time_size = len(raw) - (3 if t == 0x2A else 0)
    units = int.from_bytes(raw[:time_size], "little")
    micro = units * 10 ** 6 // 10 ** scale
    moment = datetime.timedelta(microseconds=micro)
    if t == 0x29:
        return (datetime.datetime.min + moment).time()
    day = datetime.date.fromordinal(int.from_bytes(raw[time_size:], "little") + 1)
    return datetime.datetime.combine(day, datetime.time()) + moment


def parse(payload: bytes):
    """(procedure name, [Param]) of an RPC request; only its first call is read."""
    total = struct.unpack_from("<I", payload)[0] if len(payload) >= 4 else 0
    r = _Reader(payload, total if 4 <= total <= len(payload) else 0)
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
