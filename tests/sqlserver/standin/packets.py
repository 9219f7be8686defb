"""TDS packet framing: reading client messages and writing server messages in packets."""

import asyncio
import struct

# Packet types.
SQL_BATCH = 0x01
RPC = 0x03
REPLY = 0x04
ATTENTION = 0x06
TRANSACTION_MANAGER = 0x0E
LOGIN7 = 0x10
PRELOGIN = 0x12

STATUS_EOM = 0x01
HEADER = struct.Struct(">BBHHBB")
MIN_PACKET_SIZE = 512
MAX_PACKET_SIZE = 32767


class ProtocolError(Exception):
    """The client sent something that is not TDS as the stand-in understands it."""


async def read_message(reader: asyncio.StreamReader):
    """Returns (packet type, payload) of the next whole client message, or None at end of stream."""
    payload = bytearray()
    msg_type = None
    while True:
        try:
            header = await reader.readexactly(HEADER.size)
        except (asyncio.IncompleteReadError, ConnectionError):
            return None
        ptype, status, length, _spid, _pid, _window = HEADER.unpack(header)
        if length < HEADER.size:
            raise ProtocolError(f"packet length {length} is shorter than its header")
        if msg_type is None:
            msg_type = ptype
        elif ptype != msg_type:
            raise ProtocolError(f"packet type {ptype:#x} inside a message of type {msg_type:#x}")
        try:
            payload += await reader.readexactly(length - HEADER.size)
        except (asyncio.IncompleteReadError, ConnectionError):
            return None
        if status & STATUS_EOM:
            return msg_type, bytes(payload)


class MessageWriter:
    """Cuts a server message into packets of the negotiated size as the message is written.

    Full packets go to the transport as soon as they are complete, so a long result never sits
    in memory whole; the last packet of a message carries the end-of-message bit."""

    def __init__(self, writer: asyncio.StreamWriter, spid: int, packet_size: int = 4096):
        self.transport = writer  # where packets go: the connection, or a TLS session on it
        self.packet_type = REPLY  # the type of the message being written
        self._spid = spid
        self._buf = bytearray()
        self._packet_id = 1
        self._sent_since_drain = 0
        self.packet_size = packet_size

    @property
    def packet_size(self) -> int:
        return self._payload + HEADER.size

    @packet_size.setter
    def packet_size(self, size: int) -> None:
        self._payload = size - HEADER.size

    def write(self, data) -> None:
        self._buf += data
        # Strictly more than one packet's worth: the message's last packet must never be empty.
        while len(self._buf) > self._payload:
            self._emit(self._payload, 0)

    def _emit(self, size: int, status: int) -> None:
        chunk = bytes(self._buf[:size])
        del self._buf[:size]
        header = HEADER.pack(self.packet_type, status, len(chunk) + HEADER.size, self._spid,
                             self._packet_id, 0)
        self._packet_id = (self._packet_id + 1) % 256
        self.transport.write(header + chunk)
        self._sent_since_drain += len(chunk)

    async def drain(self) -> None:
        """Waits while the client is slower than the writer, once packets have gone out."""
        if self._sent_since_drain:
            self._sent_since_drain = 0
            await self.transport.drain()

    async def flush_partial(self) -> None:
        """Sends what is buffered as a packet without end-of-message, so the client sees it now."""
        if self._buf:
            self._emit(len(self._buf), 0)
        await self.drain()

    async def end_message(self) -> None:
        """Sends the rest of the message with the end-of-message bit; the next message is a
        reply unless packet_type is set again."""
        self._emit(len(self._buf), STATUS_EOM)
        self._packet_id = 1
        self.packet_type = REPLY
        await self.drain()
