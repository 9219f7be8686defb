"""TLS as TDS carries it: the handshake inside PRELOGIN packets, then TLS records straight on the
connection, for the login packet alone or for the whole session. The certificate is a
throwaway one, made when the stand-in starts."""

import asyncio
import os
import ssl
import subprocess

from . import packets as p

# PRELOGIN's ENCRYPTION values.
ENCRYPT_OFF, ENCRYPT_ON, ENCRYPT_NOT_SUP, ENCRYPT_REQ = 0, 1, 2, 3


def make_certificate(folder: str) -> ssl.SSLContext:
    """Makes a self-signed certificate for localhost and 127.0.0.1 in `folder` (cert.pem, whose
    clients may trust it, and key.pem) and returns a server context that presents it."""
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=localhost", "-addext",
                    "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", key, "-out", cert],
                   check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    # TLS 1.3 comes with TDS 8 (TLS before any TDS); inside TDS 7.x PRELOGIN the server speaks
    # TLS 1.2, and clients finish a 1.3 handshake in a way the PRELOGIN framing does not carry.
    context.maximum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(cert, key)
    return context


def answer(client: int, required: bool):
    """The ENCRYPTION value the server answers a client's with, and what is encrypted then:
    "none", "login" or "all"; None when the two cannot agree and the connection ends."""
    if client in (ENCRYPT_ON, ENCRYPT_REQ):
        return ENCRYPT_ON, "all"
    if client == ENCRYPT_OFF:
        return (ENCRYPT_REQ, "all") if required else (ENCRYPT_OFF, "login")
    # The client cannot encrypt (ENCRYPT_NOT_SUP, or no ENCRYPTION option at all).
    return (ENCRYPT_REQ, None) if required else (ENCRYPT_NOT_SUP, "none")


async def handshake(context: ssl.SSLContext, reader, out: p.MessageWriter) -> "TlsStream":
    """Runs the server's side of the TLS handshake, each flight in PRELOGIN packets, and returns
    the session; raises ConnectionError when the client leaves or fails the handshake."""
    incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
    session = context.wrap_bio(incoming, outgoing, server_side=True)
    while True:
        try:
            session.do_handshake()
            done = True
        except ssl.SSLWantReadError:
            done = False
        except ssl.SSLError as e:
            raise ConnectionError(f"TLS handshake failed: {e}") from None
        flight = outgoing.read()
        if flight:
            out.packet_type = p.PRELOGIN
            out.write(flight)
            await out.end_message()
        if done:
            return TlsStream(session, incoming, outgoing, reader, out.transport)
        msg = await p.read_message(reader)
        if msg is None:
            raise ConnectionError("client left during the TLS handshake" + (
                ", after the server's certificate (a client that does not trust it ends so)"
                if flight else ""))
        if msg[0] != p.PRELOGIN:
            raise ConnectionError(f"packet type {msg[0]:#x} during the TLS handshake")
        incoming.write(msg[1])


class TlsStream:
    """The reading and writing ends of a connection whose bytes go through a TLS session, with
    the methods of asyncio's streams that the packet layer uses."""

    def __init__(self, session, incoming, outgoing, reader, writer):
        self._session = session
        self._incoming = incoming
        self._outgoing = outgoing
        self._reader = reader
        self._writer = writer
        self._plain = bytearray()

    async def readexactly(self, n: int) -> bytes:
        while len(self._plain) < n:
            try:
                chunk = self._session.read(65536)
                if not chunk:
                    raise asyncio.IncompleteReadError(bytes(self._plain), n)
                self._plain += chunk
                continue
            except ssl.SSLWantReadError:
                pass
            except ssl.SSLZeroReturnError:
                raise asyncio.IncompleteReadError(bytes(self._plain), n) from None
            except ssl.SSLError as e:
                raise ConnectionResetError(f"TLS: {e}") from None
            raw = await self._reader.read(65536)
            if not raw:
                raise asyncio.IncompleteReadError(bytes(self._plain), n)
            self._incoming.write(raw)
        data = bytes(self._plain[:n])
        del self._plain[:n]
        return data

    def write(self, data) -> None:
        self._session.write(data)
        self._writer.write(self._outgoing.read())

    async def drain(self) -> None:
        await self._writer.drain()

    def close(self) -> None:
        self._writer.close()

    def get_extra_info(self, name):
        return self._writer.get_extra_info(name)
