#!/usr/bin/python3
"""A small SQL Server stand-in for the tests: enough of TDS 7.4 for FreeTDS to log in and run
queries, answered from a SQLite database.

Columns get the SQL Server type their SQLite declaration names (int, smallint, tinyint, bigint,
numeric(p,s), decimal(p,s), varchar(n), char(n), nvarchar(n), nchar(n), datetime, float); other
columns are typed from their values (integers as int or bigint, texts as nvarchar(max)).
varchar and char travel in code page 1252, char(n) padded with blanks.

Every request is written to the log as one JSON line before it is answered: the pre-login (the
encryption offered and answered), the TLS handshake, the login (user, database, application,
workstation; never the password), SQL batches, RPC calls with their typed parameters, and
attentions; each request says whether it arrived inside TLS.

With --cert and --key the server can encrypt (TLS 1.2 at most): a client that offers encryption
("off", 0) gets the login alone inside TLS, one that requires it ("on", 1) the whole session, as
a SQL Server does. Without them it answers "not supported" (2) and everything goes in the clear.

With --refuse-logins every login is refused as a wrong password is (error 18456).

With --instance NAME it also answers the SQL Server Browser's instance request (SSRP) for that
name on a UDP port of its own on 127.0.0.1.

Usage: tds_server.py --db FILE [--extension SO] [--port N] [--log FILE] [--lifetime SECONDS]
                     [--cert PEM --key PEM] [--instance NAME] [--refuse-logins]
Prints "PORT <n>" (and " SSRP <udp port>") on stdout once it listens on 127.0.0.1, and exits by
itself after the lifetime.
"""

import argparse
import ctypes
import datetime
import decimal
import json
import os
import re
import socket
import ssl
import struct
import threading
import traceback

# ---- SQLite through its C API (the module of the standard library hides declared types) ----

_sqlite = ctypes.CDLL("libsqlite3.so.0")
_sqlite.sqlite3_errmsg.restype = ctypes.c_char_p
_sqlite.sqlite3_column_name.restype = ctypes.c_char_p
_sqlite.sqlite3_column_decltype.restype = ctypes.c_char_p
_sqlite.sqlite3_column_text.restype = ctypes.c_void_p
_sqlite.sqlite3_column_blob.restype = ctypes.c_void_p
_sqlite.sqlite3_column_int64.restype = ctypes.c_int64
_sqlite.sqlite3_column_double.restype = ctypes.c_double
_sqlite.sqlite3_bind_int64.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int64]
_sqlite.sqlite3_bind_double.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_double]
_sqlite.sqlite3_bind_text.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p]
_sqlite.sqlite3_bind_parameter_index.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
_sqlite.sqlite3_prepare_v2.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_void_p), ctypes.c_void_p]
for _f in ("sqlite3_step", "sqlite3_finalize", "sqlite3_column_count", "sqlite3_close"):
    getattr(_sqlite, _f).argtypes = [ctypes.c_void_p]
for _f in ("sqlite3_column_name", "sqlite3_column_decltype", "sqlite3_column_type", "sqlite3_column_text",
           "sqlite3_column_blob", "sqlite3_column_bytes", "sqlite3_column_int64", "sqlite3_column_double"):
    getattr(_sqlite, _f).argtypes = [ctypes.c_void_p, ctypes.c_int]
_sqlite.sqlite3_errmsg.argtypes = [ctypes.c_void_p]
_SQLITE_ROW, _SQLITE_DONE = 100, 101
_SQLITE_TRANSIENT = ctypes.c_void_p(-1)


class SqlError(Exception):
    def __init__(self, number, text):
        super().__init__(text)
        self.number = number
        self.text = text


def _server_error(message):
    """SQLite's message as the error a real server gives for the same fault."""
    m = re.match(r"no such table: (?:\w+\.)?(.+)", message)
    if m:
        return SqlError(208, "Invalid object name '%s'." % m.group(1))
    m = re.match(r"no such column: (.+)", message)
    if m:
        return SqlError(207, "Invalid column name '%s'." % m.group(1).split(".")[-1])
    m = re.search(r'near "([^"]*)": syntax error', message)
    if m:
        return SqlError(102, "Incorrect syntax near '%s'." % m.group(1))
    return SqlError(50000, message)


class Database:
    def __init__(self, path, extension):
        self.db = ctypes.c_void_p()
        flags = 0x1 | 0x40  # read-only, URI names
        if _sqlite.sqlite3_open_v2(path.encode(), ctypes.byref(self.db), flags, None) != 0:
            raise SystemExit("cannot open " + path)
        if extension:
            _sqlite.sqlite3_enable_load_extension(self.db, 1)
            error = ctypes.c_char_p()
            if _sqlite.sqlite3_load_extension(self.db, extension.encode(), None, ctypes.byref(error)) != 0:
                raise SystemExit("cannot load " + extension)

    def close(self):
        _sqlite.sqlite3_close(self.db)

    def query(self, sql, params):
        """Runs one statement; returns (columns, rows), columns as (name, declared type or None)."""
        stmt = ctypes.c_void_p()
        if _sqlite.sqlite3_prepare_v2(self.db, sql.encode(), -1, ctypes.byref(stmt), None) != 0:
            raise _server_error(_sqlite.sqlite3_errmsg(self.db).decode())
        try:
            for name, value in params.items():
                index = _sqlite.sqlite3_bind_parameter_index(stmt, name.encode())
                if index == 0:
                    continue
                if value is None:
                    _sqlite.sqlite3_bind_null(stmt, index)
                elif isinstance(value, int):
                    _sqlite.sqlite3_bind_int64(stmt, index, value)
                elif isinstance(value, float):
                    _sqlite.sqlite3_bind_double(stmt, index, value)
                else:
                    data = str(value).encode()
                    _sqlite.sqlite3_bind_text(stmt, index, data, len(data), _SQLITE_TRANSIENT)
            count = _sqlite.sqlite3_column_count(stmt)
            columns = []
            for c in range(count):
                decl = _sqlite.sqlite3_column_decltype(stmt, c)
                columns.append((_sqlite.sqlite3_column_name(stmt, c).decode(), decl.decode() if decl else None))
            rows = []
            while True:
                rc = _sqlite.sqlite3_step(stmt)
                if rc == _SQLITE_DONE:
                    break
                if rc != _SQLITE_ROW:
                    raise _server_error(_sqlite.sqlite3_errmsg(self.db).decode())
                rows.append([self._value(stmt, c) for c in range(count)])
            return columns, rows
        finally:
            _sqlite.sqlite3_finalize(stmt)

    @staticmethod
    def _value(stmt, c):
        kind = _sqlite.sqlite3_column_type(stmt, c)
        if kind == 1:
            return _sqlite.sqlite3_column_int64(stmt, c)
        if kind == 2:
            return _sqlite.sqlite3_column_double(stmt, c)
        if kind == 5:
            return None
        if kind == 4:
            p = _sqlite.sqlite3_column_blob(stmt, c)
            return ctypes.string_at(p, _sqlite.sqlite3_column_bytes(stmt, c)) if p else b""
        p = _sqlite.sqlite3_column_text(stmt, c)
        return ctypes.string_at(p, _sqlite.sqlite3_column_bytes(stmt, c)).decode("utf-8", "replace")


# ---- Column types ----

LATIN1_CP1252 = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])  # SQL_Latin1_General_CP1_CI_AS
PLP_NULL = 0xFFFFFFFFFFFFFFFF
decimal.DefaultContext.prec = 80  # numeric(38, s) exactly, in every thread
decimal.setcontext(decimal.Context(prec=80))


class Column:
    """One result column: how its type is described and how its values are written."""

    def __init__(self, name, kind, size=0, precision=0, scale=0):
        self.name, self.kind, self.size, self.precision, self.scale = name, kind, size, precision, scale

    def metadata(self):
        k = self.kind
        if k in ("tinyint", "smallint", "int", "bigint"):
            info = bytes([0x26, {"tinyint": 1, "smallint": 2, "int": 4, "bigint": 8}[k]])
        elif k == "numeric":
            info = bytes([0x6C, _numeric_length(self.precision), self.precision, self.scale])
        elif k == "float":
            info = bytes([0x6D, 8])
        elif k == "datetime":
            info = bytes([0x6F, 8])
        elif k in ("varchar", "char"):
            info = bytes([0xA7 if k == "varchar" else 0xAF]) + struct.pack("<H", self.size) + LATIN1_CP1252
        elif k in ("nvarchar", "nchar"):
            info = bytes([0xE7 if k == "nvarchar" else 0xEF]) + struct.pack("<H", 2 * self.size) + LATIN1_CP1252
        elif k == "nvarchar(max)":
            info = bytes([0xE7]) + struct.pack("<H", 0xFFFF) + LATIN1_CP1252
        else:  # varbinary(max)
            info = bytes([0xA5]) + struct.pack("<H", 0xFFFF)
        flags = 0x0001 | 0x0008  # nullable, updateable unknown
        name = self.name.encode("utf-16-le")
        return struct.pack("<IH", 0, flags) + info + bytes([len(name) // 2]) + name

    def value(self, v):
        k = self.kind
        if k in ("tinyint", "smallint", "int", "bigint"):
            if v is None:
                return b"\x00"
            if not isinstance(v, int):
                raise ValueError("not an integer")
            n = {"tinyint": 1, "smallint": 2, "int": 4, "bigint": 8}[k]
            return bytes([n]) + v.to_bytes(n, "little", signed=(k != "tinyint"))
        if k == "numeric":
            if v is None:
                return b"\x00"
            d = decimal.Decimal(v.decode() if isinstance(v, bytes) else v if isinstance(v, (int, str)) else repr(v))
            units = int(d.scaleb(self.scale).to_integral_value())
            n = _numeric_length(self.precision)
            return bytes([n, 0 if units < 0 else 1]) + abs(units).to_bytes(n - 1, "little")
        if k == "float":
            return b"\x00" if v is None else b"\x08" + struct.pack("<d", float(v))
        if k == "datetime":
            if v is None:
                return b"\x00"
            t = datetime.datetime.fromisoformat(str(v))
            since = t - datetime.datetime(1900, 1, 1)
            days = since.days
            ticks = round((since.seconds + since.microseconds / 1e6) * 300)
            return b"\x08" + struct.pack("<iI", days, ticks)
        if k in ("varchar", "char", "nvarchar", "nchar"):
            if v is None:
                return b"\xff\xff"
            text = as_text(v)[: self.size]
            if k == "char":
                text = text.ljust(self.size)
            if k == "nchar":
                text = text.ljust(self.size)
            data = text.encode("cp1252", "replace") if k in ("varchar", "char") else text.encode("utf-16-le")
            return struct.pack("<H", len(data)) + data
        # Long values go as PLP: total length, chunks, an empty chunk.
        if v is None:
            return struct.pack("<Q", PLP_NULL)
        data = v if self.kind == "varbinary(max)" else as_text(v).encode("utf-16-le")
        out = [struct.pack("<Q", len(data))]
        for i in range(0, len(data), 8000):
            chunk = data[i : i + 8000]
            out.append(struct.pack("<I", len(chunk)) + chunk)
        out.append(struct.pack("<I", 0))
        return b"".join(out)


def as_text(v):
    """A value as SQL Server would convert it to text (a blob's bytes read as UTF-8)."""
    if isinstance(v, bytes):
        return v.decode("utf-8", "replace")
    return repr(v) if isinstance(v, float) else str(v)


def _numeric_length(precision):
    return 5 if precision <= 9 else 9 if precision <= 19 else 13 if precision <= 28 else 17


INT_ORDER = ["tinyint", "smallint", "int", "bigint"]


def column_for(name, decl, values):
    d = (decl or "").strip().lower()
    m = re.match(r"(\w+)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?", d)
    base = m.group(1) if m else ""
    first = int(m.group(2)) if m and m.group(2) else None
    second = int(m.group(3)) if m and m.group(3) else 0
    present = [v for v in values if v is not None]
    if base in ("tinyint", "smallint", "int", "integer", "bigint"):
        # A value the declared type cannot hold widens the column, as a wider column would hold it.
        ints = [v for v in present if isinstance(v, int)]
        for kind, low, high in (("tinyint", 0, 255), ("smallint", -2**15, 2**15 - 1), ("int", -2**31, 2**31 - 1)):
            if INT_ORDER.index(kind) >= INT_ORDER.index("int" if base == "integer" else base) \
                    and all(low <= v <= high for v in ints):
                return Column(name, kind)
        return Column(name, "bigint")
    if base in ("numeric", "decimal"):
        return Column(name, "numeric", precision=first or 18, scale=second)
    if base in ("float", "real", "double"):
        return Column(name, "float")
    if base in ("datetime", "date", "time"):
        return Column(name, "datetime")
    if base in ("varchar", "char", "nvarchar", "nchar") and first:
        return Column(name, base, size=first)
    if present and all(isinstance(v, int) for v in present):
        big = any(not -2**31 <= v < 2**31 for v in present)
        return Column(name, "bigint" if big else "int")
    if present and all(isinstance(v, float) for v in present):
        return Column(name, "float")
    if present and all(isinstance(v, bytes) for v in present):
        return Column(name, "varbinary(max)")
    return Column(name, "nvarchar(max)")


# ---- Tokens ----

def b_varchar(text):
    data = text.encode("utf-16-le")
    return bytes([len(data) // 2]) + data


def us_varchar(text):
    data = text.encode("utf-16-le")
    return struct.pack("<H", len(data) // 2) + data


def done(token, status, command, count):
    return bytes([token]) + struct.pack("<HHQ", status, command, count)


DONE, DONEPROC, DONEINPROC = 0xFD, 0xFE, 0xFF
DONE_MORE, DONE_ERROR, DONE_COUNT, DONE_ATTN = 0x01, 0x02, 0x10, 0x20


def error_token(number, text, state=1, severity=16, line=1):
    body = struct.pack("<iBB", number, state, severity) + us_varchar(text) + b_varchar("VELUNDA-TDS") \
        + b_varchar("") + struct.pack("<i", line)
    return b"\xaa" + struct.pack("<H", len(body)) + body


def envchange(kind, new, old):
    body = bytes([kind]) + new + old
    return b"\xe3" + struct.pack("<H", len(body)) + body


def result_tokens(names, rows):
    """COLMETADATA and ROW tokens. A column whose values its type cannot hold (a text in an integer
    column, say, which SQLite allows and SQL Server does not) goes as nvarchar(max)."""
    columns, cells = [], []
    for i, (name, decl) in enumerate(names):
        values = [row[i] for row in rows]
        column = column_for(name, decl, values)
        try:
            encoded = [column.value(v) for v in values]
        except (ValueError, TypeError, OverflowError, decimal.InvalidOperation):
            column = Column(name, "nvarchar(max)")
            encoded = [column.value(v) for v in values]
        columns.append(column)
        cells.append(encoded)
    out = [b"\x81", struct.pack("<H", len(columns))]
    out += [c.metadata() for c in columns]
    for r in range(len(rows)):
        out.append(b"\xd1")
        out += [cells[c][r] for c in range(len(columns))]
    return b"".join(out)


# ---- Requests ----

class Reader:
    def __init__(self, data, pos=0):
        self.data, self.pos = data, pos

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("request ends early")
        b = self.data[self.pos : self.pos + n]
        self.pos += n
        return b

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def utf16(self, chars):
        return self.take(2 * chars).decode("utf-16-le")

    def plp(self):
        total = struct.unpack("<Q", self.take(8))[0]
        if total == PLP_NULL:
            return None
        parts = []
        while True:
            n = self.u32()
            if n == 0:
                return b"".join(parts)
            parts.append(self.take(n))


INT_TYPES = {1: "tinyint", 2: "smallint", 4: "int", 8: "bigint"}
FIXED_TYPES = {0x30: ("tinyint", 1), 0x34: ("smallint", 2), 0x38: ("int", 4), 0x7F: ("bigint", 8),
               0x32: ("bit", 1), 0x3E: ("float", 8), 0x3B: ("real", 4)}


def read_param(r):
    """One RPC parameter: (name, SQL Server type, value)."""
    name = r.utf16(r.u8())
    r.u8()  # status flags
    t = r.u8()
    if t in FIXED_TYPES:
        kind, n = FIXED_TYPES[t]
        raw = r.take(n)
        if kind in ("float", "real"):
            return name, kind, struct.unpack("<d" if n == 8 else "<f", raw)[0]
        return name, kind, int.from_bytes(raw, "little", signed=(kind not in ("tinyint", "bit")))
    if t in (0x26, 0x68):  # INTN, BITN
        r.u8()
        n = r.u8()
        kind = "bit" if t == 0x68 else INT_TYPES.get(n, "int")
        if n == 0:
            return name, (INT_TYPES.get(r.data[r.pos - 2], "int") if t == 0x26 else "bit"), None
        return name, kind, int.from_bytes(r.take(n), "little", signed=(kind not in ("tinyint", "bit")))
    if t == 0x6D:  # FLTN
        r.u8()
        n = r.u8()
        return name, "float", None if n == 0 else struct.unpack("<d" if n == 8 else "<f", r.take(n))[0]
    if t in (0x6A, 0x6C):  # DECIMALN, NUMERICN
        r.u8()
        precision, scale = r.u8(), r.u8()
        n = r.u8()
        kind = "numeric(%d,%d)" % (precision, scale)
        if n == 0:
            return name, kind, None
        sign = r.u8()
        units = int.from_bytes(r.take(n - 1), "little")
        value = decimal.Decimal(units if sign else -units).scaleb(-scale)
        return name, kind, int(value) if scale == 0 else str(value)
    if t in (0xE7, 0xEF, 0xA7, 0xAF):  # NVARCHAR, NCHAR, BIGVARCHAR, BIGCHAR
        size = r.u16()
        r.take(5)
        wide = t in (0xE7, 0xEF)
        kind = {0xE7: "nvarchar", 0xEF: "nchar", 0xA7: "varchar", 0xAF: "char"}[t]
        if size == 0xFFFF:
            data = r.plp()
            kind += "(max)"
        else:
            n = r.u16()
            data = None if n == 0xFFFF else r.take(n)
        if data is None:
            return name, kind, None
        return name, kind, data.decode("utf-16-le" if wide else "cp1252")
    if t in (0x63, 0x23):  # NTEXT, TEXT
        r.u32()
        r.take(5)
        n = r.u32()
        kind = "ntext" if t == 0x63 else "text"
        if n == 0xFFFFFFFF:
            return name, kind, None
        return name, kind, r.take(n).decode("utf-16-le" if t == 0x63 else "cp1252")
    raise ValueError("parameter type 0x%02X is not supported" % t)


def skip_all_headers(body):
    return struct.unpack("<I", body[:4])[0] if len(body) >= 4 else 0


# ---- Connections ----

class TlsChannel:
    """TLS over the socket through memory buffers, so that the handshake can travel inside TDS
    pre-login packets and the records after it straight on the socket."""

    def __init__(self, sock, context):
        self.sock = sock
        self.incoming, self.outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
        self.tls = context.wrap_bio(self.incoming, self.outgoing, server_side=True)

    def handshake_step(self, data):
        """Feeds the client's handshake bytes; returns (bytes to send back, whether it is done)."""
        self.incoming.write(data)
        try:
            self.tls.do_handshake()
            finished = True
        except ssl.SSLWantReadError:
            finished = False
        return self.outgoing.read(), finished

    def recv(self, n):
        while True:
            try:
                return self.tls.read(n)
            except ssl.SSLWantReadError:
                data = self.sock.recv(16384)
                if not data:
                    return b""
                self.incoming.write(data)
            except ssl.SSLZeroReturnError:
                return b""

    def sendall(self, data):
        self.tls.write(data)
        self.sock.sendall(self.outgoing.read())


ENCRYPT_OFF, ENCRYPT_ON, ENCRYPT_NOT_SUP = 0, 1, 2


class Session:
    def __init__(self, server, sock):
        self.server, self.sock = server, sock
        self.channel = sock  # the TLS channel while the session is encrypted
        self.encrypt_login_only = False
        self.packet_size = 4096
        self.db = None

    def run(self):
        try:
            while True:
                request = self.read_message()
                if request is None:
                    return
                kind, body, encrypted = request
                if kind == 0x12:
                    self.prelogin(body)
                elif kind == 0x10:
                    self.login(body, encrypted)
                elif kind == 0x01:
                    self.batch(body, encrypted)
                elif kind == 0x03:
                    self.rpc(body, encrypted)
                elif kind == 0x06:
                    self.server.record({"kind": "attention", "tls": encrypted})
                    self.send(0x04, done(DONE, DONE_ATTN, 0, 0))
                else:
                    return
        except (OSError, ssl.SSLError) as e:
            if isinstance(e, ssl.SSLError):
                self.server.record({"kind": "tls_failed", "reason": e.reason or str(e)})
            return
        except Exception:  # a request this server does not know: say so, drop the connection
            traceback.print_exc()
            return
        finally:
            if self.db:
                self.db.close()
            self.sock.close()

    def read_exact(self, n):
        data = b""
        while len(data) < n:
            part = self.channel.recv(n - len(data))
            if not part:
                return None
            data += part
        return data

    def read_message(self):
        """(packet type, body, whether it arrived inside TLS), or None at the end."""
        body = b""
        encrypted = self.channel is not self.sock
        while True:
            header = self.read_exact(8)
            if header is None:
                return None
            kind, status, length = header[0], header[1], struct.unpack(">H", header[2:4])[0]
            part = self.read_exact(length - 8)
            if part is None:
                return None
            body += part
            if self.encrypt_login_only and self.channel is not self.sock:
                self.channel = self.sock  # only the login's first packet is encrypted
            if status & 0x01:
                return kind, body, encrypted

    def send(self, kind, payload):
        room = self.packet_size - 8
        packets = []
        for i in range(0, max(len(payload), 1), room):
            chunk = payload[i : i + room]
            last = i + room >= len(payload)
            packets.append(struct.pack(">BBHHBB", kind, 0x01 if last else 0x00, len(chunk) + 8, 0, 1, 0) + chunk)
        self.channel.sendall(b"".join(packets))

    def prelogin(self, body):
        offered = None
        i = 0
        while i + 5 <= len(body) and body[i] != 0xFF:
            if body[i] == 0x01:
                offered = body[struct.unpack(">H", body[i + 1 : i + 3])[0]]
            i += 5
        tls = self.server.tls_context is not None and offered in (ENCRYPT_OFF, ENCRYPT_ON)
        answer = offered if tls else ENCRYPT_NOT_SUP
        self.server.record({"kind": "prelogin", "encryption": offered, "answer": answer})
        # VERSION 15.0, ENCRYPTION.
        options = [(0x00, bytes([15, 0, 0x07, 0xD0, 0, 0])), (0x01, bytes([answer]))]
        offset = 5 * len(options) + 1
        head, data = b"", b""
        for token, value in options:
            head += struct.pack(">BHH", token, offset + len(data), len(value))
            data += value
        self.send(0x04, head + b"\xff" + data)
        if tls:
            self.negotiate_tls(login_only=(answer == ENCRYPT_OFF))

    def negotiate_tls(self, login_only):
        """The TLS handshake inside pre-login packets; then TLS records straight on the socket,
        for the login's first packet alone or for the rest of the session."""
        channel = TlsChannel(self.sock, self.server.tls_context)
        finished = False
        while not finished:
            request = self.read_message()
            if request is None:  # a client that refused the certificate hangs up here
                self.server.record({"kind": "tls_failed", "reason": "the client left during the handshake"})
                raise OSError("the client left during the TLS handshake")
            kind, body, _ = request
            if kind != 0x12:
                raise ValueError("packet type 0x%02X during the TLS handshake" % kind)
            reply, finished = channel.handshake_step(body)
            if reply:
                self.send(0x12, reply)
        self.server.record({"kind": "tls", "version": channel.tls.version(),
                            "scope": "login" if login_only else "session"})
        self.channel = channel
        self.encrypt_login_only = login_only

    def login(self, body, encrypted):
        def text(field):
            offset, chars = struct.unpack("<HH", body[36 + 4 * field : 40 + 4 * field])
            return body[offset : offset + 2 * chars].decode("utf-16-le")

        self.packet_size = max(512, min(32767, struct.unpack("<I", body[8:12])[0] or 4096))
        database = text(8) or "master"
        # Password (field 2) is never read.
        self.server.record({"kind": "login", "tls": encrypted,
                            "tds_version": "%08x" % struct.unpack("<I", body[4:8])[0],
                            "workstation": text(0), "user": text(1), "application": text(3),
                            "server": text(4), "database": database})
        if self.server.refuse_logins:
            tokens = error_token(18456, "Login failed for user '%s'." % text(1), state=1, severity=14)
            self.send(0x04, tokens + done(DONE, DONE_ERROR, 0, 0))
            return
        self.db = Database(self.server.path, self.server.extension)
        loginack = bytes([1]) + bytes([0x74, 0, 0, 4]) + b_varchar("Microsoft SQL Server") + bytes([15, 0, 0x07, 0xD0])
        tokens = envchange(1, b_varchar(database), b_varchar("master"))
        tokens += envchange(7, bytes([5]) + LATIN1_CP1252, b"\x00")
        tokens += b"\xad" + struct.pack("<H", len(loginack)) + loginack
        tokens += envchange(4, b_varchar(str(self.packet_size)), b_varchar("4096"))
        tokens += done(DONE, 0, 0, 0)
        self.send(0x04, tokens)

    def batch(self, body, encrypted):
        sql = body[skip_all_headers(body) :].decode("utf-16-le")
        self.server.record({"kind": "batch", "tls": encrypted, "sql": sql})
        self.send(0x04, self.answer(sql, {}, DONE))

    def rpc(self, body, encrypted):
        r = Reader(body, skip_all_headers(body))
        n = r.u16()
        proc = {10: "sp_executesql"}.get(r.u16(), "?") if n == 0xFFFF else r.utf16(n)
        r.u16()  # option flags
        params = []
        while r.pos < len(r.data):
            params.append(read_param(r))
        record = {"kind": "rpc", "tls": encrypted, "proc": proc}
        if proc.lower() != "sp_executesql" or len(params) < 1:
            record["params"] = [{"name": p[0], "type": p[1], "value": p[2]} for p in params]
            self.server.record(record)
            tokens = error_token(2812, "Could not find stored procedure '%s'." % proc, 62, 16)
            self.send(0x04, tokens + done(DONEPROC, DONE_ERROR, 0, 0))
            return
        record["sql"] = params[0][2]
        record["declaration"] = params[1][2] if len(params) > 1 else ""
        # Values may come unnamed: they follow the declaration's order.
        declared = re.findall(r"(@\w+)\s", record["declaration"] + " ")
        values = params[2:]
        names = [p[0] or (declared[i] if i < len(declared) else "") for i, p in enumerate(values)]
        record["params"] = [{"name": n, "type": p[1], "value": p[2]} for n, p in zip(names, values)]
        self.server.record(record)
        values = {n: p[2] for n, p in zip(names, values)}
        tokens = self.answer(params[0][2], values, DONEINPROC)
        tokens += b"\x79" + struct.pack("<i", 0)  # RETURNSTATUS
        tokens += done(DONEPROC, 0, 0xE0, 0)
        self.send(0x04, tokens)

    def answer(self, sql, params, token):
        """The tokens of one statement's outcome; inside a procedure more tokens follow."""
        more = DONE_MORE if token == DONEINPROC else 0
        if re.match(r"\s*set\s", sql, re.I):
            return done(token, more, 0xC1, 0)
        try:
            names, rows = self.db.query(sql, params)
        except SqlError as e:
            return error_token(e.number, e.text) + done(token, more | DONE_ERROR, 0xC1, 0)
        return result_tokens(names, rows) + done(token, more | DONE_COUNT, 0xC1, len(rows))


class Server:
    def __init__(self, path, extension, log, tls_context, refuse_logins):
        self.path, self.extension, self.tls_context = path, extension, tls_context
        self.refuse_logins = refuse_logins
        self.log = open(log, "a", encoding="utf-8") if log else None
        self.lock = threading.Lock()

    def record(self, entry):
        if not self.log:
            return
        with self.lock:
            self.log.write(json.dumps(entry, ensure_ascii=False) + "\n")
            self.log.flush()


def tls_context(cert, key):
    if not cert:
        return None
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.maximum_version = ssl.TLSVersion.TLSv1_2  # FreeTDS 1.3 ends a TLS 1.3 handshake in pre-login
    context.load_cert_chain(cert, key)
    return context


def ssrp_answer(request, instance, port):
    """[MC-SQLR] SVR_RESP to CLNT_UCAST_INST (04 name 00) or CLNT_UCAST_EX (03) for our instance;
    None for any other request or name, which the Browser leaves unanswered."""
    if request[:1] == b"\x04":
        name = request[1:].split(b"\x00")[0].decode("latin-1")
        if name.upper() != instance.upper():
            return None
    elif request[:1] != b"\x03":
        return None
    data = ("ServerName;VELUNDA-TDS;InstanceName;%s;IsClustered;No;Version;15.0.2000.5;tcp;%d;;"
            % (instance, port)).encode("latin-1")
    return b"\x05" + struct.pack("<H", len(data)) + data


def serve_ssrp(udp, server, instance, port):
    while True:
        request, client = udp.recvfrom(1024)
        server.record({"kind": "ssrp", "request": request.hex()})
        answer = ssrp_answer(request, instance, port)
        if answer:
            udp.sendto(answer, client)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--db", required=True)
    parser.add_argument("--extension")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--log")
    parser.add_argument("--lifetime", type=float, default=300)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--instance")
    parser.add_argument("--refuse-logins", action="store_true")
    args = parser.parse_args()

    timer = threading.Timer(args.lifetime, lambda: os._exit(0))
    timer.daemon = True
    timer.start()

    server = Server(args.db, args.extension, args.log, tls_context(args.cert, args.key), args.refuse_logins)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(16)
    port = listener.getsockname()[1]
    ready = "PORT %d" % port
    if args.instance:
        udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        udp.bind(("127.0.0.1", 0))
        threading.Thread(target=serve_ssrp, args=(udp, server, args.instance, port), daemon=True).start()
        ready += " SSRP %d" % udp.getsockname()[1]
    print(ready, flush=True)
    while True:
        sock, _ = listener.accept()
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        threading.Thread(target=Session(server, sock).run, daemon=True).start()


if __name__ == "__main__":
    main()
