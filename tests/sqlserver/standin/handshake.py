"""Pre-login and login: the PRELOGIN answer, LOGIN7 checked against the configured login and
databases, and the login's answer or refusal."""

import hmac
import logging

import psycopg

from . import errors, local_batches, tokens
from . import packets as p
from . import wire_types as w
from .login import parse_login7, prelogin_encryption, prelogin_reply

log = logging.getLogger("standin")


async def login(s) -> bool:
    """Runs pre-login and login on session `s`; False when the connection must end."""
    msg = await p.read_message(s.reader)
    if msg and msg[0] == p.PRELOGIN:
        log.info("spid %d: prelogin, client encryption %s", s.spid, prelogin_encryption(msg[1]))
        s.out.write(prelogin_reply())
        await s.out.end_message()
        msg = await p.read_message(s.reader)
    if msg is None:
        return False
    if msg[0] != p.LOGIN7:
        raise p.ProtocolError(f"expected LOGIN7, got packet type {msg[0]:#x}")
    request = parse_login7(msg[1])
    log.info("spid %d: login user=%r database=%r app=%r tds=%#x packet=%d odbc=%s", s.spid,
             request.user, request.database, request.app, request.tds_version,
             request.packet_size, request.odbc)
    config = s.config
    if not (hmac.compare_digest(request.user.encode(), config.login.encode())
            and hmac.compare_digest(request.password.encode(), config.password.encode())):
        return await _refuse(s, [errors.login_failed(request.user)])
    wanted = request.database or config.default_database
    if wanted.lower() not in config.databases:
        return await _refuse(s, [errors.cannot_open_database(wanted),
                                 errors.login_failed(request.user)])
    try:
        await s.connect_pg(wanted)
    except psycopg.Error as e:
        log.warning("spid %d: PostgreSQL connection failed: %s", s.spid, e)
        return await _refuse(s, [errors.cannot_open_database(wanted),
                                 errors.login_failed(request.user)])
    # An ODBC login gets no limit on long values, as the server sets it for fODBC from TDS 7.3
    # on (2 GB before); any other login gets the server's default.
    if request.odbc:
        s.textsize = local_batches.TEXTSIZE_UNLIMITED if request.tds_version >> 24 >= 0x73 \
            else 2147483647
    else:
        s.textsize = local_batches.TEXTSIZE_DEFAULT
    size = request.packet_size or 4096
    size = max(p.MIN_PACKET_SIZE, min(size, p.MAX_PACKET_SIZE))
    out = s.out
    out.write(tokens.env_change_text(tokens.ENV_DATABASE, s.database, "master"))
    out.write(tokens.message(5701, 2, 0, f"Changed database context to '{s.database}'.",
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


async def _refuse(s, messages) -> bool:
    """Sends the login errors and ends the connection, as the server does."""
    for m in messages:
        log.info("spid %d: login refused: %s", s.spid, m.text)
        s.error(m)
    s.out.write(tokens.done(tokens.DONE_ERROR))
    await s.out.end_message()
    return False
