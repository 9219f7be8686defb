"""A batch run on PostgreSQL, each result streamed to the client as PostgreSQL yields it: the
columns' metadata, a ROW per row, a DONE per statement; fault switches, ATTENTION and the
client's leaving honoured between rows."""

import asyncio
import logging

import psycopg
from psycopg import generators, pq
from psycopg.adapt import Transformer

from . import errors, mapping, statements, tokens
from . import wire_types as w
from .faults import Faults
from .interrupts import Aborted, ConnectionClosed

log = logging.getLogger("standin")


class _RowBuffer(bytearray):
    def write(self, data) -> None:
        self.extend(data)


def write_row(s, columns, values) -> None:
    """One ROW token; built whole first so that a value the type refuses sends nothing."""
    row = _RowBuffer([tokens.ROW])
    for col, value in zip(columns, values):
        col.wire.write(value, row)
    s.out.write(row)


def _columns(s, res, sql: str, bounds: dict) -> list:
    cols = []
    for i in range(res.nfields):
        name = (res.fname(i) or b"").decode("utf-8", errors="replace")
        col = mapping.column(name, res.ftype(i), res.fmod(i), sql, s.config.plp_chunk,
                             bounds.get(i))
        col.wire.textsize = None if s.textsize < 0 else s.textsize
        cols.append(col)
    return cols


async def _describe(s, sql: str):
    """(type, modifier) of each column the statement would return, or None when PostgreSQL
    cannot prepare it; nothing runs."""
    pgconn = s.pg.pgconn
    pgconn.send_prepare(b"", sql.encode("utf-8"))
    if (await s.pg.wait(generators.execute(pgconn)))[-1].status != pq.ExecStatus.COMMAND_OK:
        return None
    pgconn.send_describe_prepared(b"")
    res = (await s.pg.wait(generators.execute(pgconn)))[-1]
    if res.status != pq.ExecStatus.COMMAND_OK:
        return None
    return [(res.ftype(i), res.fmod(i)) for i in range(res.nfields)]


async def _join_bounds(s, parsed, sql: str) -> list:
    """For each statement, {column: most characters} of the columns that join texts of bounded
    length, as the server types them: varchar of the parts' lengths added up, at most 8000.
    A part is bounded when it is a string literal or PostgreSQL types it varchar(n) or char(n);
    PostgreSQL itself types every join as unbounded text."""
    found = []
    for statement in parsed:
        items = statements.select_items(statement)
        joins = {i: parts for i, item in enumerate(items)
                 if (parts := statements.concatenated(item))}
        bounds = {}
        if joins and not any(item and item[-1].text == "*" for item in items):
            asked = [(i, k) for i, parts in joins.items() for k, part in enumerate(parts)
                     if statements.literal_length(part) is None]
            described = []
            if asked:
                columns = ", ".join(statements.text_of(joins[i][k], sql) for i, k in asked)
                described = await _describe(s, f"select {columns} {statements.tail(statement)}")
            if described is not None:
                lengths = {key: w.base.typmod_length(fmod) if oid in (w.PG.VARCHAR, w.PG.BPCHAR)
                           else None for key, (oid, fmod) in zip(asked, described)}
                for i, parts in joins.items():
                    sizes = [lengths[(i, k)] if (i, k) in lengths else
                             statements.literal_length(part) for k, part in enumerate(parts)]
                    if None not in sizes:
                        bounds[i] = min(sum(sizes), w.text.MAX_VARCHAR)
        found.append(bounds)
    return found


async def run_on_postgres(s, sql: str, faults: Faults, token: int = tokens.DONE):
    """Runs the batch on PostgreSQL and streams every result as it comes; returns the last
    statement's DONE (status, count, command) for the caller to send."""
    parsed = statements.split(sql)
    bounds = await _join_bounds(s, parsed, sql)
    sql = statements.for_postgres(parsed)
    pgconn = s.pg.pgconn
    pgconn.send_query(sql.encode("utf-8"))
    pgconn.set_single_row_mode()
    s.pg_busy = True
    try:
        await s.pg.wait(generators.send(pgconn))
        return await _stream_results(s, sql, pgconn, faults, token, bounds)
    except (Aborted, ConnectionClosed, ConnectionError):
        await _abandon_pg(s, pgconn)
        raise
    finally:
        s.pg_busy = False
        await s.cancel_done()


async def _abandon_pg(s, pgconn) -> None:
    """Stops the running query and reads what PostgreSQL still sends, so that the next batch
    can run."""
    if pgconn.transaction_status != pq.TransactionStatus.ACTIVE:
        return
    s.start_cancel()
    await s.cancel_done()
    try:
        while await s.pg.wait(generators.fetch(pgconn)) is not None:
            pass
    except psycopg.Error:
        pass


async def _stream_results(s, sql: str, pgconn, faults: Faults, token: int, bounds: list):
    """Sends each result as it comes; returns (status, count, command) of the last DONE, which
    the caller sends, since only it knows what ends the response."""
    out = s.out
    tx = Transformer(s.pg)
    columns = None  # those of the result whose rows are being sent
    pending_done = None  # a statement's DONE waits until we know whether another follows
    sent_rows = 0
    result_rows = 0
    statement = 0  # the index of the statement whose result comes

    def finish_previous():
        nonlocal pending_done
        if pending_done is not None:
            out.write(tokens.done(pending_done[0] | tokens.DONE_MORE, *pending_done[1:],
                                  token=token))
            pending_done = None

    def start_result(res):
        nonlocal columns, result_rows
        finish_previous()
        columns = _columns(s, res, sql, bounds[statement] if statement < len(bounds) else {})
        result_rows = 0
        out.write(tokens.col_metadata(columns))

    while True:
        s.check_interrupt()
        res = await s.pg.wait(generators.fetch(pgconn))
        if res is None:
            break
        s.check_interrupt()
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
                await _stall(s, faults.stall_seconds)
            try:
                write_row(s, columns, tx.load_row(0, tuple))
            except (w.WireValueError, psycopg.Error) as e:
                number = getattr(e, "number", errors.DEFAULT_NUMBER)
                s.error(errors.ServerError(number, 16, getattr(e, "text", str(e))))
                pending_done = (tokens.DONE_ERROR, 0, tokens.CMD_SELECT)
                await _abandon_pg(s, pgconn)
                break
            sent_rows += 1
            result_rows += 1
            if faults.close_after_rows == sent_rows:
                await out.flush_partial()
                s.writer.close()
                raise ConnectionClosed(f"closed after {sent_rows} rows, as the batch asked")
            await out.drain()
        elif status == pq.ExecStatus.TUPLES_OK:
            if columns is None:  # a result without rows still announces its columns
                start_result(res)
            s.last_row_count = result_rows
            pending_done = (s.count_bit(), result_rows, tokens.CMD_SELECT)
            columns = None
            statement += 1
        elif status == pq.ExecStatus.COMMAND_OK:
            finish_previous()
            count = res.command_tuples
            s.last_row_count = count or 0
            pending_done = (s.count_bit() if count is not None else 0, count or 0, 0)
            statement += 1
        elif status == pq.ExecStatus.FATAL_ERROR:
            sqlstate = (res.error_field(pq.DiagnosticField.SQLSTATE) or b"").decode()
            if sqlstate == "57014" and s.attention.is_set():
                raise Aborted()
            primary = (res.error_field(pq.DiagnosticField.MESSAGE_PRIMARY) or b"").decode(
                "utf-8", errors="replace")
            position = res.error_field(pq.DiagnosticField.STATEMENT_POSITION)
            e = errors.from_postgres(sqlstate, primary, position and position.decode(), sql)
            log.info("spid %d: error %s (%s) -> %d %s", s.spid, sqlstate, primary, e.number,
                     e.text)
            if columns is None:
                finish_previous()
            s.error(e)
            pending_done = (tokens.DONE_ERROR, 0, 0)
            columns = None
            statement += 1
    s.check_interrupt()
    return pending_done or (0, 0, 0)


async def _stall(s, seconds: float) -> None:
    """Sends what is ready and then nothing, until the time is up, an ATTENTION or a close."""
    log.info("spid %d: stalling %.1f s", s.spid, seconds)
    await s.out.flush_partial()
    waits = [asyncio.create_task(s.attention.wait()), asyncio.create_task(s.closed.wait())]
    try:
        await asyncio.wait(waits, timeout=seconds, return_when=asyncio.FIRST_COMPLETED)
    finally:
        for t in waits:
            t.cancel()
    s.check_interrupt()
