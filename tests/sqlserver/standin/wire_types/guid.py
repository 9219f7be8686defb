"""uniqueidentifier: 16 bytes, the first three groups little-endian."""

import uuid

from .base import PG, Unsized, WireValueError, as_text, register


@register
class UniqueIdentifier(Unsized):
    names = ("uniqueidentifier",)
    pg_types = (PG.UUID,)
    rpc_types = (0x24,)
    ddl = ((r"uniqueidentifier", "uuid"),)
    sql_name = "uniqueidentifier"

    @classmethod
    def read_param(cls, r, type_byte):
        r.byte()  # maximum length
        raw = r.take(r.byte())
        return uuid.UUID(bytes_le=raw) if raw else None

    def type_info(self) -> bytes:
        return bytes([0x24, 16])

    def write(self, value, out) -> None:
        if value is None:
            out.write(b"\x00")
            return
        try:
            guid = value if isinstance(value, uuid.UUID) else uuid.UUID(as_text(value).strip())
        except ValueError:
            raise WireValueError(8169, "Conversion failed when converting from a character "
                                       "string to uniqueidentifier.") from None
        out.write(bytes([16]) + guid.bytes_le)
