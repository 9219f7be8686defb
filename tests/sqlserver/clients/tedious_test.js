'use strict';
// tedious, the TDS client for Node from the npm registry, against the stand-in: every wire type
// as tedious decodes it, the start-up key's type, long values, the server's errors, a refused
// login, and cancels while a query runs. tedious follows the protocol's rules on ATTENTION and
// on login-only encryption more strictly than FreeTDS does, which is why it is here.
// Run with NODE_PATH naming the node_modules that tedious_install.sh filled.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const SKIP = 77; // CTest's SKIP_RETURN_CODE for these tests

if (!process.env.ISCI_MSSQL_PORT) {
  if (process.env.ISCI_REQUIRE_ALL_BACKENDS === '1') {
    console.error('ISCI_MSSQL_PORT is not set, and every backend is required');
    process.exit(1);
  }
  console.log('no SQL Server stand-in for this run (scripts/test starts one)');
  process.exit(SKIP);
}

const { Connection, Request } = require('tedious');

const fixture = JSON.parse(
  execFileSync('/usr/bin/python3', ['-B', path.join(__dirname, 'fixture.py'), '--json'], {
    encoding: 'utf8',
    maxBuffer: 16 * 1024 * 1024,
  }),
);

function env(name) {
  return process.env[name];
}

function config({
  password = env('ISCI_MSSQL_PASSWORD'),
  database,
  port = env('ISCI_MSSQL_PORT'),
  encrypt = false,
  trustServerCertificate = true,
  ca,
  textsize = 2147483647,
} = {}) {
  return {
    server: env('ISCI_MSSQL_HOST'),
    authentication: {
      type: 'default',
      options: { userName: env('ISCI_MSSQL_USER'), password },
    },
    options: {
      port: Number(port),
      database: database || env('ISCI_MSSQL_DATABASE'),
      encrypt,
      trustServerCertificate,
      cryptoCredentialsDetails: ca ? { ca } : {},
      connectTimeout: 10000,
      requestTimeout: 0,
      cancelTimeout: 5000,
      textsize,
    },
  };
}

// Connects; resolves to the connection, or rejects with the error and the server's messages.
function connect(options) {
  return new Promise((resolve, reject) => {
    const connection = new Connection(config(options));
    const messages = [];
    connection.on('errorMessage', (m) => messages.push([m.number, m.message]));
    connection.connect((err) => {
      if (err) {
        err.serverMessages = messages;
        reject(err);
      } else {
        resolve(connection);
      }
    });
  });
}

// Runs sql (a batch, or through sp_executesql with rpc); resolves to its columns and rows.
function query(connection, sql, { rpc = false } = {}) {
  return new Promise((resolve, reject) => {
    const rows = [];
    let columns = [];
    const request = new Request(sql, (err) => (err ? reject(err) : resolve({ columns, rows })));
    request.on('columnMetadata', (metadata) => {
      columns = metadata.map((c) => ({ name: c.colName, type: c.type.name, length: c.dataLength }));
    });
    request.on('row', (values) => rows.push(values.map((v) => plain(v.value))));
    if (rpc) connection.execSql(request);
    else connection.execSqlBatch(request);
  });
}

// A value in a form that compares plainly: dates as ISO text, bytes as hex.
function plain(value) {
  if (value instanceof Date) return value.toISOString();
  if (Buffer.isBuffer(value)) return `0x${value.toString('hex')}`;
  return value;
}

async function withConnection(body) {
  const connection = await connect();
  try {
    await body(connection);
  } finally {
    connection.close();
  }
}

// A decimal as tedious carries it, a number: its unscaled integer as a double divided by ten
// to the scale, which keeps 15 to 17 of its digits (pytds and FreeTDS see all of them).
const decimal = (unscaled, scale) => Number(unscaled) / 10 ** scale;

// Column, then rows 1 and 2 as tedious gives them (row 3 is NULL but for id). Dates and times
// come as UTC instants; a time on 1970-01-01, with the digits past the millisecond dropped.
const TYPES = [
  ['id', 1, 2],
  ['v_varchar', 'šola', 'a?b €'],
  ['v_char', 'Čas   ', 'ž     '],
  ['v_nvarchar', 'šola', 'a½b €'],
  ['v_nchar', 'Čas   ', 'ž     '],
  ['v_text', 'šola je tu', 'Čas ?'],
  ['v_ntext', 'Čas teče', 'šola ½'],
  ['v_vmax', 'Žabe v mlaki', ''],
  ['v_nvmax', 'Življenje ½', ''],
  ['v_tinyint', 255, 0],
  ['v_smallint', -32768, 32767],
  ['v_int', 2147483647, -2147483648],
  ['v_bigint', '-9223372036854775808', '9223372036854775807'],
  ['v_bit', true, false],
  ['v_real', 1.5, -0.25],
  ['v_float', 3.141592653589793, -1e-300],
  ['v_decimal', 12345678.1234, -0.0001],
  ['v_dec9', decimal(999999999n, 2), decimal(-1n, 2)],
  ['v_dec18', decimal(100000000000000001n, 0), decimal(-999999999999999999n, 0)],
  [
    'v_dec28',
    decimal(9999999999999999999999999999n, 4),
    decimal(-1234567890123456789012345678n, 4),
  ],
  ['v_dec38', decimal(12345678901234567890123456781234567890n, 10), decimal(-1n, 10)],
  ['v_date', '2024-02-29T00:00:00.000Z', '0001-01-01T00:00:00.000Z'],
  ['v_time', '1970-01-01T13:45:30.123Z', '1970-01-01T00:00:00.000Z'],
  ['v_datetime', '2024-02-29T23:59:59.997Z', '1900-01-01T00:00:00.000Z'],
  ['v_datetime2', '2024-02-29T12:00:00.123Z', '9999-12-31T23:59:59.999Z'],
  ['v_dto', '2024-03-07T08:05:00.123Z', '2000-01-01T08:00:00.000Z'],
  ['v_guid', 'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11', '01234567-89AB-CDEF-0123-456789ABCDEF'],
  ['v_vbmax', '0x0001feff', '0x'],
];

test('every wire type and NULL, as a batch and through sp_executesql', () =>
  withConnection(async (connection) => {
    for (const rpc of [false, true]) {
      const { columns, rows } = await query(connection, 'select * from tds_types order by id', {
        rpc,
      });
      assert.deepEqual(
        columns.map((c) => c.name),
        TYPES.map((t) => t[0]),
      );
      TYPES.forEach(([name, first, second], i) => {
        const expectedNull = name === 'id' ? 3 : null;
        assert.deepEqual(
          rows.map((r) => r[i]),
          [first, second, expectedNull],
          `${name} (rpc ${rpc})`,
        );
      });
    }
  }));

test('the start-up key is a varchar as long as its parts, so its blanks are trimmable', () =>
  withConnection(async (connection) => {
    const { columns, rows } = await query(connection, fixture.startup_statement);
    assert.deepEqual(columns, [
      { name: 'Polje', type: 'VarChar', length: 25 },
      { name: 'SQLExp', type: 'VarChar', length: 65535 },
    ]);
    assert.deepEqual(rows, fixture.startup_result);
    const keyWithBlank = "select Kljuc + ' ' as Polje from RunSQLPost order by Polje";
    const blank = await query(connection, keyWithBlank);
    assert.deepEqual(blank.columns, [{ name: 'Polje', type: 'VarChar', length: 21 }]);
    assert.deepEqual(blank.rows, [['NAROCILA '], ['NAROCILA '], ['ZALOGA ']]);
  }));

test('long values come whole', () =>
  withConnection(async (connection) => {
    const { rows } = await query(connection, 'select v_vmax, v_nvmax__nvarchar_max from tds_long');
    assert.equal(rows[0][0], fixture.varchar_max_text);
    assert.equal(rows[0][1], fixture.nvarchar_max_text);
    assert.equal(rows[0][1].split('\r\n').pop(), fixture.last_line);
  }));

test('SET TEXTSIZE 0 is the default of 4096 bytes, which cuts long values', async () => {
  // tedious sends "set textsize 0" for a textsize of null.
  const connection = await connect({ textsize: null });
  try {
    assert.deepEqual((await query(connection, 'select @@TEXTSIZE as t')).rows, [[4096]]);
    const { rows } = await query(connection, 'select v_vmax, v_nvmax__nvarchar_max from tds_long');
    assert.deepEqual(rows, [
      [fixture.varchar_max_text.slice(0, 4096), fixture.nvarchar_max_text.slice(0, 2048)],
    ]);
  } finally {
    connection.close();
  }
});

test("errors carry the server's numbers, and the connection goes on", () =>
  withConnection(async (connection) => {
    const cases = [
      ['select * from NiTabele', 208, "Invalid object name 'NiTabele'."],
      ['select NiStolpca from RunSQLPost', 207, "Invalid column name 'NiStolpca'."],
      ['select Kljuc from RunSQLPost where', 102, "Incorrect syntax near 'where'."],
    ];
    for (const [sql, number, message] of cases) {
      await assert.rejects(query(connection, sql, { rpc: true }), (e) => {
        assert.deepEqual([e.number, e.message], [number, message]);
        return true;
      });
      assert.deepEqual((await query(connection, 'select 1 as ok')).rows, [[1]]);
    }
  }));

test('a refused login names the user', async () => {
  const user = env('ISCI_MSSQL_USER');
  await assert.rejects(connect({ password: 'wrong' }), (e) => {
    assert.equal(e.code, 'ELOGIN');
    assert.deepEqual(e.serverMessages, [[18456, `Login failed for user '${user}'.`]]);
    return true;
  });
});

// The stand-in's log past `mark` characters once it holds `text`, or after five seconds.
async function logAfter(mark, text) {
  for (let i = 0; i < 50; i++) {
    const tail = fs.readFileSync(env('ISCI_MSSQL_LOG'), 'utf8').slice(mark);
    if (tail.includes(text)) return tail;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return fs.readFileSync(env('ISCI_MSSQL_LOG'), 'utf8').slice(mark);
}

test('encryption: the session encrypted when asked for, a certificate checked', async () => {
  const certificate = fs.readFileSync(env('ISCI_MSSQL_CERT'));
  const encryptedPort = env('ISCI_MSSQL_ENCRYPTED_PORT');
  const encrypted = 'login through TLS, session encrypted';
  const cases = [
    [{ encrypt: true }, encrypted],
    [{ encrypt: true, port: encryptedPort }, encrypted],
    [{ encrypt: true, trustServerCertificate: false, ca: certificate }, encrypted],
    [{ encrypt: true, trustServerCertificate: false }, /self-signed certificate/],
    [{ encrypt: false, port: encryptedPort }, /Server requires encryption/],
  ];
  for (const [options, expected] of cases) {
    const mark = fs.readFileSync(env('ISCI_MSSQL_LOG'), 'utf8').length;
    const connecting = connect(options);
    if (expected instanceof RegExp) {
      await assert.rejects(connecting, (e) => {
        assert.match(e.message, expected, JSON.stringify(options));
        return true;
      });
      continue;
    }
    const connection = await connecting;
    try {
      assert.deepEqual((await query(connection, 'select 1 as ok')).rows, [[1]]);
    } finally {
      connection.close();
    }
    assert.match(await logAfter(mark, expected), new RegExp(`${expected}: .* app='Tedious'`));
  }
});

test('several cancels each end the running query, and the next query runs', () =>
  withConnection(async (connection) => {
    const stalled = `/* standin: stall-before-row=3 seconds=60 */ ${fixture.rows_query}`;
    const queries = [fixture.long_query, stalled, fixture.long_query, stalled, fixture.long_query];
    for (const sql of queries) {
      const started = Date.now();
      const running = query(connection, sql);
      setTimeout(() => connection.cancel(), 500);
      await assert.rejects(running, (e) => {
        assert.equal(e.code, 'ECANCEL', `${sql}: ${e.message}`);
        return true;
      });
      assert.ok(Date.now() - started < 10000, `${sql} took ${Date.now() - started} ms`);
      assert.deepEqual((await query(connection, 'select 2 as ok')).rows, [[2]]);
    }
  }));
