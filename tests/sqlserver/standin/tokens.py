"""Builders for the TDS 7.4 tokens the stand-in sends: environment changes, messages, login
acknowledgement, column metadata, rows and DONE."""

import struct

ENVCHANGE = 0xE3
ERROR = 0xAA
INFO = 0xAB
LOGINACK = 0xAD
COLMETADATA = 0x81
ROW = 0xD1
DONE = 0xFD
DONEPROC = 0xFE
DONEINPROC = 0xFF
RETURNSTATUS = 0x79
RETURNVALUE = 0xAC

DONE_FINAL = 0x00
DONE_MORE = 0x01
DONE_ERROR = 0x02
DONE_INXACT = 0x04
DONE_COUNT = 0x10
DONE_ATTN = 0x20

# DONE's CurCmd for a SELECT, as the server fills it in; other statements send 0.
CMD_SELECT = 0xC1

ENV_DATABASE = 1
ENV_LANGUAGE = 2
ENV_PACKET_SIZE = 4
ENV_COLLATION = 7
ENV_BEGIN_TRAN = 8
ENV_COMMIT_TRAN = 9
ENV_ROLLBACK_TRAN = 10

TDS_74 = bytes([0x74, 0x00, 0x00, 0x04])
SERVER_NAME = "ISCI-STANDIN"
PROGRAM_NAME = "Microsoft SQL Server"
PROGRAM_VERSION = bytes([16, 0, 0x03, 0xE8])  # 16.0.1000


def b_varchar(text: str) -> bytes:
    """A string with a one-byte character count, in UCS-2."""
    data = text.encode("utf-16-le")
    return bytes([len(data) // 2]) + data


def us_varchar(text: str) -> bytes:
    """A string with a two-byte character count, in UCS-2."""
    data = text.encode("utf-16-le")
    return struct.pack("<H", len(data) // 2) + data


def b_varbyte(data: bytes) -> bytes:
    return bytes([len(data)]) + data


def _with_length(token: int, body: bytes) -> bytes:
    return bytes([token]) + struct.pack("<H", len(body)) + body


def env_change_text(kind: int, new: str, old: str = "") -> bytes:
    return _with_length(ENVCHANGE, bytes([kind]) + b_varchar(new) + b_varchar(old))


def env_change_bytes(kind: int, new: bytes, old: bytes = b"") -> bytes:
    return _with_length(ENVCHANGE, bytes([kind]) + b_varbyte(new) + b_varbyte(old))


def message(number: int, state: int, severity: int, text: str, line: int = 1,
            is_error: bool = True) -> bytes:
    """An ERROR token (or INFO with is_error False) as the server words its messages."""
    body = (struct.pack("<iBB", number, state, severity) + us_varchar(text)
            + b_varchar(SERVER_NAME) + b_varchar("") + struct.pack("<i", line))
    return _with_length(ERROR if is_error else INFO, body)


def login_ack() -> bytes:
    body = bytes([1]) + TDS_74 + b_varchar(PROGRAM_NAME) + PROGRAM_VERSION
    return _with_length(LOGINACK, body)


def done(status: int = DONE_FINAL, row_count: int = 0, cur_cmd: int = 0,
         token: int = DONE) -> bytes:
    """DONE, or DONEINPROC and DONEPROC inside a procedure call, with that token."""
    return bytes([token]) + struct.pack("<HHQ", status, cur_cmd, row_count)


def return_status(value: int = 0) -> bytes:
    return bytes([RETURNSTATUS]) + struct.pack("<i", value)


def return_int(ordinal: int, name: str, value: int) -> bytes:
    """RETURNVALUE of an int output parameter, such as a prepared statement's handle."""
    return (bytes([RETURNVALUE]) + struct.pack("<H", ordinal) + b_varchar(name)
            + bytes([0x01]) + struct.pack("<IH", 0, 0x0001) + bytes([0x26, 4, 4])
            + struct.pack("<i", value))


def col_metadata(columns) -> bytes:
    """COLMETADATA for columns, each an object with .name and a wire type in .wire."""
    out = bytearray([COLMETADATA]) + struct.pack("<H", len(columns))
    for col in columns:
        # User type 0; flags: nullable, updatability unknown.
        out += struct.pack("<IH", 0, 0x0001 | 0x0008)
        out += col.wire.type_info()
        out += col.wire.table_name()
        out += b_varchar(col.name[:128])
    return bytes(out)
