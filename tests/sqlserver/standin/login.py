"""PRELOGIN and LOGIN7: what the client asks for before the session starts."""

import struct
from dataclasses import dataclass

from . import packets as p


@dataclass
class _Login:
    tds_version: int = 0
    packet_size: int = 4096
    user: str = ""
    password: str = ""
    app: str = ""
    database: str = ""
    host: str = ""
    odbc: bool = False  # fODBC: the client wants an ODBC session's settings


def _login_string(data: bytes, offset: int, chars: int) -> str:
    return data[offset:offset + 2 * chars].decode("utf-16-le", errors="replace")


def parse_login7(data: bytes) -> _Login:
    if len(data) < 94:
        raise p.ProtocolError("LOGIN7 is shorter than its fixed part")
    login = _Login()
    login.tds_version, login.packet_size = struct.unpack_from("<II", data, 4)
    login.odbc = bool(data[25] & 0x02)  # OptionFlags2

    def field_at(index):
        offset, chars = struct.unpack_from("<HH", data, 36 + 4 * index)
        return offset, chars

    login.host = _login_string(data, *field_at(0))
    login.user = _login_string(data, *field_at(1))
    offset, chars = field_at(2)
    # Each password byte has its nibbles swapped and is XORed with 0xA5.
    raw = bytes(((b ^ 0xA5) >> 4) | (((b ^ 0xA5) & 0x0F) << 4)
                for b in data[offset:offset + 2 * chars])
    login.password = raw.decode("utf-16-le", errors="replace")
    login.app = _login_string(data, *field_at(3))
    login.database = _login_string(data, *field_at(8))
    return login


def prelogin_reply(encryption: int) -> bytes:
    """The server's PRELOGIN answer, with the ENCRYPTION value given."""
    options = [
        (0x00, bytes([16, 0, 0x03, 0xE8, 0, 0])),  # VERSION 16.0.1000.0
        (0x01, bytes([encryption])),
        (0x02, bytes([0x00])),  # INSTOPT
        (0x03, b""),  # THREADID
        (0x04, bytes([0x00])),  # MARS off
    ]
    offset = 5 * len(options) + 1
    head, body = bytearray(), bytearray()
    for token, value in options:
        head += struct.pack(">BHH", token, offset + len(body), len(value))
        body += value
    return bytes(head) + b"\xff" + bytes(body)


def prelogin_encryption(data: bytes):
    """The ENCRYPTION value of a client's PRELOGIN, or None when it has none."""
    pos = 0
    while pos < len(data) and data[pos] != 0xFF:
        token, offset, length = struct.unpack_from(">BHH", data, pos)
        if token == 0x01 and length >= 1:
            return data[offset]
        pos += 5
    return None
