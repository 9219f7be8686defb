"""What the session does with each client request: SQL batches (answered here when they are
session set-up, otherwise run on PostgreSQL), RPC calls, transaction manager requests."""

import logging
import struct

from . import errors, local_batches, results, rpc, tokens
from . import packets as p
from .faults import Faults
from .interrupts import Aborted

log = logging.getLogger("standin")


def _batch_text(payload: bytes) -> str:
    """The SQL of a SQL_BATCH: UCS-2 after the ALL_HEADERS block."""
    if len(payload) >= 4:
        total = struct.unpack_from("<I", payload)[0]
        if 4 <= total <= len(payload):
            payload = payload[total:]
    return payload.decode("utf-16-le", errors="replace")


async def serve(s) -> None:
    """Answers the requests of session `s` one after another until the client leaves."""
    while True:
        msg = await s.queue.get()
        if msg is None:
            return
        ptype, payload = msg
        if ptype == p.ATTENTION:
            if s.acked_ahead:
                s.acked_ahead -= 1
            else:
                s.ack_attention()
                await s.out.end_message()
            continue
        if ptype == p.SQL_BATCH:
            await _batch(s, _batch_text(payload))
        elif ptype == p.RPC:
            await _rpc(s, payload)
        elif ptype == p.TRANSACTION_MANAGER:
            await _transaction_request(s, payload)
        else:
            log.info("spid %d: unsupported request type %#x", s.spid, ptype)
            s.error(errors.ServerError(
                50000, 16, "The stand-in answers SQL batches and RPC only; this request "
                           f"type ({ptype:#x}) is not supported."))
            s.out.write(tokens.done(tokens.DONE_ERROR))
            await s.out.end_message()


async def _transaction_request(s, payload: bytes) -> None:
    """Acknowledges BEGIN, COMMIT and ROLLBACK; PostgreSQL stays in autocommit."""
    total = struct.unpack_from("<I", payload)[0] if len(payload) >= 4 else 0
    kind = struct.unpack_from("<H", payload, total)[0] if len(payload) >= total + 2 else 0
    descriptor = struct.pack("<Q", s.transaction)
    if kind == 5:  # TM_BEGIN_XACT
        s.transaction += 1
        s.out.write(tokens.env_change_bytes(tokens.ENV_BEGIN_TRAN,
                                            struct.pack("<Q", s.transaction)))
    elif kind in (7, 8):  # TM_COMMIT_XACT, TM_ROLLBACK_XACT
        s.out.write(tokens.env_change_bytes(
            tokens.ENV_COMMIT_TRAN if kind == 7 else tokens.ENV_ROLLBACK_TRAN, b"", descriptor))
    log.info("spid %d: transaction manager request %d", s.spid, kind)
    s.out.write(tokens.done())
    await s.out.end_message()


async def _rpc(s, payload: bytes) -> None:
    """sp_executesql, sp_prepare, sp_execute, sp_prepexec and sp_unprepare; the statement
    runs as a batch would, with DONEINPROC after each statement and DONEPROC at the end."""
    s.last_error = 0
    handle_out = None
    try:
        name, params = rpc.parse(payload)
        log.info("spid %d: rpc %s %r", s.spid, name,
                 [(q.name, q.value if not isinstance(q.value, str) or len(q.value) < 200
                   else q.value[:200] + "...") for q in params])
        sql, handle_out = rpc.plan(name, params, s.prepared)
        faults = Faults.parse(sql) if sql else Faults()
    except (rpc.RpcError, ValueError) as e:
        log.info("spid %d: rpc refused: %s", s.spid, e)
        s.error(errors.ServerError(50000, 16, str(e)))
        s.out.write(tokens.done(tokens.DONE_ERROR, token=tokens.DONEPROC))
        await s.out.end_message()
        return
    status = 0
    if sql is not None:
        try:
            last = None if faults else await _local(s, sql, tokens.DONEINPROC)
            if last is None:
                last = await results.run_on_postgres(s, sql, faults, tokens.DONEINPROC)
        except Aborted:
            await _end_interrupted(s, tokens.DONEPROC)
            return
        # More follows inside the call: the return status and DONEPROC.
        s.out.write(tokens.done(last[0] | tokens.DONE_MORE, *last[1:], token=tokens.DONEINPROC))
        status = last[0] & tokens.DONE_ERROR
    s.out.write(tokens.return_status(0))
    if handle_out is not None:
        s.out.write(tokens.return_int(*handle_out))
    s.out.write(tokens.done(status, token=tokens.DONEPROC))
    await s.out.end_message()


async def _batch(s, sql: str) -> None:
    log.info("spid %d: batch %r", s.spid, sql if len(sql) < 400 else sql[:400] + "...")
    s.last_error = 0
    try:
        faults = Faults.parse(sql)
    except ValueError as e:
        s.error(errors.ServerError(50000, 16, str(e)))
        s.out.write(tokens.done(tokens.DONE_ERROR))
        await s.out.end_message()
        return
    if not local_batches.strip_comments(sql).strip():
        s.out.write(tokens.done())
    elif not faults and (last := await _local(s, sql, tokens.DONE)) is not None:
        s.out.write(tokens.done(*last))
    else:
        try:
            s.out.write(tokens.done(*await results.run_on_postgres(s, sql, faults)))
        except Aborted:
            await _end_interrupted(s, tokens.DONE)
            return
    await s.out.end_message()


async def _end_interrupted(s, token: int) -> None:
    """Ends the response that an ATTENTION cut short, as the server does: a DONE (or DONEPROC)
    with the error bit, since its statement did not complete, closes that response, and the
    acknowledgement follows as a message of its own. What is buffered ends with a whole token.
    The ATTENTION itself, still queued, is then passed over."""
    s.out.write(tokens.done(tokens.DONE_ERROR, token=token))
    await s.out.end_message()
    s.ack_attention()
    s.acked_ahead += 1
    await s.out.end_message()


async def _local(s, sql: str, token: int):
    """Answers the batch here when it is session set-up, each statement but the last ending with
    `token`; returns the last one's DONE (status, count, command) for the caller to send, or
    None when PostgreSQL must run the batch."""
    sets = local_batches.parse_sets(sql)
    if sets:
        if sets.textsize is not None:
            s.textsize = sets.textsize
        if sets.nocount is not None:
            s.nocount = sets.nocount
        for _ in range(sets.count - 1):
            s.out.write(tokens.done(tokens.DONE_MORE, token=token))
        return 0, 0, 0
    name = local_batches.parse_use(sql)
    if name is not None:
        if name.lower() not in s.config.databases:
            s.error(errors.ServerError(
                911, 16, f"Database '{name}' does not exist. Make sure that the name is "
                         "entered correctly."))
            return tokens.DONE_ERROR, 0, 0
        old = s.database
        await s.connect_pg(name)
        s.out.write(tokens.env_change_text(tokens.ENV_DATABASE, s.database, old))
        s.out.write(tokens.message(
            5701, 1, 0, f"Changed database context to '{s.database}'.", is_error=False))
        return 0, 0, 0
    try:
        result = local_batches.select_variables(sql, s)
    except KeyError as e:
        s.error(errors.ServerError(137, 15, f'Must declare the scalar variable "{e.args[0]}".',
                                   state=2))
        return tokens.DONE_ERROR, 0, 0
    if result is None:
        return None
    s.out.write(tokens.col_metadata(result.columns))
    for row in result.rows:
        results.write_row(s, result.columns, row)
    return s.count_bit(), len(result.rows), tokens.CMD_SELECT
