#!/usr/bin/python3
"""FreeTDS's tsql (freetds-bin) against the stand-in, with the test-local freetds.conf: every
wire type as tsql prints it, long values, errors, a refused login and the fault switches.

tsql prints dates and times in its own fixed format, to the minute, and cannot send
ATTENTION; the ODBC test reads fractions and cancels through the same FreeTDS library."""

import os
import pty
import select
import signal
import subprocess
import time
import unittest

import common
import fixture

# What tsql prints for `select * from tds_types order by id`, '|' between columns.
TYPES_OUTPUT = [
    "id|v_varchar|v_char|v_nvarchar|v_nchar|v_text|v_ntext|v_vmax|v_nvmax|v_tinyint|v_smallint|"
    "v_int|v_bigint|v_bit|v_real|v_float|v_decimal|v_dec9|v_dec18|v_dec28|v_dec38|v_date|v_time|"
    "v_datetime|v_datetime2|v_dto|v_guid|v_vbmax",
    "1|šola|Čas   |šola|Čas   |šola je tu|Čas teče|Žabe v mlaki|Življenje ½|255|-32768|"
    "2147483647|-9223372036854775808|1|1.5|3.1415926535897931|12345678.1234|9999999.99|"
    "100000000000000001|999999999999999999999999.9999|1234567890123456789012345678.1234567890|"
    "Feb 29 2024 12:00AM|Jan  1 1900 01:45PM|Feb 29 2024 11:59PM|Feb 29 2024 12:00PM|"
    "Mar  7 2024 09:05AM|A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11|0001feff",
    "2|a?b €|ž     |a½b €|ž     |Čas ?|šola ½|||0|32767|-2147483648|9223372036854775807|0|"
    "-0.25|"
    "-1e-300|-0.0001|-0.01|-999999999999999999|-123456789012345678901234.5678|-0.0000000001|"
    "Jan  1 1 12:00AM|Jan  1 1900 12:00AM|Jan  1 1900 12:00AM|Dec 31 9999 11:59PM|"
    "Jan  1 2000 12:00AM|01234567-89AB-CDEF-0123-456789ABCDEF|",
    "3" + "|NULL" * 27,
]


def tsql_command(password=None, database=None):
    return ["tsql", "-H", common.env("ISCI_MSSQL_HOST"), "-p", common.env("ISCI_MSSQL_PORT"),
            "-U", common.env("ISCI_MSSQL_USER"),
            "-P", password or common.env("ISCI_MSSQL_PASSWORD"),
            "-D", database or common.env("ISCI_MSSQL_DATABASE"), "-o", "q", "-t", "|"]


def tsql(*batches, **login):
    """Runs the batches through tsql; returns (standard output, standard error)."""
    script = "".join(f"{b}\ngo\n" for b in batches)
    done = subprocess.run(tsql_command(**login), input=script.encode(), capture_output=True,
                          timeout=120)
    return done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def message(number, severity, text):
    return f'Msg {number} (severity {severity}, state 1) from ISCI-STANDIN Line 1:\n\t"{text}"\n'


class TsqlTest(unittest.TestCase):
    def test_every_wire_type_and_null(self):
        out, err = tsql("select * from tds_types order by id")
        self.assertEqual(out.splitlines(), TYPES_OUTPUT, err)

    def test_long_values_come_whole(self):
        out, err = tsql("select v_vmax, v_nvmax__nvarchar_max from tds_long")
        self.assertEqual(out, "v_vmax|v_nvmax\n" + fixture.VARCHAR_MAX_TEXT + "|"
                         + fixture.NVARCHAR_MAX_TEXT + "\n", err)

    def test_startup_statement_runs_unchanged(self):
        out, err = tsql(fixture.STARTUP_STATEMENT)
        expected = "Polje|SQLExp\n" + "".join(f"{k}|{t}\n" for k, t in fixture.STARTUP_RESULT)
        self.assertEqual(out, expected, err)

    def test_errors_and_refused_logins(self):
        user = common.env("ISCI_MSSQL_USER")
        cases = [
            (("select * from NiTabele",), {}, message(208, 16, "Invalid object name 'NiTabele'.")),
            (("select NiStolpca from RunSQLPost",), {},
             message(207, 16, "Invalid column name 'NiStolpca'.")),
            (("select Kljuc from RunSQLPost where",), {},
             message(102, 15, "Incorrect syntax near 'where'.")),
            ((), dict(password="wrong"), message(18456, 14, f"Login failed for user '{user}'.")),
            ((), dict(database="NiBaze"),
             message(4060, 11, 'Cannot open database "NiBaze" requested by the login. The login '
                               "failed.") + message(18456, 14, f"Login failed for user '{user}'.")),
        ]
        for batches, login, expected in cases:
            with self.subTest(batches=batches, **login):
                _, err = tsql(*batches, **login)
                self.assertIn(expected, err)

    def test_encryption_and_certificates(self):
        # Each case's freetds.conf [global] lines, then the log line of the login or, when the
        # login fails, what tsql says.
        untrusted = "/etc/ssl/certs/ca-certificates.crt"
        cases = [
            ((), "login through TLS, session not encrypted", None),
            (("encryption = require",), "login through TLS, session encrypted", None),
            (("encryption = require", f"ca file = {common.env('ISCI_MSSQL_CERT')}"),
             "login through TLS, session encrypted", None),
            (("encryption = require", f"ca file = {untrusted}"),
             "client left during the TLS handshake, after the server's certificate",
             "Error 20002 (severity 9):\n\tAdaptive Server connection failed\n"),
        ]
        for lines, logged, refused in cases:
            with self.subTest(conf=lines), common.freetds_conf("[global]", *lines):
                mark = len(common.standin_log())
                out, err = tsql("select 1 as ok")
                if refused:
                    self.assertIn(refused, err)
                else:
                    self.assertEqual(out, "ok\n1\n", err)
                self.assertIn(logged, common.log_after(mark, logged))

    def test_fault_switches(self):
        eof = "Error 20017 (severity 9):\n\tUnexpected EOF from the server\n"
        cases = [
            ("close-after-rows=3", "n\n1\n2\n3\n", eof),
            ("stall-before-row=4 seconds=1", "n\n" + "".join(f"{n}\n" for n in range(1, 11)), ""),
        ]
        for switch, expected_out, expected_err in cases:
            with self.subTest(switch=switch):
                out, err = tsql(f"/* standin: {switch} */ {fixture.ROWS_QUERY}")
                self.assertEqual(out, expected_out, err)
                self.assertIn(expected_err, err)

    def test_client_that_leaves_during_a_stall_frees_the_stand_in(self):
        # A terminal for tsql's output, which it would otherwise hold back in its buffer.
        master, slave = pty.openpty()
        stalled = subprocess.Popen(tsql_command(), stdin=subprocess.PIPE, stdout=slave,
                                   stderr=subprocess.DEVNULL)
        os.close(slave)
        try:
            stalled.stdin.write(f"/* standin: stall-before-row=2 seconds=60 */ "
                                f"{fixture.ROWS_QUERY}\ngo\n".encode())
            stalled.stdin.flush()
            seen = b""
            deadline = time.monotonic() + 20
            while b"1\r\n" not in seen and time.monotonic() < deadline:
                if select.select([master], [], [], 1)[0]:
                    seen += os.read(master, 4096)
        finally:
            os.kill(stalled.pid, signal.SIGKILL)
            stalled.wait()
            stalled.stdin.close()
            os.close(master)
        self.assertIn(b"n\r\n1\r\n", seen)
        self.assertNotIn(b"2\r\n", seen)
        started = time.monotonic()
        out, err = tsql("select 1 as ok")
        self.assertEqual(out, "ok\n1\n", err)
        self.assertLess(time.monotonic() - started, 20)


if __name__ == "__main__":
    common.run_tests()
