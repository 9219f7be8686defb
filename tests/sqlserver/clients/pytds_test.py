#!/usr/bin/python3
"""Debian's python3-tds (pytds) against the stand-in: every wire type, long values, errors,
ATTENTION and the fault switches, as pytds decodes what SQL Server would send."""

import datetime
import decimal
import time
import unittest

import pytds

import common
import fixture

# Where pytds must see something other than the value PostgreSQL holds: char and nchar padded
# to their length, and '½', which code page 1250 lacks, as '?' in varchar, char and text.
EXPECTED_DIFFERENCES = {
    ("v_varchar", 2): "a?b €",
    ("v_char", 1): "Čas   ",
    ("v_char", 2): "ž     ",
    ("v_nchar", 1): "Čas   ",
    ("v_nchar", 2): "ž     ",
    ("v_text", 2): "Čas ?",
    # datetimeoffset comes with its offset, which the fixture keeps in text.
    ("v_dto", 1): datetime.datetime(2024, 3, 7, 9, 5, 0, 123456,
                                    datetime.timezone(datetime.timedelta(hours=1))),
    ("v_dto", 2): datetime.datetime(2000, 1, 1,
                                    tzinfo=datetime.timezone(-datetime.timedelta(hours=8))),
}


def connect(**overrides):
    args = dict(dsn=common.env("ISCI_MSSQL_HOST"), port=int(common.env("ISCI_MSSQL_PORT")),
                user=common.env("ISCI_MSSQL_USER"), password=common.env("ISCI_MSSQL_PASSWORD"),
                database=common.env("ISCI_MSSQL_DATABASE"), autocommit=True, login_timeout=10)
    args.update(overrides)
    return pytds.connect(**args)


class PytdsTest(unittest.TestCase):
    def setUp(self):
        self.conn = connect()
        self.cur = self.conn.cursor()

    def tearDown(self):
        self.conn.close()

    def query(self, sql, params=None):
        self.cur.execute(sql, params)
        return self.cur.fetchall()

    def test_every_wire_type_and_null(self):
        rows = self.query("select * from tds_types order by id")
        names = [c[0] for c in fixture.TYPES_ROWS]
        self.assertEqual([d[0] for d in self.cur.description], names)
        for r, row in enumerate(rows, start=1):
            for c, (name, *values) in enumerate(fixture.TYPES_ROWS):
                with self.subTest(column=name, row=r):
                    expected = EXPECTED_DIFFERENCES.get((name, r), values[r - 1])
                    self.assertEqual(row[c], expected)
                    self.assertIs(type(row[c]), type(expected))
                    if isinstance(expected, datetime.datetime):
                        self.assertEqual(row[c].utcoffset(), expected.utcoffset())

    def test_long_values_come_whole_with_their_last_line(self):
        (row,) = self.query("select v_vmax, v_nvmax__nvarchar_max from tds_long")
        self.assertEqual([d[0] for d in self.cur.description], ["v_vmax", "v_nvmax"])
        self.assertEqual(row[0], fixture.VARCHAR_MAX_TEXT)
        self.assertEqual(row[1], fixture.NVARCHAR_MAX_TEXT)
        self.assertEqual(row[1].split("\r\n")[-1], fixture.LAST_LINE)

    def test_startup_statement_runs_unchanged(self):
        rows = self.query(fixture.STARTUP_STATEMENT)
        self.assertEqual([d[0] for d in self.cur.description], ["Polje", "SQLExp"])
        self.assertEqual([tuple(r) for r in rows], fixture.STARTUP_RESULT)

    def test_errors_carry_the_servers_numbers(self):
        cases = [
            ("select * from NiTabele", 208, "Invalid object name 'NiTabele'."),
            ("select NiStolpca from RunSQLPost", 207, "Invalid column name 'NiStolpca'."),
            ("select Kljuc from RunSQLPost where", 102, "Incorrect syntax near 'where'."),
        ]
        for sql, number, text in cases:
            with self.subTest(sql=sql):
                with self.assertRaises(pytds.ProgrammingError) as caught:
                    self.cur.execute(sql)
                self.assertEqual(caught.exception.msg_no, number)
                self.assertEqual(str(caught.exception), text)
                self.assertEqual(self.query("select 1 as ok"), [(1,)])

    def test_a_numeric_nan_is_an_error_that_the_connection_outlives(self):
        # PostgreSQL's numeric has NaN; the server's decimal has none.
        with self.assertRaises(pytds.Error) as caught:
            self.query("select cast('NaN' as numeric) as n")
        self.assertEqual(caught.exception.msg_no, 8114)
        self.assertEqual(self.query("select 1 as ok"), [(1,)])

    def test_parameters_go_through_sp_executesql(self):
        wide = decimal.Decimal("-1234567890123456789012345678.1234567890")  # all 38 digits
        params = ("NAROCILA", 1, "it's", 1.5, decimal.Decimal("-1.25"), wide,
                  datetime.datetime(2024, 2, 29, 12, 30), True, None)
        rows = self.query("select Poz, %s as s, %s as f, %s as d, %s as w, %s as t, %s as b, "
                          "%s as n from RunSQLPost where Kljuc = %s and Poz > %s",
                          params[2:] + params[:2])
        self.assertEqual([tuple(r) for r in rows],
                         [(2, "it's", decimal.Decimal("1.5"), decimal.Decimal("-1.25"), wide,
                           "2024-02-29 12:30:00", True, None)])

    def test_ddl_with_max_types_in_a_batch_without_semicolons(self):
        self.cur.execute("drop table if exists tds_ddl_pytds "
                         "create table tds_ddl_pytds (v varchar(max), n nvarchar( MAX ), "
                         "b varbinary(max)) "
                         "insert into tds_ddl_pytds values (%s, %s, %s) "
                         "insert into tds_ddl_pytds values ('varchar(max) ostane', null, null)",
                         ("Žabe", "Življenje", pytds.Binary(b"\x00\xff")))
        self.assertEqual(self.query("select * from tds_ddl_pytds"),
                         [("Žabe", "Življenje", b"\x00\xff"),
                          ("varchar(max) ostane", None, None)])

    def test_refused_logins(self):
        user = common.env("ISCI_MSSQL_USER")
        cases = [
            (dict(password="wrong"), [f"Login failed for user '{user}'."]),
            (dict(database="NiBaze"), ['Cannot open database "NiBaze" requested by the login. '
                                       "The login failed.", f"Login failed for user '{user}'."]),
        ]
        for overrides, texts in cases:
            with self.subTest(**overrides):
                with self.assertRaises(pytds.OperationalError) as caught:
                    connect(disable_connect_retry=True, **overrides)
                self.assertEqual(str(caught.exception), " ".join(texts))

    def test_timeout_cancels_the_query_and_the_connection_goes_on(self):
        conn = connect(timeout=1)
        try:
            cur = conn.cursor()
            for sql in [fixture.LONG_QUERY,
                        "/* standin: stall-before-row=3 seconds=60 */ " + fixture.ROWS_QUERY]:
                with self.subTest(sql=sql):
                    started = time.monotonic()
                    with self.assertRaises(TimeoutError):
                        cur.execute(sql)
                        cur.fetchall()
                    self.assertLess(time.monotonic() - started, 20)
                    cur.execute("select 2 as ok")
                    self.assertEqual(cur.fetchall(), [(2,)])
        finally:
            conn.close()

    def test_next_statement_after_a_partly_read_result(self):
        for _ in range(2):
            self.cur.execute(fixture.WIDE_ROWS_QUERY)
            self.assertEqual(self.cur.fetchone()[0], 1)
            # pytds sends ATTENTION for the rows left unread before the next statement.
            self.assertEqual(self.query("select 3 as ok"), [(3,)])

    def test_stall_that_runs_out_delivers_every_row(self):
        rows = self.query("/* standin: stall-before-row=4 seconds=1 */ " + fixture.ROWS_QUERY)
        self.assertEqual([r[0] for r in rows], list(range(1, 11)))

    def test_close_after_rows_ends_the_connection_after_those_rows(self):
        self.cur.execute("/* standin: close-after-rows=3 */ " + fixture.ROWS_QUERY)
        got = []
        with self.assertRaises((pytds.OperationalError, pytds.ClosedConnectionError,
                                ConnectionError)):
            while (row := self.cur.fetchone()) is not None:
                got.append(row[0])
        self.assertEqual(got, [1, 2, 3])

    def test_a_hundred_thousand_rows_stream(self):
        self.cur.execute("select g as n, 'vrstica ' || g as t from generate_series(1, 100000) g")
        count, last = 0, None
        for row in self.cur:
            count, last = count + 1, row
        self.assertEqual((count, tuple(last)), (100000, (100000, "vrstica 100000")))


if __name__ == "__main__":
    common.run_tests()
