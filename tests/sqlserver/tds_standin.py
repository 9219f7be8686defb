#!/usr/bin/python3
"""A test stand-in for SQL Server: speaks TDS 7.4 over TCP and runs every batch on PostgreSQL.

    tds_standin.py --login USER --database msVelmora=isci_test [--database ...]
                   --pg "host=... port=... user=..." [--port N] [--port-file FILE]
                   [--encrypted-port-file FILE] [--tls-dir DIR] [--plp-chunk BYTES] [--log FILE]

With --port 0 (the default) the system picks a free loopback port, and --port-file receives
its number once the stand-in accepts connections. --encrypted-port-file opens a second port,
picked the same way, whose connections must be encrypted, and receives its number first.

The login's password comes from the environment variable ISCI_MSSQL_PASSWORD and PostgreSQL's
from PGPASSWORD, so neither shows in the process list. scripts/lib/sqlserver.sh starts it.

Connection
  PRELOGIN is answered as the server answers it, by the client's ENCRYPTION value:
    client off            -> off: the LOGIN7 packet alone goes through TLS, the rest in clear
                             (on the port that requires encryption: required, all encrypted)
    client on (or req)    -> on: everything after the TLS handshake is encrypted
    client not supported  -> not supported: nothing is encrypted (on the port that requires
                             encryption: required, and the connection ends)
  The TLS handshake (TLS 1.2, as inside TDS 7.x; 1.3 belongs to TDS 8) travels in PRELOGIN
  packets, then TLS records go straight on the connection. The certificate, for CN localhost
  with the names localhost and 127.0.0.1, is made with openssl when the stand-in starts, as
  cert.pem and key.pem in --tls-dir (a folder of its own, removed at the end, when left out).
  Each login is logged with what TLS covered, which the client tests read, and with the user,
  the password and the database as received, which the tool's tests read:
    spid 52: login through TLS, session not encrypted: user='isci_sa' password='...' database='StandIn' ...
  ("login in clear" / "through TLS", "session encrypted" / "not encrypted"). A client that
  leaves after the certificate, as one that does not trust it does, is logged as
  "client left during the TLS handshake, after the server's certificate ...".
  LOGIN7's user and password must match the configured login, otherwise error 18456 (class 14)
  "Login failed for user 'X'." ends the connection. The database named at login (the first
  --database when none is) must be one of the --database names, compared without regard to
  case, otherwise error 4060 "Cannot open database "X" requested by the login. The login
  failed." and 18456 end it. Each TDS connection gets its own PostgreSQL connection, in
  autocommit, to the mapped database. The login answer carries ENVCHANGEs for the database, the
  collation SQL_Slovenian_CP1250_CI_AS (LCID 0x0424, sort id 96: clients read varchar bytes as
  code page 1250), the language and the packet size the client asked for (512 to 32767), and
  the LOGINACK for TDS 7.4.

TEXTSIZE, the most bytes of a varchar(max), nvarchar(max), varbinary(max), text or ntext value
  sent, is as the server keeps it: no limit for a login with LOGIN7's fODBC flag (FreeTDS, its
  ODBC driver and python3-tds set it; 2147483647 before TDS 7.3), 4096 for any other login
  (tedious), n after SET TEXTSIZE n, 4096 again after SET TEXTSIZE 0, no limit after a negative
  size. @@TEXTSIZE says -1 for no limit.

Batches answered here, not by PostgreSQL (clients send them on their own)
  - T-SQL SET statements, alone or several in a batch (SET TEXTSIZE n, SET NOCOUNT ON, SET
    ANSI_NULLS ON and the other ON/OFF options, SET TRANSACTION ISOLATION LEVEL ..., SET
    LOCK_TIMEOUT/ROWCOUNT/DATEFIRST n, SET DATEFORMAT/LANGUAGE/DEADLOCK_PRIORITY x): a DONE each.
    NOCOUNT ON drops DONE's row-count bit; the options other than it and TEXTSIZE have no
    effect. A SET that PostgreSQL knows and T-SQL does not (SET search_path TO ...) goes to
    PostgreSQL.
  - SELECT of @@ variables and db_name() alone (@@VERSION, @@SPID, @@SERVERNAME, @@TRANCOUNT,
    @@LANGUAGE, @@TEXTSIZE, @@ROWCOUNT, @@ERROR, @@OPTIONS, ...); an unknown one gets error 137.
  - USE db: switches to the mapped PostgreSQL database (ENVCHANGE and message 5701), or error 911.
  - Transaction manager requests (BEGIN, COMMIT, ROLLBACK) are acknowledged with their
    ENVCHANGE; no PostgreSQL transaction is opened, so every statement commits on its own.
  - RPC requests for sp_executesql, sp_prepare, sp_execute, sp_prepexec and sp_unprepare
    (what the drivers send for parameters and for SQLPrepare, as unixODBC's isql uses) run the
    statement as a batch, each parameter written into it as a literal; the response ends with
    RETURNSTATUS, the prepared handle as RETURNVALUE and DONEPROC. Other procedures, and
    parameter types no wire type reads, get error 50000.
Everything else goes to PostgreSQL, with the simple query protocol in single-row mode: each row
is sent as PostgreSQL yields it, in packets of the negotiated size, so neither a long value nor
a long table is held whole. On the way, outside strings, quoted names and comments:
  - the batch is cut into statements as the server reads it, semicolons or not: a top-level
    SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, ALTER or TRUNCATE begins a new statement
    unless the statement under way takes it (UNION SELECT, INSERT ... SELECT, CREATE VIEW ... AS
    SELECT, ON DELETE CASCADE, ALTER TABLE ... DROP COLUMN, ...), and semicolons go between;
  - varchar(max) and nvarchar(max) become text, varbinary(max) bytea, uniqueidentifier uuid,
    so DDL may use them. PostgreSQL keeps no difference between the first two: a column made
    nvarchar(max) comes back as varchar(max) unless the select names it x__nvarchar_max.

Wire types: the PostgreSQL type picks the default
  text -> varchar(max)            varchar(n) -> varchar(n) (varchar(max) above 8000 or unsized)
  bpchar(n) -> char(n)            int2/int4/int8 -> smallint/int/bigint (INTN)
  bool -> bit (BITN)              float4/float8 -> real/float (FLTN)
  numeric(p,s) -> decimal(p,s) (DECIMALN; unconstrained numeric -> decimal(38,10))
  date -> date                    time(p) -> time(p), plain time -> time(7)
  timestamp(p) -> datetime2(p), plain timestamp -> datetime2(7); timestamptz likewise, in UTC
  bytea -> varbinary(max)         name -> nvarchar(128)
  uuid -> uniqueidentifier
  anything else -> nvarchar(max) holding PostgreSQL's text form
except that a column joining texts with + (or ||) whose parts all have a bounded length is
varchar(n), n the parts' lengths added up and at most 8000, as the server types such a join
(and a string literal alone, 'abc' being varchar(3)):
PostgreSQL reports every join as unbounded text, so the stand-in reads the column list and asks
PostgreSQL (prepare and describe, nothing run) for each part's type; a part counts as bounded
when it is a string literal or of type varchar(n) or char(n), and one unbounded part makes the
whole varchar(max). So the start-up key `Kljuc + '-' + Cast(Poz as VarChar(4)) as Polje` over
Kljuc varchar(20) is varchar(25), and the trailing blanks of `Kljuc + ' '` are those of a
varchar, which the tool trims. Other expressions (upper(Kljuc), coalesce(...)) stay unbounded.
A suffix on the result column's name picks another type, and is removed from the name sent:
  NAME__TYPE, NAME__TYPE_N, NAME__TYPE_max or NAME__decimal_P_S, TYPE one of nvarchar, nchar,
  ntext, varchar, char, text, tinyint, smallint, int, bigint, bit, real, float, decimal, date,
  time, datetime, datetime2, datetimeoffset, uniqueidentifier, varbinary. A size left out comes
  from the PostgreSQL type when it has one (varchar(10) as x__nvarchar -> nvarchar(10)),
  otherwise varchar/varbinary 8000, nvarchar 4000, char/nchar 1, time/datetime2/datetimeoffset
  7. nvarchar above 4000 and varchar above 8000 become (max). So `select SQLExp as
  SQLExp__nvarchar_max` sends nvarchar(max), and a fixture column named `v__ntext` is ntext
  under `select *`. datetimeoffset keeps the value's own offset (a text such as
  '2024-03-07 09:05:00+01:00' keeps +01:00; a timestamptz comes in the session's time zone).
Each wire type is one class in standin/wire_types/ that names its SQL types, its PostgreSQL
types, its RPC parameter types and its DDL spellings.
What FreeTDS 1.3.17's ODBC driver reports for each wire type (SQLDescribeCol: SQL type, column
size, decimal digits; clients/odbc_test.py checks them):
  varchar(12)   SQL_VARCHAR 12            nvarchar(12)   SQL_WVARCHAR 12
  char(6)       SQL_CHAR 6                nchar(6)       SQL_WCHAR 6
  varchar(max)  SQL_VARCHAR 0             nvarchar(max)  SQL_WVARCHAR 0 (not SQL_WLONGVARCHAR)
  text          SQL_LONGVARCHAR 2147483647  ntext        SQL_WLONGVARCHAR 1073741823
  tinyint       SQL_TINYINT 3             smallint       SQL_SMALLINT 5
  int           SQL_INTEGER 10            bigint         SQL_BIGINT 19
  bit           SQL_BIT 1                 real           SQL_REAL 24
  float         SQL_DOUBLE 53             decimal(12,4)  SQL_NUMERIC 12, 4
  date          SQL_TYPE_DATE 10          time(7)        SQL_SS_TIME2 (-154) 16, 7
  datetime      SQL_TYPE_TIMESTAMP 23, 3  datetime2(7)   SQL_TYPE_TIMESTAMP 27, 7
  datetimeoffset(7)  SQL_SS_TIMESTAMPOFFSET (-155) 34, 7
                     (read as text: '2024-03-07 09:05:00.1234560 +01:00')
  uniqueidentifier   SQL_GUID (-11) 36    (read as text: 'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11')
  varbinary(max)     SQL_VARBINARY 0      varbinary(10)  SQL_VARBINARY 10 (read as hex digits)
A (max) type is known by its size 0 (SQL_SS_LENGTH_UNLIMITED), not by a long type.

Values longer than a sized type are cut, char and nchar are padded with spaces; varchar, char
and text are encoded in code page 1250, a character it lacks becoming '?'; nvarchar, nchar and
ntext in UCS-2 (UTF-16LE). (max) types go as PLP in chunks of --plp-chunk bytes (4000 by
default, so a 12 KB value takes at least three), text and ntext with a text pointer and
timestamp. A decimal carries all its digits, up to 38, rounded half away from zero to its
scale. A tinyint outside 0..255 gets error 220, a decimal too wide error 8115, PostgreSQL's
numeric NaN and infinities, which the server lacks, error 8114, a text that is no
uniqueidentifier error 8169.
PostgreSQL folds unquoted names to lower case: a lower-case result column name takes the
spelling of its first whole-word occurrence in the batch (`as Polje` -> "Polje"), and an
unnamed expression ("?column?") is sent without a name, as the server does.

Errors
  PostgreSQL errors come back as ERROR tokens with the server's number, class and state, then
  a DONE with the error bit: 42P01 -> 208 "Invalid object name 'X'.", 42703 -> 207 "Invalid
  column name 'X'.", 42601 -> 102 "Incorrect syntax near 'X'." (class 15), 42883 -> 195,
  42P07 -> 2714, 22012 -> 8134, anything else 50000 class 16 with PostgreSQL's message. X is
  the name as written in the batch, found at the position PostgreSQL reports. Line numbers are
  the batch's. PostgreSQL runs in autocommit, so the connection is usable afterwards.

ATTENTION
  Answered at any time, as the server answers it: a running PostgreSQL query is cancelled, what
  was not sent yet is dropped, the interrupted response ends with a DONE (DONEPROC in an RPC)
  carrying the error bit, and the acknowledgement, a DONE with the attention bit, follows as a
  message of its own; an ATTENTION that comes after the response has ended gets the
  acknowledgement alone. The connection stays usable.

Fault switches, per batch, in an SQL comment anywhere in it (PostgreSQL ignores comments):
  /* standin: close-after-rows=N */          send N rows, then close the TCP connection.
  /* standin: stall-before-row=N seconds=S */ send the rows before row N, then nothing for S
                                              seconds (30 by default) unless an ATTENTION or
                                              the client's close comes first; then go on.
Rows are counted across all the batch's results, from 1. An unknown switch is error 50000.
The colon may be left out (/* standin close-after-rows=N */), as it must be in what the tool
sends: its parameter scan takes ":name" for a named parameter, even in a comment.

SIGUSR1 writes where each connection's task waits to the log.
"""

import argparse
import asyncio
import itertools
import logging
import os
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from standin.session import Config, Session  # noqa: E402
from standin.tls import make_certificate  # noqa: E402

log = logging.getLogger("standin")


def parse_args(argv):
    parser = argparse.ArgumentParser(description="TDS 7.4 stand-in for SQL Server on PostgreSQL")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file", help="where to write the port once listening")
    parser.add_argument("--encrypted-port-file",
                        help="listen on a second port, which requires encryption, and write it "
                             "here")
    parser.add_argument("--tls-dir", help="where to make the certificate (a folder of its own "
                                          "when left out, removed at the end)")
    parser.add_argument("--login", required=True)
    parser.add_argument("--database", action="append", required=True, metavar="TDS=PG",
                        help="a database name clients use and the PostgreSQL database behind it")
    parser.add_argument("--pg", default="", help="libpq connection string, without dbname")
    parser.add_argument("--plp-chunk", type=int, default=4000)
    parser.add_argument("--log", help="log file (standard error when left out)")
    args = parser.parse_args(argv)
    if args.plp_chunk < 1:
        parser.error("--plp-chunk must be at least 1")
    databases, names = {}, {}
    for item in args.database:
        tds, sep, pg = item.partition("=")
        if not sep or not tds or not pg:
            parser.error(f"--database wants TDS_NAME=PG_DATABASE, not '{item}'")
        databases[tds.lower()] = pg
        names[tds.lower()] = tds
    password = os.environ.get("ISCI_MSSQL_PASSWORD")
    if not password:
        parser.error("ISCI_MSSQL_PASSWORD is not set")
    first = args.database[0].partition("=")[0]
    return args, Config(login=args.login, password=password, databases=databases, names=names,
                        default_database=first, pg_conninfo=args.pg, plp_chunk=args.plp_chunk)


def _log_tasks() -> None:
    """On SIGUSR1: where every task waits, for finding out why a client hangs."""
    for task in asyncio.all_tasks():
        frames, coro = [], task.get_coro()
        while coro is not None:  # follow the awaits, which print_stack does not
            frame = getattr(coro, "cr_frame", None) or getattr(coro, "ag_frame", None)
            if frame is not None:
                code = frame.f_code
                frames.append(f"  {code.co_filename}:{frame.f_lineno} {code.co_name}")
            coro = getattr(coro, "cr_await", None) or getattr(coro, "ag_await", None)
        log.info("task %s waits in\n%s", task.get_name(), "\n".join(frames))


def _write_port(path: str, port: int) -> None:
    with open(path + ".tmp", "w") as f:
        f.write(f"{port}\n")
    os.replace(path + ".tmp", path)


async def serve(args, config) -> None:
    spids = itertools.count(51)

    def listener(require_encryption):
        async def client(reader, writer):
            await Session(config, reader, writer, next(spids) % 32768, require_encryption).run()
        return client

    asyncio.get_running_loop().add_signal_handler(signal.SIGUSR1, _log_tasks)
    servers = [await asyncio.start_server(listener(False), args.host, args.port)]
    if args.encrypted_port_file:
        servers.append(await asyncio.start_server(listener(True), args.host, 0))
    ports = [s.sockets[0].getsockname()[1] for s in servers]
    log.info("listening on %s:%d", args.host, ports[0])
    if args.encrypted_port_file:
        log.info("listening on %s:%d, encryption required", args.host, ports[1])
        _write_port(args.encrypted_port_file, ports[1])
    if args.port_file:
        _write_port(args.port_file, ports[0])
    await asyncio.gather(*(s.serve_forever() for s in servers))


def main(argv=None) -> int:
    args, config = parse_args(argv)
    handler = logging.FileHandler(args.log) if args.log else logging.StreamHandler()
    handler.setFormatter(logging.Formatter("%(asctime)s %(levelname)s %(message)s"))
    log.addHandler(handler)
    log.setLevel(logging.INFO)
    folder = args.tls_dir or tempfile.mkdtemp(prefix="tds-standin-tls.")
    try:
        os.makedirs(folder, exist_ok=True)
        config.tls = make_certificate(folder)
        asyncio.run(serve(args, config))
    except KeyboardInterrupt:
        pass
    finally:
        if not args.tls_dir:
            shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
