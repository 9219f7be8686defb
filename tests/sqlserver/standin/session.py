"""One client connection's life: pre-login and login, then requests until the client leaves,
with ATTENTION seen at any time. What each step does lives in handshake.py, dispatch.py and
results.py; this holds the connection's state and the loop that reads the client."""

import asyncio
import logging
import ssl
from dataclasses import dataclass

import psycopg

from . import dispatch, errors, handshake, tokens
from .interrupts import Aborted, ConnectionClosed
from . import packets as p

log = logging.getLogger("standin")


@dataclass
class Config:
    login: str
    password: str
    databases: dict  # database name as the client says it (lower case) -> PostgreSQL database
    names: dict  # lower case -> the name as configured, for ENVCHANGE and messages
    default_database: str
    pg_conninfo: str
    plp_chunk: int = 4000
    tls: ssl.SSLContext = None  # the server's certificate


class Session:
    def __init__(self, config: Config, reader, writer, spid: int, require_encryption: bool = False):
        self.config = config
        self.require_encryption = require_encryption
        self.encryption = "none"  # what TLS covers: "none", "login" or "all"
        self.reader = reader
        self.writer = writer
        self.spid = spid
        self.out = p.MessageWriter(writer, spid)
        self.pg = None
        self.pg_version = ""
        self.database = ""
        self.textsize = 4096  # SET TEXTSIZE; set at login
        self.nocount = False
        self.last_row_count = 0
        self.last_error = 0
        self.queue = asyncio.Queue()
        self.attention = asyncio.Event()
        self.closed = asyncio.Event()
        self.pending_attentions = 0
        self.acked_ahead = 0
        self.pg_busy = False
        self.cancel_task = None  # at most one cancel request in flight
        self.transaction = 0
        self.prepared = {}  # handle -> (statement, parameter names)

    async def run(self) -> None:
        """Serves the connection until the client leaves or a fault ends it."""
        peer = self.writer.get_extra_info("peername")
        log.info("spid %d: connection from %s", self.spid, peer)
        reader_task = None
        try:
            if await handshake.login(self):
                reader_task = asyncio.create_task(self._read_loop())
                await dispatch.serve(self)
        except ConnectionClosed as e:
            log.info("spid %d: %s", self.spid, e or "client left")
        except (ConnectionError, p.ProtocolError) as e:
            log.warning("spid %d: %s", self.spid, e)
        except Exception:
            log.exception("spid %d: stand-in fault", self.spid)
        finally:
            if reader_task:
                reader_task.cancel()
            if self.pg is not None:
                await self.pg.close()
            self.writer.close()
            log.info("spid %d: closed", self.spid)

    async def _read_loop(self) -> None:
        """Reads client messages while batches run, so that ATTENTION is seen at once."""
        try:
            while True:
                msg = await p.read_message(self.reader)
                if msg is None:
                    break
                if msg[0] == p.ATTENTION:
                    log.info("spid %d: attention", self.spid)
                    self.pending_attentions += 1
                    self.attention.set()
                    if self.pg_busy:
                        self.start_cancel()
                await self.queue.put(msg)
        except p.ProtocolError as e:
            log.warning("spid %d: %s", self.spid, e)
        finally:
            self.closed.set()
            await self.queue.put(None)

    def start_cancel(self) -> None:
        """Asks PostgreSQL to cancel the running query, unless that is already under way."""
        if self.cancel_task is None:
            self.cancel_task = asyncio.create_task(self._cancel_pg())

    async def _cancel_pg(self) -> None:
        try:
            await asyncio.to_thread(self.pg.cancel)
        except psycopg.Error as e:
            log.warning("spid %d: cancel failed: %s", self.spid, e)

    async def cancel_done(self) -> None:
        """Waits for a cancel request sent for this batch, so that it cannot reach the next."""
        if self.cancel_task is not None:
            await self.cancel_task
            self.cancel_task = None

    def check_interrupt(self) -> None:
        """Raises when the client left or sent ATTENTION since the batch began."""
        if self.closed.is_set():
            raise ConnectionClosed("client left during a batch")
        if self.attention.is_set():
            raise Aborted()

    def ack_attention(self) -> None:
        """Writes the acknowledgement of one ATTENTION."""
        self.out.write(tokens.done(tokens.DONE_ATTN))
        self.pending_attentions -= 1
        if self.pending_attentions <= 0:
            self.pending_attentions = 0
            self.attention.clear()

    def error(self, e: errors.ServerError) -> None:
        """Writes an ERROR token and remembers its number for @@ERROR."""
        self.last_error = e.number
        self.out.write(tokens.message(e.number, e.state, e.severity, e.text, e.line))

    def count_bit(self) -> int:
        """DONE_COUNT unless SET NOCOUNT ON asked for no counts."""
        return 0 if self.nocount else tokens.DONE_COUNT

    async def connect_pg(self, name: str) -> None:
        """Connects to the PostgreSQL database behind the client's database `name`."""
        pg = await psycopg.AsyncConnection.connect(
            self.config.pg_conninfo, dbname=self.config.databases[name.lower()], autocommit=True)
        if self.pg is not None:
            await self.pg.close()
        self.pg = pg
        self.pg_version = pg.info.parameter_status("server_version") or ""
        self.database = self.config.names[name.lower()]
