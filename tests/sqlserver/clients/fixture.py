#!/usr/bin/python3
"""Fixture tables behind the stand-in's database, written straight to PostgreSQL, and the
values the client tests expect back from them.

  tds_types   one column per wire type (the column-name suffix rule picks the non-default
              ones), a row of ordinary values, a row of negative and edge values, a row of NULLs
  tds_long    a 12 KB+ varchar(max) and a 200 KB+ nvarchar(max) of Slovenian text
  RunSQLPost  the tool's start-up table: Kljuc varchar(20), Poz integer, SQLExp text

With --json it writes nothing to the database and prints the long texts and the queries, for
the client tests that are not written in Python.
"""

import datetime
import decimal
import json
import os
import sys
import uuid

import psycopg

import common

TYPES_TABLE = """
create table tds_types (
  id integer,
  v_varchar varchar(12),
  v_char char(6),
  v_nvarchar__nvarchar varchar(12),
  v_nchar__nchar char(6),
  v_text__text text,
  v_ntext__ntext text,
  v_vmax text,
  v_nvmax__nvarchar_max text,
  v_tinyint__tinyint smallint,
  v_smallint smallint,
  v_int integer,
  v_bigint bigint,
  v_bit boolean,
  v_real real,
  v_float double precision,
  v_decimal numeric(12,4),
  v_dec9 numeric(9,2),
  v_dec18 numeric(18,0),
  v_dec28 numeric(28,4),
  v_dec38 numeric(38,10),
  v_date date,
  v_time time,
  v_datetime__datetime timestamp,
  v_datetime2 timestamp,
  v_dto__datetimeoffset text,
  v_guid uuid,
  v_vbmax bytea
)"""

# Column (as the client sees it), then the values of rows 1, 2 and 3 as PostgreSQL holds them.
# Row 2's varchar and char hold '½', which code page 1250 lacks.
TYPES_ROWS = [
    ("id", 1, 2, 3),
    ("v_varchar", "šola", "a½b €", None),
    ("v_char", "Čas", "ž", None),
    ("v_nvarchar", "šola", "a½b €", None),
    ("v_nchar", "Čas", "ž", None),
    ("v_text", "šola je tu", "Čas ½", None),
    ("v_ntext", "Čas teče", "šola ½", None),
    ("v_vmax", "Žabe v mlaki", "", None),
    ("v_nvmax", "Življenje ½", "", None),
    ("v_tinyint", 255, 0, None),
    ("v_smallint", -32768, 32767, None),
    ("v_int", 2147483647, -2147483648, None),
    ("v_bigint", -9223372036854775808, 9223372036854775807, None),
    ("v_bit", True, False, None),
    ("v_real", 1.5, -0.25, None),
    ("v_float", 3.141592653589793, -1e-300, None),
    ("v_decimal", decimal.Decimal("12345678.1234"), decimal.Decimal("-0.0001"), None),
    # The four sizes of the wire's magnitude (4, 8, 12 and 16 bytes), each at its extremes.
    ("v_dec9", decimal.Decimal("9999999.99"), decimal.Decimal("-0.01"), None),
    ("v_dec18", decimal.Decimal("100000000000000001"), decimal.Decimal("-999999999999999999"),
     None),
    ("v_dec28", decimal.Decimal("999999999999999999999999.9999"),
     decimal.Decimal("-123456789012345678901234.5678"), None),
    ("v_dec38", decimal.Decimal("1234567890123456789012345678.1234567890"),
     decimal.Decimal("-0.0000000001"), None),
    ("v_date", datetime.date(2024, 2, 29), datetime.date(1, 1, 1), None),
    ("v_time", datetime.time(13, 45, 30, 123456), datetime.time(0, 0), None),
    ("v_datetime", datetime.datetime(2024, 2, 29, 23, 59, 59, 997000),
     datetime.datetime(1900, 1, 1), None),
    ("v_datetime2", datetime.datetime(2024, 2, 29, 12, 0, 0, 123456),
     datetime.datetime(9999, 12, 31, 23, 59, 59, 999999), None),
    # Held as text with its offset, which a timestamptz would not keep.
    ("v_dto", "2024-03-07 09:05:00.123456+01:00", "2000-01-01 00:00:00-08:00", None),
    ("v_guid", uuid.UUID("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"),
     uuid.UUID("01234567-89ab-cdef-0123-456789abcdef"), None),
    ("v_vbmax", b"\x00\x01\xfe\xff", b"", None),
]

LAST_LINE = "KONEC: zadnja vrstica, že tu."


def long_text(size: int) -> str:
    """Slovenian lines joined by CR LF, at least `size` characters, ending with LAST_LINE."""
    lines, length, n = [], 0, 0
    while length < size:
        n += 1
        line = f"Vrstica {n:05d}: Čas je za šolo, žaba skače čez potok; ĐURĐA ŠČIŽ"
        lines.append(line)
        length += len(line) + 2
    lines.append(LAST_LINE)
    return "\r\n".join(lines)


VARCHAR_MAX_TEXT = long_text(12 * 1024)
NVARCHAR_MAX_TEXT = long_text(200 * 1024)

# Rows of RunSQLPost and what the start-up statement returns for them, in its order.
RUNSQLPOST_ROWS = [
    ("ZALOGA", 1, "select Šifra, Količina\r\nfrom Zaloga where fPogoj1 = 1"),
    ("NAROCILA", 2, "update Narocila\r\nset Status = 'ZAPRTO'"),
    ("NAROCILA", 1, VARCHAR_MAX_TEXT),
]
STARTUP_STATEMENT = ("select Kljuc + '-' + Cast(Poz as VarChar(4)) as Polje, SQLExp "
                     "from RunSQLPost order by Kljuc, Poz")
STARTUP_RESULT = [(f"{k}-{p}", t) for k, p, t in sorted(RUNSQLPOST_ROWS)]

# Long enough to be cancelled: PostgreSQL sleeps while the client waits.
LONG_QUERY = "select pg_sleep(60) as dolgo"
ROWS_QUERY = "select g as n from generate_series(1, 10) g order by g"
# Rows that span packets, more than a client reads before it stops.
WIDE_ROWS_QUERY = "select g as n, repeat('x', 1000) as t from generate_series(1, 100000) g"


def create(conn) -> None:
    with conn.cursor() as cur:
        cur.execute("drop table if exists tds_types, tds_long, RunSQLPost")
        cur.execute(TYPES_TABLE)
        columns = [c[0] for c in TYPES_ROWS]
        pg_columns = [c for c in _pg_columns(cur, "tds_types")]
        assert [c.split("__")[0] for c in pg_columns] == columns, pg_columns
        placeholders = ", ".join(["%s"] * len(columns))
        for i in range(1, 4):
            cur.execute(f"insert into tds_types values ({placeholders})",
                        [c[i] for c in TYPES_ROWS])
        cur.execute("create table tds_long (id integer, v_vmax text, v_nvmax__nvarchar_max text)")
        cur.execute("insert into tds_long values (1, %s, %s)",
                    (VARCHAR_MAX_TEXT, NVARCHAR_MAX_TEXT))
        cur.execute("create table RunSQLPost (Kljuc varchar(20), Poz integer, SQLExp text)")
        cur.executemany("insert into RunSQLPost values (%s, %s, %s)", RUNSQLPOST_ROWS)


def _pg_columns(cur, table):
    cur.execute("select column_name from information_schema.columns where table_name = %s "
                "order by ordinal_position", (table,))
    return [r[0] for r in cur.fetchall()]


def as_json() -> str:
    """What a client test written in another language needs of this fixture."""
    return json.dumps({
        "varchar_max_text": VARCHAR_MAX_TEXT, "nvarchar_max_text": NVARCHAR_MAX_TEXT,
        "last_line": LAST_LINE, "startup_statement": STARTUP_STATEMENT,
        "startup_result": STARTUP_RESULT, "long_query": LONG_QUERY, "rows_query": ROWS_QUERY,
        "wide_rows_query": WIDE_ROWS_QUERY}, ensure_ascii=False)


def main() -> int:
    if sys.argv[1:] == ["--json"]:
        print(as_json())
        return 0
    common.require_standin()
    env = os.environ
    with psycopg.connect(host=env["ISCI_PG_HOST"], port=env["ISCI_PG_PORT"],
                         user=env["ISCI_PG_USER"], password=env["ISCI_PG_PASSWORD"],
                         dbname=env["ISCI_MSSQL_PG_DATABASE"], autocommit=True) as conn:
        create(conn)
    print("fixture tables created")
    return 0


if __name__ == "__main__":
    sys.exit(main())
