#!/usr/bin/python3
"""FreeTDS's ODBC driver, registered as "SQL Server" in the test-local odbcinst.ini, against the
stand-in: the ODBC SQL types it reports for each wire type, every value read as SQL_C_CHAR in
32 KB pieces as the tool reads it, errors, SQLCancel, a query timeout and the fault switches."""

import re
import subprocess
import threading
import time
import unittest

import common
import fixture
import odbc

# Column, SQL type SQLDescribeCol reports, column size, decimal digits, then the text of rows
# 1 and 2 (row 3 is NULL throughout but for id). These ODBC types are what the tool relies on.
TYPES = [
    ("id", "SQL_INTEGER", 10, 0, "1", "2"),
    ("v_varchar", "SQL_VARCHAR", 12, 0, "šola", "a?b €"),
    ("v_char", "SQL_CHAR", 6, 0, "Čas   ", "ž     "),
    ("v_nvarchar", "SQL_WVARCHAR", 12, 0, "šola", "a½b €"),
    ("v_nchar", "SQL_WCHAR", 6, 0, "Čas   ", "ž     "),
    ("v_text", "SQL_LONGVARCHAR", 2147483647, 0, "šola je tu", "Čas ?"),
    ("v_ntext", "SQL_WLONGVARCHAR", 1073741823, 0, "Čas teče", "šola ½"),
    ("v_vmax", "SQL_VARCHAR", 0, 0, "Žabe v mlaki", ""),
    ("v_nvmax", "SQL_WVARCHAR", 0, 0, "Življenje ½", ""),
    ("v_tinyint", "SQL_TINYINT", 3, 0, "255", "0"),
    ("v_smallint", "SQL_SMALLINT", 5, 0, "-32768", "32767"),
    ("v_int", "SQL_INTEGER", 10, 0, "2147483647", "-2147483648"),
    ("v_bigint", "SQL_BIGINT", 19, 0, "-9223372036854775808", "9223372036854775807"),
    ("v_bit", "SQL_BIT", 1, 0, "1", "0"),
    ("v_real", "SQL_REAL", 24, 0, "1.5", "-0.25"),
    ("v_float", "SQL_DOUBLE", 53, 0, "3.1415926535897931", "-1e-300"),
    ("v_decimal", "SQL_NUMERIC", 12, 4, "12345678.1234", "-0.0001"),
    ("v_dec9", "SQL_NUMERIC", 9, 2, "9999999.99", "-0.01"),
    ("v_dec18", "SQL_NUMERIC", 18, 0, "100000000000000001", "-999999999999999999"),
    ("v_dec28", "SQL_NUMERIC", 28, 4, "999999999999999999999999.9999",
     "-123456789012345678901234.5678"),
    ("v_dec38", "SQL_NUMERIC", 38, 10, "1234567890123456789012345678.1234567890",
     "-0.0000000001"),
    ("v_date", "SQL_TYPE_DATE", 10, 0, "2024-02-29", "1-01-01"),
    ("v_time", "SQL_SS_TIME2", 16, 7, "13:45:30.1234560", "00:00:00.0000000"),
    ("v_datetime", "SQL_TYPE_TIMESTAMP", 23, 3, "2024-02-29 23:59:59.997",
     "1900-01-01 00:00:00.000"),
    ("v_datetime2", "SQL_TYPE_TIMESTAMP", 27, 7, "2024-02-29 12:00:00.1234560",
     "9999-12-31 23:59:59.9999990"),
    ("v_dto", "SQL_SS_TIMESTAMPOFFSET", 34, 7, "2024-03-07 09:05:00.1234560 +01:00",
     "2000-01-01 00:00:00.0000000 -08:00"),
    ("v_guid", "SQL_GUID", 36, 0, "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11",
     "01234567-89AB-CDEF-0123-456789ABCDEF"),
    ("v_vbmax", "SQL_VARBINARY", 0, 0, "0001feff", ""),
]


def connection_string(server=None, **overrides) -> str:
    """As the tool builds it: the Server box's text after SERVER=, then the database and login."""
    parts = {"DATABASE": common.env("ISCI_MSSQL_DATABASE"), "UID": common.env("ISCI_MSSQL_USER"),
             "PWD": common.env("ISCI_MSSQL_PASSWORD")}
    parts.update(overrides)
    server = server or f"{common.env('ISCI_MSSQL_HOST')};Port={common.env('ISCI_MSSQL_PORT')}"
    return (f"DRIVER=SQL Server;SERVER={server};"
            + "".join(f"{k}={v};" for k, v in parts.items()))


class FreeTdsOdbcTest(unittest.TestCase):
    def setUp(self):
        self.conn = odbc.Connection(connection_string())
        self.st = self.conn.statement()

    def tearDown(self):
        self.conn.close()

    def rows(self, sql):
        self.st.execute(sql)
        rows = self.st.rows()
        self.st.close_cursor()
        return rows

    def test_odbc_types_and_text_of_every_wire_type(self):
        self.st.execute("select * from tds_types order by id")
        described = self.st.describe()
        rows = self.st.rows()
        self.assertEqual([c[0] for c in described], [t[0] for t in TYPES])
        for i, (name, sql_type, size, digits, first, second) in enumerate(TYPES):
            with self.subTest(column=name):
                got_name, got_type, got_size, got_digits = described[i]
                self.assertEqual((got_name, odbc.SQL_TYPE_NAMES.get(got_type, got_type),
                                  got_size, got_digits), (name, sql_type, size, digits))
                expected_null = "3" if name == "id" else None
                self.assertEqual([r[i] for r in rows], [first, second, expected_null])

    def test_long_values_come_whole_in_32k_pieces(self):
        (row,) = self.rows("select v_vmax, v_nvmax__nvarchar_max from tds_long")
        self.assertEqual(row[0], fixture.VARCHAR_MAX_TEXT)
        self.assertEqual(row[1], fixture.NVARCHAR_MAX_TEXT)
        self.assertEqual(row[1].split("\r\n")[-1], fixture.LAST_LINE)

    def test_startup_statement_runs_unchanged_with_either_server_form(self):
        host, port = common.env("ISCI_MSSQL_HOST"), common.env("ISCI_MSSQL_PORT")
        for server in (f"{host};Port={port}", f"{host},{port}"):
            with self.subTest(server=server), odbc.Connection(connection_string(server)) as conn:
                st = conn.statement()
                st.execute(fixture.STARTUP_STATEMENT)
                self.assertEqual([c[0] for c in st.describe()], ["Polje", "SQLExp"])
                self.assertEqual([tuple(r) for r in st.rows()], fixture.STARTUP_RESULT)

    def test_errors_carry_the_servers_numbers(self):
        cases = [
            ("select * from NiTabele", "42S02", 208, "Invalid object name 'NiTabele'."),
            ("select NiStolpca from RunSQLPost", "42S22", 207, "Invalid column name 'NiStolpca'."),
            ("select Kljuc from RunSQLPost where", "42000", 102, "Incorrect syntax near 'where'."),
        ]
        for sql, state, native, text in cases:
            with self.subTest(sql=sql):
                with self.assertRaises(odbc.OdbcError) as caught:
                    self.st.execute(sql)
                e = caught.exception
                self.assertEqual((e.state, e.native, e.message),
                                 (state, native, "[FreeTDS][SQL Server]" + text))
                self.st.close_cursor()
                self.assertEqual(self.rows("select 1 as ok"), [["1"]])

    def test_isql_prepares_and_executes_through_rpc(self):
        script = ("select id, v_nvarchar__nvarchar, v_datetime2 from tds_types order by id\n"
                  "select @@SERVERNAME as s\n"
                  "select * from NiTabele\n")
        done = subprocess.run(["isql", "-v", "-b", "-d|", "-k", connection_string()],
                              input=script.encode(), stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=60)
        self.assertEqual(done.stdout.decode().splitlines(),
                         ["1|šola|2024-02-29 12:00:00.1234560",
                          "2|a½b €|9999-12-31 23:59:59.9999990", "3||", "ISCI-STANDIN",
                          "[S0002][FreeTDS][SQL Server]Invalid object name 'NiTabele'.",
                          "[ISQL]ERROR: Could not SQLExecute"])

    def test_refused_logins(self):
        user = common.env("ISCI_MSSQL_USER")
        refused = ("42000", 18456, f"[FreeTDS][SQL Server]Login failed for user '{user}'.")
        unknown = ("42000", 4060, '[FreeTDS][SQL Server]Cannot open database "NiBaze" requested '
                                  "by the login. The login failed.")
        unable = ("08001", 0, "[FreeTDS][SQL Server]Unable to connect to data source")
        # The driver puts the more severe message first.
        cases = [(dict(PWD="wrong"), [refused, unable]),
                 (dict(DATABASE="NiBaze"), [refused, unknown, unable])]
        for overrides, records in cases:
            with self.subTest(**overrides):
                with self.assertRaises(odbc.OdbcError) as caught:
                    odbc.Connection(connection_string(**overrides))
                self.assertEqual(caught.exception.records, records)

    def test_encryption_as_freetds_asks_for_it(self):
        host, port = common.env("ISCI_MSSQL_HOST"), common.env("ISCI_MSSQL_ENCRYPTED_PORT")
        cases = [
            ("defaults", connection_string(APP="tls-defaults"),
             "login through TLS, session not encrypted"),
            ("Encryption=require", connection_string(APP="tls-require", Encryption="require"),
             "login through TLS, session encrypted"),
            ("a port that requires encryption",
             connection_string(f"{host},{port}", APP="tls-port"),
             "login through TLS, session encrypted"),
            ("Encryption=off", connection_string(APP="tls-off", Encryption="off"),
             "login in clear, session not encrypted"),
        ]
        for how, string, line in cases:
            with self.subTest(how=how), odbc.Connection(string) as conn:
                st = conn.statement()
                st.execute(fixture.STARTUP_STATEMENT)
                self.assertEqual([tuple(r) for r in st.rows()], fixture.STARTUP_RESULT)
                app = re.search(r"APP=([\w-]+)", string).group(1)
                self.assertRegex(common.standin_log(), f"{line}: .* app='{app}'")

    def test_a_certificate_freetds_must_verify(self):
        # FreeTDS verifies the certificate only with a CA file, which its ODBC driver takes from
        # a freetds.conf section named by SERVERNAME, not from a SERVER connection string.
        cases = [("/etc/ssl/certs/ca-certificates.crt",
                  [("08001", 0, "[FreeTDS][SQL Server]Unable to connect to data source"),
                   ("01000", 20002, "[FreeTDS][SQL Server]Adaptive Server connection failed")]),
                 (common.env("ISCI_MSSQL_CERT"), None)]
        for ca_file, records in cases:
            with self.subTest(ca_file=ca_file), common.freetds_conf(
                    "[standin]", f"host = {common.env('ISCI_MSSQL_HOST')}",
                    f"port = {common.env('ISCI_MSSQL_PORT')}", "tds version = 7.4",
                    "encryption = require", f"ca file = {ca_file}"):
                string = connection_string(server="x").replace("SERVER=x", "SERVERNAME=standin")
                if records is None:
                    odbc.Connection(string).close()
                    continue
                mark = len(common.standin_log())
                with self.assertRaises(odbc.OdbcError) as caught:
                    odbc.Connection(string)
                self.assertEqual(caught.exception.records, records)
                left = "client left during the TLS handshake, after the server's certificate"
                self.assertIn(left, common.log_after(mark, left))

    def test_cancel_and_timeout_send_attention_and_the_connection_goes_on(self):
        stalled = "/* standin: stall-before-row=3 seconds=60 */ " + fixture.ROWS_QUERY
        cases = [("SQLCancel", fixture.LONG_QUERY, "HY008"), ("query timeout", stalled, "HYT00")]
        for how, sql, state in cases:
            with self.subTest(how=how):
                timer = threading.Timer(1.0, self.st.cancel) if how == "SQLCancel" else None
                if timer:
                    timer.start()
                else:
                    self.st.set_timeout(1)
                started = time.monotonic()
                with self.assertRaises(odbc.OdbcError) as caught:
                    self.st.execute(sql)
                    self.st.rows()
                self.assertEqual(caught.exception.state, state)
                self.assertLess(time.monotonic() - started, 20)
                self.st.close_cursor()
                self.st.set_timeout(0)
                self.assertEqual(self.rows("select 2 as ok"), [["2"]])

    def test_closing_the_cursor_mid_result_cancels_the_rest(self):
        for _ in range(2):
            self.st.execute(fixture.WIDE_ROWS_QUERY)
            self.st.describe()
            for _ in range(5):
                self.assertTrue(self.st.fetch())
            self.st.close_cursor()  # the driver sends ATTENTION and reads up to its answer
            self.assertEqual(self.rows("select 3 as ok"), [["3"]])

    def test_stall_that_runs_out_delivers_every_row(self):
        rows = self.rows("/* standin: stall-before-row=4 seconds=1 */ " + fixture.ROWS_QUERY)
        self.assertEqual(rows, [[str(n)] for n in range(1, 11)])

    def test_close_after_rows_ends_the_fetch_after_those_rows(self):
        self.st.execute("/* standin: close-after-rows=3 */ " + fixture.ROWS_QUERY)
        self.st.describe()
        got = []
        with self.assertRaises(odbc.OdbcError) as caught:
            while self.st.fetch():
                got.append(self.st.text(1))
        self.assertEqual(got, ["1", "2", "3"])
        # FreeTDS words a server that vanished mid-result as a warning state with its own number.
        self.assertEqual(caught.exception.records,
                         [("01000", 20017, "[FreeTDS][SQL Server]Unexpected EOF from the server")])


if __name__ == "__main__":
    common.run_tests()
