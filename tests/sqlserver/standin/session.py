"""One client connection: pre-login, login, then batches run on PostgreSQL until the client
leaves, with ATTENTION honoured at any time."""

import asyncio
import hmac
import logging
import struct
from dataclasses import dataclass

import psycopg
from psycopg import generators, pq
from psycopg.adapt import Transformer

from . import errors, local_batches, mapping, rpc, tokens
from .faults import Faults
from .login import parse_login7, prelogin_encryption, prelogin_reply
from . import packets as p
from . import wire_types as w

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


class ConnectionClosed(Exception):
    """The client left, or a fault switch ended the connection."""


class Aborted(Exception):
    """An ATTENTION stopped the batch."""


def _batch_text(payload: bytes) -> str:
    """The SQL of a SQL_BATCH: UCS-2 after the ALL_HEADERS block."""
    if len(payload) >= 4:
        total = struct.unpack_from("<I", payload)[0]
        if 4 <= total <= len(payload):
            payload = payload[total:]
    return payload.decode("utf-16-le", errors="replace")


class _RowBuffer(bytearray):
    def write(self, data) -> None:
        self.extend(data)


class Session:
    def __init__(self, config: Config, reader, writer, spid: int):
        self.config = config
        self.reader = reader
        self.writer = writer
        self.spid = spid
        self.out = p.MessageWriter(writer, spid)
        self.pg = None
        self.pg_version = ""
        self.database = ""
        self.textsize = 2147483647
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

    # ---- connection life -------------------------------------------------------------------

    async def run(self) -> None:
        peer = self.writer.get_extra_info("peername")
        log.info("spid %d: connection from %s", self.spid, peer)
        reader_task = None
        try:
            if await self._handshake():
                reader_task = asyncio.create_task(self._read_loop())
                await self._serve()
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
                        self._start_cancel()
                await self.queue.put(msg)
        except p.ProtocolError as e:
            log.warning("spid %d: %s", self.spid, e)
        finally:
            self.closed.set()
            await self.queue.put(None)

    def _start_cancel(self) -> None:
        """Asks PostgreSQL to cancel the running query, unless that is already under way."""
        if self.cancel_task is None:
            self.cancel_task = asyncio.create_task(self._cancel_pg())

    async def _cancel_pg(self) -> None:
        try:
            await asyncio.to_thread(self.pg.cancel)
        except psycopg.Error as e:
            log.warning("spid %d: cancel failed: %s", self.spid, e)

    async def _cancel_done(self) -> None:
        """Waits for a cancel request sent for this batch, so that it cannot reach the next."""
        if self.cancel_task is not None:
            await self.cancel_task
            self.cancel_task = None

    async def _serve(self) -> None:
        while True:
            msg = await self.queue.get()
            if msg is None:
                return
            ptype, payload = msg
            if ptype == p.ATTENTION:
                if self.acked_ahead:
                    self.acked_ahead -= 1
                else:
                    self._ack_attention()
                    await self.out.end_message()
                continue
            if ptype == p.SQL_BATCH:
                await self._batch(_batch_text(payload))
            elif ptype == p.RPC:
                await self._rpc(payload)
            elif ptype == p.TRANSACTION_MANAGER:
                await self._transaction_request(payload)
            else:
                log.info("spid %d: unsupported request type %#x", self.spid, ptype)
                self._error(errors.ServerError(
                    50000, 16, "The stand-in answers SQL batches and RPC only; this request "
                               f"type ({ptype:#x}) is not supported."))
                self.out.write(tokens.done(tokens.DONE_ERROR))
                await self.out.end_message()

    def _ack_attention(self) -> None:
        self.out.write(tokens.done(tokens.DONE_ATTN))
        self.pending_attentions -= 1
        if self.pending_attentions <= 0:
            self.pending_attentions = 0
            self.attention.clear()

    # ---- login -----------------------------------------------------------------------------

    async def _handshake(self) -> bool:
        msg = await p.read_message(self.reader)
        if msg and msg[0] == p.PRELOGIN:
            log.info("spid %d: prelogin, client encryption %s", self.spid,
                     prelogin_encryption(msg[1]))
            self.out.write(prelogin_reply())
            await self.out.end_message()
            msg = await p.read_message(self.reader)
        if msg is None:
            return False
        if msg[0] != p.LOGIN7:
            raise p.ProtocolError(f"expected LOGIN7, got packet type {msg[0]:#x}")
        login = parse_login7(msg[1])
        log.info("spid %d: login user=%r database=%r app=%r tds=%#x packet=%d", self.spid,
                 login.user, login.database, login.app, login.tds_version, login.packet_size)
        if not (hmac.compare_digest(login.user.encode(), self.config.login.encode())
                and hmac.compare_digest(login.password.encode(), self.config.password.encode())):
            return await self._refuse(login, [errors.login_failed(login.user)])
        wanted = login.database or self.config.default_database
        if wanted.lower() not in self.config.databases:
            return await self._refuse(login, [errors.cannot_open_database(wanted),
                                             errors.login_failed(login.user)])
        try:
            await self._connect_pg(wanted)
        except psycopg.Error as e:
            log.warning("spid %d: PostgreSQL connection failed: %s", self.spid, e)
            return await self._refuse(login, [errors.cannot_open_database(wanted),
                                             errors.login_failed(login.user)])
        size = login.packet_size or 4096
        size = max(p.MIN_PACKET_SIZE, min(size, p.MAX_PACKET_SIZE))
        out = self.out
        out.write(tokens.env_change_text(tokens.ENV_DATABASE, self.database, "master"))
        out.write(tokens.message(5701, 2, 0, f"Changed database context to '{self.database}'.",
                                 is_error=False))
        out.write(tokens.env_change_bytes(tokens.ENV_COLLATION, w.COLLATION))
        out.write(tokens.env_change_text(tokens.ENV_LANGUAGE, "us_english"))
        out.write(tokens.message(5703, 1, 0, "Changed language setting to us_english.",
                                 is_error=False))
        out.write(tokens.login_ack())
        out.write(tokens.env_change_text(tokens.ENV_PACKET_SIZE, str(size), "4096"))
        out.write(tokens.done())
        await out.end_message()
        out.packet_size = size
        return True

    async def _refuse(self, login, messages) -> bool:
        """Sends the login errors and ends the connection, as the server does."""
        for m in messages:
            log.info("spid %d: login refused: %s", self.spid, m.text)
            self._error(m)
        self.out.write(tokens.done(tokens.DONE_ERROR))
        await self.out.end_message()
        return False

    async def _connect_pg(self, name: str) -> None:
        pg = await psycopg.AsyncConnection.connect(
            self.config.pg_conninfo, dbname=self.config.databases[name.lower()], autocommit=True)
        if self.pg is not None:
            await self.pg.close()
        self.pg = pg
        self.pg_version = pg.info.parameter_status("server_version") or ""
        self.database = self.config.names[name.lower()]

    # ---- requests --------------------------------------------------------------------------

    def _error(self, e: errors.ServerError) -> None:
        self.last_error = e.number
        self.out.write(tokens.message(e.number, e.state, e.severity, e.text, e.line))

    async def _transaction_request(self, payload: bytes) -> None:
        """Acknowledges BEGIN, COMMIT and ROLLBACK; PostgreSQL stays in autocommit."""
        total = struct.unpack_from("<I", payload)[0] if len(payload) >= 4 else 0
        kind = struct.unpack_from("<H", payload, total)[0] if len(payload) >= total + 2 else 0
        descriptor = struct.pack("<Q", self.transaction)
        if kind == 5:  # TM_BEGIN_XACT
            self.transaction += 1
            self.out.write(tokens.env_change_bytes(tokens.ENV_BEGIN_TRAN,
                                                   struct.pack("<Q", self.transaction)))
        elif kind in (7, 8):  # TM_COMMIT_XACT, TM_ROLLBACK_XACT
            self.out.write(tokens.env_change_bytes(
                tokens.ENV_COMMIT_TRAN if kind == 7 else tokens.ENV_ROLLBACK_TRAN, b"",
                descriptor))
        log.info("spid %d: transaction manager request %d", self.spid, kind)
        self.out.write(tokens.done())
        await self.out.end_message()

    async def _rpc(self, payload: bytes) -> None:
        """sp_executesql, sp_prepare, sp_execute, sp_prepexec and sp_unprepare; the statement
        runs as a batch would, with DONEINPROC after each statement and DONEPROC at the end."""
        self.last_error = 0
        handle_out = None
        try:
            name, params = rpc.parse(payload)
            log.info("spid %d: rpc %s %r", self.spid, name,
                     [(q.name, q.value if not isinstance(q.value, str) or len(q.value) < 200
                       else q.value[:200] + "...") for q in params])
            sql, handle_out = rpc.plan(name, params, self.prepared)
            faults = Faults.parse(sql) if sql else Faults()
        except (rpc.RpcError, ValueError) as e:
            log.info("spid %d: rpc refused: %s", self.spid, e)
            self._error(errors.ServerError(50000, 16, str(e)))
            self.out.write(tokens.done(tokens.DONE_ERROR, token=tokens.DONEPROC))
            await self.out.end_message()
            return
        status = 0
        if sql is not None:
            try:
                last = await self._run_on_postgres(sql, faults, tokens.DONEINPROC)
            except Aborted:
                self._ack_attention()
                self.acked_ahead += 1
                await self.out.end_message()
                return
            # More follows inside the call: the return status and DONEPROC.
            self.out.write(tokens.done(last[0] | tokens.DONE_MORE, *last[1:],
                                       token=tokens.DONEINPROC))
            status = last[0] & tokens.DONE_ERROR
        self.out.write(tokens.return_status(0))
        if handle_out is not None:
            self.out.write(tokens.return_int(*handle_out))
        self.out.write(tokens.done(status, token=tokens.DONEPROC))
        await self.out.end_message()

    async def _batch(self, sql: str) -> None:
        log.info("spid %d: batch %r", self.spid, sql if len(sql) < 400 else sql[:400] + "...")
        self.last_error = 0
        try:
            faults = Faults.parse(sql)
        except ValueError as e:
            self._error(errors.ServerError(50000, 16, str(e)))
            self.out.write(tokens.done(tokens.DONE_ERROR))
            await self.out.end_message()
            return
        if not local_batches.strip_comments(sql).strip():
            self.out.write(tokens.done())
        elif not faults and await self._local(sql):
            pass
        else:
            try:
                self.out.write(tokens.done(*await self._run_on_postgres(sql, faults)))
            except Aborted:
                # What is buffered ends with a whole token, so the acknowledgement follows it.
                self._ack_attention()
                self.acked_ahead += 1
        await self.out.end_message()

    async def _local(self, sql: str) -> bool:
        """Answers the batch here when it is session set-up; False when PostgreSQL must run it."""
        sets = local_batches.parse_sets(sql)
        if sets:
            if sets.textsize is not None:
                self.textsize = sets.textsize
            if sets.nocount is not None:
                self.nocount = sets.nocount
            for i in range(sets.count):
                more = tokens.DONE_MORE if i + 1 < sets.count else 0
                self.out.write(tokens.done(more))
            return True
        name = local_batches.parse_use(sql)
        if name is not None:
            if name.lower() not in self.config.databases:
                self._error(errors.ServerError(
                    911, 16, f"Database '{name}' does not exist. Make sure that the name is "
                             "entered correctly."))
                self.out.write(tokens.done(tokens.DONE_ERROR))
                return True
            old = self.database
            await self._connect_pg(name)
            self.out.write(tokens.env_change_text(tokens.ENV_DATABASE, self.database, old))
            self.out.write(tokens.message(
                5701, 1, 0, f"Changed database context to '{self.database}'.", is_error=False))
            self.out.write(tokens.done())
            return True
        try:
            result = local_batches.select_variables(sql, self)
        except KeyError as e:
            self._error(errors.ServerError(137, 15,
                                           f'Must declare the scalar variable "{e.args[0]}".',
                                           state=2))
            self.out.write(tokens.done(tokens.DONE_ERROR))
            return True
        if result is None:
            return False
        self.out.write(tokens.col_metadata(result.columns))
        for row in result.rows:
            self._write_row(result.columns, row)
        self.out.write(tokens.done(self._count_bit(), len(result.rows), tokens.CMD_SELECT))
        return True

    def _count_bit(self) -> int:
        return 0 if self.nocount else tokens.DONE_COUNT

    def _write_row(self, columns, values) -> None:
        """One ROW token; built whole first so that a value the type refuses sends nothing."""
        row = _RowBuffer([tokens.ROW])
        for col, value in zip(columns, values):
            col.wire.write(value, row)
        self.out.write(row)

    def _columns(self, res) -> list:
        cols = []
        for i in range(res.nfields):
            name = (res.fname(i) or b"").decode("utf-8", errors="replace")
            col = mapping.column(name, res.ftype(i), res.fmod(i), self._sql, self.config.plp_chunk)
            col.wire.textsize = self.textsize
            cols.append(col)
        return cols

    async def _run_on_postgres(self, sql: str, faults: Faults, token: int = tokens.DONE):
        """Runs the batch on PostgreSQL and streams every result as it comes; returns the last
        statement's DONE (status, count, command) for the caller to send."""
        self._sql = sql
        pgconn = self.pg.pgconn
        pgconn.send_query(sql.encode("utf-8"))
        pgconn.set_single_row_mode()
        self.pg_busy = True
        try:
            await self.pg.wait(generators.send(pgconn))
            return await self._stream_results(pgconn, faults, token)
        except (Aborted, ConnectionClosed, ConnectionError):
            await self._abandon_pg(pgconn)
            raise
        finally:
            self.pg_busy = False
            await self._cancel_done()

    async def _abandon_pg(self, pgconn) -> None:
        """Stops the running query and reads what PostgreSQL still sends, so that the next
        batch can run."""
        if pgconn.transaction_status != pq.TransactionStatus.ACTIVE:
            return
        self._start_cancel()
        await self._cancel_done()
        try:
            while await self.pg.wait(generators.fetch(pgconn)) is not None:
                pass
        except psycopg.Error:
            pass

    async def _stream_results(self, pgconn, faults: Faults, token: int):
        """Sends each result as it comes; returns (status, count, command) of the last DONE,
        which the caller sends, since only it knows what ends the response."""
        out = self.out
        tx = Transformer(self.pg)
        columns = None  # those of the result whose rows are being sent
        pending_done = None  # a statement's DONE waits until we know whether another follows
        sent_rows = 0
        result_rows = 0

        def finish_previous():
            nonlocal pending_done
            if pending_done is not None:
                out.write(tokens.done(pending_done[0] | tokens.DONE_MORE, *pending_done[1:],
                                      token=token))
                pending_done = None

        def start_result(res):
            nonlocal columns, result_rows
            finish_previous()
            columns = self._columns(res)
            result_rows = 0
            out.write(tokens.col_metadata(columns))

        while True:
            self._check_interrupt()
            res = await self.pg.wait(generators.fetch(pgconn))
            if res is None:
                break
            self._check_interrupt()
            status = res.status
            if status == pq.ExecStatus.SINGLE_TUPLE:
                first = columns is None
                if first:
                    start_result(res)
                tx.set_pgresult(res, set_loaders=first)
                if first:
                    tx.set_loader_types([mapping.load_as(res.ftype(i)) for i in range(res.nfields)],
                                        pq.Format.TEXT)
                if faults.stall_before_row == sent_rows + 1:
                    await self._stall(faults.stall_seconds)
                try:
                    self._write_row(columns, tx.load_row(0, tuple))
                except (w.WireValueError, psycopg.Error) as e:
                    number = getattr(e, "number", errors.DEFAULT_NUMBER)
                    self._error(errors.ServerError(number, 16, getattr(e, "text", str(e))))
                    pending_done = (tokens.DONE_ERROR, 0, tokens.CMD_SELECT)
                    await self._abandon_pg(pgconn)
                    break
                sent_rows += 1
                result_rows += 1
                if faults.close_after_rows == sent_rows:
                    await out.flush_partial()
                    self.writer.close()
                    raise ConnectionClosed(f"closed after {sent_rows} rows, as the batch asked")
                await out.drain()
            elif status == pq.ExecStatus.TUPLES_OK:
                if columns is None:  # a result without rows still announces its columns
                    start_result(res)
                self.last_row_count = result_rows
                pending_done = (self._count_bit(), result_rows, tokens.CMD_SELECT)
                columns = None
            elif status == pq.ExecStatus.COMMAND_OK:
                finish_previous()
                count = res.command_tuples
                self.last_row_count = count or 0
                pending_done = (self._count_bit() if count is not None else 0, count or 0, 0)
            elif status == pq.ExecStatus.FATAL_ERROR:
                sqlstate = (res.error_field(pq.DiagnosticField.SQLSTATE) or b"").decode()
                if sqlstate == "57014" and self.attention.is_set():
                    raise Aborted()
                primary = (res.error_field(pq.DiagnosticField.MESSAGE_PRIMARY) or b"").decode(
                    "utf-8", errors="replace")
                position = res.error_field(pq.DiagnosticField.STATEMENT_POSITION)
                e = errors.from_postgres(sqlstate, primary, position and position.decode(),
                                        self._sql)
                log.info("spid %d: error %s (%s) -> %d %s", self.spid, sqlstate, primary,
                         e.number, e.text)
                if columns is None:
                    finish_previous()
                self._error(e)
                pending_done = (tokens.DONE_ERROR, 0, 0)
                columns = None
        self._check_interrupt()
        return pending_done or (0, 0, 0)

    def _check_interrupt(self) -> None:
        if self.closed.is_set():
            raise ConnectionClosed("client left during a batch")
        if self.attention.is_set():
            raise Aborted()

    async def _stall(self, seconds: float) -> None:
        """Sends what is ready and then nothing, until the time is up, an ATTENTION or a close."""
        log.info("spid %d: stalling %.1f s", self.spid, seconds)
        await self.out.flush_partial()
        waits = [asyncio.create_task(self.attention.wait()),
                 asyncio.create_task(self.closed.wait())]
        try:
            await asyncio.wait(waits, timeout=seconds, return_when=asyncio.FIRST_COMPLETED)
        finally:
            for t in waits:
                t.cancel()
        self._check_interrupt()
