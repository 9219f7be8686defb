"""Pre-login and login: the PRELOGIN answer, LOGIN7 checked against the configured login and
databases, and the login's answer or refusal."""

import hmac
import logging

import psycopg

from . import errors, local_batches, tls, tokens
from . import packets as p
from . import wire_types as w
from .login import parse_login7, prelogin_encryption, prelogin_reply

log = logging.getLogger("standin")


_ENCRYPTION_NAMES = {tls.ENCRYPT_OFF: "off", tls.ENCRYPT_ON: "on",
                     tls.ENCRYPT_NOT_SUP: "not supported", tls.ENCRYPT_REQ: "required",
                     None: "not said"}


async def _prelogin(s):
    """Answers the client's PRELOGIN and runs TLS as agreed; returns the LOGIN7 message that
    follows, or None when the connection must end."""
    msg = await p.read_message(s.reader)
    if msg is None or msg[0] != p.PRELOGIN:
        if s.require_encryption:
            log.info("spid %d: no PRELOGIN, and this port requires encryption", s.spid)
            return None
        s.encryption = "none"
        return msg
    client = prelogin_encryption(msg[1])
    value, s.encryption = tls.answer(client, s.require_encryption)
    log.info("spid %d: prelogin, client encryption %s, answered %s", s.spid,
             _ENCRYPTION_NAMES.get(client, client), _ENCRYPTION_NAMES[value])
    s.out.write(prelogin_reply(value))
    await s.out.end_message()
    if s.encryption is None:
        log.info("spid %d: the client cannot encrypt, and this port requires it", s.spid)
        return None
    if s.encryption == "none":
        return await p.read_message(s.reader)
    clear_reader, clear_writer = s.reader, s.out.transport
    secure = await tls.handshake(s.config.tls, s.reader, s.out)
    s.reader = s.out.transport = secure
    msg = await p.read_message(s.reader)
    if s.encryption == "login":  # only the login went through TLS; the rest is in clear
        s.reader, s.out.transport = clear_reader, clear_writer
    return msg


async def login(s) -> bool:
    """Runs pre-login and login on session `s`; False when the connection must end."""
    msg = await _prelogin(s)
    if msg is None:
        return False
    # One line per login that says what TLS covered; the tests read it.
    encryption = "login {}, session {}".format(
        "in clear" if s.encryption == "none" else "through TLS",
        "encrypted" if s.encryption == "all" else "not encrypted")
    if msg[0] != p.LOGIN7:
        raise p.ProtocolError(f"expected LOGIN7, got packet type {msg[0]:#x}")
    request = parse_login7(msg[1])
    # The password as received too: this is a throwaway test server, and the tests read what
    # the client's connection string made of it.
    log.info("spid %d: %s: user=%r password=%r database=%r app=%r tds=%#x packet=%d odbc=%s",
             s.spid, encryption, request.user, request.password, request.database, request.app,
             request.tds_version, request.packet_size, request.odbc)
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
