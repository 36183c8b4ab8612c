"""Client of the Zorvik automation servers, in pure Python (standard library only).

    import zorvik_automation as za
    app = za.create("Zorvik.App")
    app.OLEUser = "my script"             # a property put
    if app.OpenAs("/data/run12.xzvk", -1):  # a method
        app.CalculateSpectrum()
    ok, quotient, remainder = obj.Divide(17, 5)  # out parameters: a tuple
    obj.get("HasLayerRoughness", 2)        # an indexed get
    obj.put("HasLayerRoughness", 2, False) # index first, the value last

Objects are created by ProgID in a server process reached through a Unix
domain socket in the user's private runtime folder ($XDG_RUNTIME_DIR/zorvik,
else /tmp/zorvik-<uid>; mode 0700). The server is found as the C++ client
finds it: the registration in the settings store, this client's previous
server, the live servers of the class's library, else the registered program
started with "-Automation". See docs/automation.md.

Values: None is Empty, NULL is Null; bool, int (I4), float (R8), str, bytes
(a stream), datetime.datetime (an automation date), SafeArray, Variant for
the types Python has not (Variant("i2", 3), Variant("r4", 0.5), ...), and
AutoObject for object references.
"""

import base64
import datetime as _dt
import json
import math
import os
import re
import select
import socket
import stat
import struct
import subprocess
import time
import xml.etree.ElementTree as ET
import zlib

__all__ = ["create", "AutoObject", "AutomationError", "SafeArray", "Variant", "NULL",
           "START_TIMEOUT", "SYSTEM_SETTINGS_FILE", "array_bytes", "bmp_to_png"]

# Settings file of all users (the C++ programs take it from their install prefix).
SYSTEM_SETTINGS_FILE = "/usr/local/etc/zorvik/settings.xml"
# Seconds to wait for a server that this client started.
START_TIMEOUT = 30.0

_EPOCH = _dt.datetime(1899, 12, 30)
_I4_MIN, _I4_MAX = -2**31, 2**31 - 1

# Limits of a line of the wire, as the servers keep them.
MAX_LINE_BYTES = 64 << 20
MAX_NESTING = 64
MAX_VALUES = 2097152


class AutomationError(Exception):
    """A failed creation or call: code (as on the wire, signed 32 bits),
    source (a ProgID) and description; where the server names them, the
    member, the argument (1-based as written; a put's value last) and the
    type it expected (None otherwise). str(e) tells all of it."""

    def __init__(self, code, source, description, member=None, argument=None, expected=None):
        super().__init__(description)
        self.code = code
        self.source = source
        self.description = description
        self.member = member
        self.argument = argument
        self.expected = expected

    def __str__(self):
        text = self.description
        fields = [(k, getattr(self, k)) for k in ("member", "argument", "expected")]
        named = ["%s %s" % (k, v) for k, v in fields if v is not None]
        if named:
            text += " (" + ", ".join(named) + ")"
        return text

    @property
    def hresult(self):
        return self.code & 0xFFFFFFFF


class Variant:
    """A value of a type Python has not: vt is "i2", "ui1", "ui2", "ui4",
    "r4" or "null"."""

    __slots__ = ("vt", "value")

    def __init__(self, vt, value=None):
        self.vt = vt
        if vt == "r4" and value is not None and math.isfinite(value):
            value = struct.unpack("f", struct.pack("f", value))[0]
        self.value = value

    def __eq__(self, other):
        if not isinstance(other, Variant) or other.vt != self.vt:
            return False
        a, b = self.value, other.value
        return a == b or (isinstance(a, float) and isinstance(b, float) and
                          math.isnan(a) and math.isnan(b))

    def __hash__(self):
        return hash((self.vt, self.value))

    def __int__(self):
        return int(self.value)

    def __float__(self):
        return float(self.value)

    def __repr__(self):
        return "Variant(%r, %r)" % (self.vt, self.value)


NULL = Variant("null")


class SafeArray:
    """A safe array that keeps its lower bounds: SafeArray(1, [10, 20, 30]),
    SafeArray((1, 1), [[1, 2, 3], [4, 5, 6]], "r8"). vt is the element type
    ("variant" unless given)."""

    def __init__(self, lbound, data, vt="variant", ubound=None):
        self.lbound = lbound
        self.data = list(data)
        self.vt = vt
        self._ubound = ubound

    @property
    def dimensions(self):
        return 2 if isinstance(self.lbound, (tuple, list)) else 1

    @property
    def ubound(self):
        if self.dimensions == 1:
            return self.lbound + len(self.data) - 1
        if not self.data and self._ubound:
            return tuple(self._ubound)
        cols = len(self.data[0]) if self.data else 0
        return (self.lbound[0] + len(self.data) - 1, self.lbound[1] + cols - 1)

    def __getitem__(self, index):
        if self.dimensions == 1:
            return self.data[index - self.lbound]
        i, j = index
        return self.data[i - self.lbound[0]][j - self.lbound[1]]

    def __len__(self):
        return len(self.data)

    def __eq__(self, other):
        if not isinstance(other, SafeArray):
            return False
        return (self.vt == other.vt and _bounds(self.lbound) == _bounds(other.lbound) and
                _same(self.data, other.data))

    def __repr__(self):
        return "SafeArray(%r, %r, %r)" % (self.lbound, self.data, self.vt)


def _bounds(b):
    return tuple(b) if isinstance(b, (tuple, list)) else b


def _same(a, b):
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(_same(x, y) for x, y in zip(a, b))
    if isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b):
        return True
    return type(a) is type(b) and a == b


# ---------------------------------------------------------------- dates

def date_to_number(value):
    """Automation date (days since 1899-12-30) of a datetime."""
    day = (_dt.datetime(value.year, value.month, value.day) - _EPOCH).days
    seconds = value.hour * 3600 + value.minute * 60 + value.second + value.microsecond / 1e6
    t = seconds / 86400.0
    return day + t if day >= 0 else day - t


def number_to_date(days):
    whole = math.trunc(days)
    seconds = round(abs(days - whole) * 86400.0)
    return _EPOCH + _dt.timedelta(days=whole, seconds=seconds)


# ---------------------------------------------------------------- the wire

def _real(x, vt, tag_finite):
    if math.isnan(x):
        return {"vt": vt, "v": "NaN"}
    if math.isinf(x):
        return {"vt": vt, "v": "Infinity" if x > 0 else "-Infinity"}
    return {"vt": vt, "v": x} if tag_finite else x


def _encode(value):
    if value is None:
        return None
    if isinstance(value, bool):
        return value
    if isinstance(value, int):
        return value if _I4_MIN <= value <= _I4_MAX else float(value)
    if isinstance(value, float):
        return _real(value, "r8", False)
    if isinstance(value, str):
        return value
    if isinstance(value, Variant):
        if value.vt == "null":
            return {"vt": "null"}
        if value.vt == "r4":
            return _real(float(value.value), "r4", True)
        return {"vt": value.vt, "v": value.value}
    if isinstance(value, _dt.datetime):
        return {"vt": "date", "v": date_to_number(value), "iso": value.strftime("%Y-%m-%dT%H:%M:%S")}
    if isinstance(value, (bytes, bytearray)):
        return {"vt": "stream", "base64": base64.b64encode(bytes(value)).decode("ascii")}
    if isinstance(value, SafeArray):
        j = {"lbound": list(value.lbound) if value.dimensions == 2 else value.lbound, "vt": value.vt}
        if value.vt == "ui1" and value.dimensions == 1:
            j["base64"] = base64.b64encode(bytes(value.data)).decode("ascii")
            return j
        if value.dimensions == 2:
            j["data"] = [[_encode(e) for e in row] for row in value.data]
            if not value.data and value._ubound:
                j["ubound"] = list(value._ubound)
        else:
            j["data"] = [_encode(e) for e in value.data]
        return j
    if isinstance(value, (list, tuple)):
        return [_encode(e) for e in value]  # a variant array from 0
    if isinstance(value, AutoObject):
        return {"vt": "dispatch", "endpoint": value._endpoint, "object": value._id,
                "key": value._key, "class": value._progid}
    raise TypeError("no automation value: %r" % (value,))


def _decode_real(v):
    if isinstance(v, str):
        return {"NaN": math.nan, "Infinity": math.inf, "-Infinity": -math.inf}[v]
    return float(v)


def _element(e, vt):
    """An element of a typed array as a Python value."""
    value = _decode(e)
    if vt in ("i2", "ui1", "ui2", "ui4") and not isinstance(value, Variant):
        return Variant(vt, int(value))
    if vt == "r4" and not isinstance(value, Variant):
        return Variant("r4", float(value))
    if vt == "r8" and isinstance(value, int) and not isinstance(value, bool):
        return float(value)
    return value


def _decode(j):
    if j is None or isinstance(j, (bool, str)):
        return j
    if isinstance(j, int):
        return j if _I4_MIN <= j <= _I4_MAX else float(j)
    if isinstance(j, float):
        return j
    if isinstance(j, list):
        return SafeArray(0, [_decode(e) for e in j])
    if "lbound" in j:
        vt = j.get("vt", "variant")
        lb = j["lbound"]
        if "base64" in j:
            return SafeArray(lb, list(base64.b64decode(j["base64"])), vt)
        data = j.get("data", [])
        if isinstance(lb, list):
            return SafeArray(tuple(lb), [[_element(e, vt) for e in row] for row in data], vt,
                             j.get("ubound"))
        return SafeArray(lb, [_element(e, vt) for e in data], vt)
    vt = j.get("vt")
    if vt == "null":
        return NULL
    if vt == "r8":
        return _decode_real(j["v"])
    if vt == "r4":
        return Variant("r4", _decode_real(j["v"]))
    if vt == "date":
        return number_to_date(float(j["v"]))
    if vt == "stream":
        return base64.b64decode(j["base64"])
    if vt == "dispatch":
        return AutoObject(None, j["endpoint"], j["object"], j.get("class", ""), owned=False,
                          key=j.get("key", ""))
    if vt in ("i2", "ui1", "ui2", "ui4"):
        return Variant(vt, int(j["v"]))
    if vt == "bool":
        return bool(j["v"])
    if vt == "bstr":
        return str(j["v"])
    raise AutomationError(-2147352571, "", "Type mismatch.")


# ---------------------------------------------------------------- pictures

def array_bytes(value):
    """The bytes of a byte array (such as a thumbnail) or of a stream."""
    if isinstance(value, (bytes, bytearray)):
        return bytes(value)
    if isinstance(value, SafeArray) and value.dimensions == 1:
        return bytes(int(b) & 0xFF for b in value.data)
    raise ValueError("not a byte array")


def bmp_to_png(bmp):
    """A PNG file (RGB, 8 bits per channel) of an uncompressed BMP file of
    24 or 32 bits per pixel, as the thumbnails of the main program are."""
    bmp = array_bytes(bmp)
    if len(bmp) < 54 or bmp[:2] != b"BM":
        raise ValueError("not a BMP file")
    offset = struct.unpack_from("<I", bmp, 10)[0]
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", bmp, 18)
    if bits not in (24, 32) or compression not in (0, 3) or width <= 0 or height == 0:
        raise ValueError("unsupported BMP file")
    # Colour masks of 32-bit pixels (bit fields), else blue, green, red.
    masks = (0x00FF0000, 0x0000FF00, 0x000000FF)
    if bits == 32 and compression == 3:
        # Right after the 40 bytes of the basic header, also inside a longer one.
        masks = struct.unpack_from("<III", bmp, 54)
    shifts = [(m & -m).bit_length() - 1 if m else 0 for m in masks]
    stride = (width * bits // 8 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        src = y if height < 0 else abs(height) - 1 - y
        start = offset + src * stride
        row = bytearray(b"\0")  # filter type none
        for x in range(width):
            if bits == 24:
                b, g, r = bmp[start + 3 * x:start + 3 * x + 3]
            else:
                v = struct.unpack_from("<I", bmp, start + 4 * x)[0]
                r, g, b = ((v & m) >> s for m, s in zip(masks, shifts))
            row += bytes((r, g, b))
        rows.append(bytes(row))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, abs(height), 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


# ---------------------------------------------------------------- the runtime folder

def runtime_folder():
    xdg = os.environ.get("XDG_RUNTIME_DIR")
    return os.path.join(xdg, "zorvik") if xdg else "/tmp/zorvik-%d" % os.geteuid()


def _check_folder(create):
    folder = runtime_folder()
    if create:
        try:
            os.mkdir(folder, 0o700)
        except FileExistsError:
            pass
    st = os.lstat(folder)
    if not stat.S_ISDIR(st.st_mode) or st.st_uid != os.geteuid() or (st.st_mode & 0o7777) != 0o700:
        raise AutomationError(-2146959355, "", "The automation folder '%s' is refused: it must be a "
                              "folder of this user with mode 0700." % folder)
    return folder


def _peer_uid(sock):
    creds = sock.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
    return struct.unpack("3i", creds)[1]


class _Connection:
    def __init__(self, endpoint):
        self.endpoint = endpoint
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            self.sock.connect(endpoint)
            if _peer_uid(self.sock) != os.geteuid():
                raise PermissionError("the server is another user's")
        except BaseException:
            self.sock.close()
            raise
        self.buffer = bytearray()
        self.scanned = 0  # the buffer holds no line break before this
        self.next_id = 1
        self.broken = False

    def request(self, obj, member, kind, args, timeout, who, key=""):
        ident = self.next_id
        self.next_id += 1
        request = {"id": ident, "object": obj, "member": member, "kind": kind,
                   "args": [_encode(a) for a in args]}
        if obj != 0:
            request["key"] = key
        line = json.dumps(request, ensure_ascii=False)
        name = member if isinstance(member, str) else str(member)
        ended = "The automation server of '%s' ended during the call of '%s'." % (who, name)
        try:
            if self.broken:
                raise OSError()
            self.sock.sendall(line.encode("utf-8") + b"\n")
        except OSError:
            self.broken = True
            raise AutomationError(-2147417848, who, ended)
        deadline = None if timeout is None else time.monotonic() + timeout
        what = "The reply of the automation server of '%s'" % who
        while True:
            while True:
                end = self.buffer.find(b"\n", self.scanned)
                if end < 0:
                    self.scanned = len(self.buffer)
                    break
                raw = bytes(self.buffer[:end])
                del self.buffer[:end + 1]
                self.scanned = 0
                if len(raw) > MAX_LINE_BYTES:
                    self.broken = True
                    raise AutomationError(-2147024809, who, what + " is longer than 64 MiB.")
                reply = _parse_reply(raw, what, who)
                if reply.get("id") == ident:
                    return reply
                if reply.get("id") is None and "error" in reply:
                    self.broken = True  # the server refused the connection
                    return reply
            if len(self.buffer) > MAX_LINE_BYTES:
                self.broken = True
                self.buffer = bytearray()
                self.scanned = 0
                raise AutomationError(-2147024809, who, what + " is longer than 64 MiB.")
            wait = None if deadline is None else max(0.0, deadline - time.monotonic())
            ready, _, _ = select.select([self.sock], [], [], wait)
            if not ready:
                raise AutomationError(-2147417825, who, "The automation server of '%s' did not "
                                      "answer the call of '%s' within %s s." % (who, name, _seconds(timeout)))
            chunk = self.sock.recv(1 << 16)
            if not chunk:
                self.broken = True
                raise AutomationError(-2147417848, who, ended)
            self.buffer += chunk

    def post(self, obj, member, args):  # only to object 0
        """Sends a request whose reply is not awaited (dropped later)."""
        try:
            line = json.dumps({"id": self.next_id, "object": obj, "member": member, "kind": "call",
                               "args": args})
            self.next_id += 1
            self.sock.sendall(line.encode("utf-8") + b"\n")
        except OSError:
            self.broken = True


def _seconds(s):
    text = ("%.3f" % s).rstrip("0").rstrip(".")
    return text


_connections = {}
_previous = {}
_descriptions = {}
_started = []


def _connection(endpoint):
    c = _connections.get(endpoint)
    if c is None or c.broken:
        c = _Connection(endpoint)
        _connections[endpoint] = c
    return c


def _nesting(value):
    """The deepest nesting of lists and objects in a parsed value, walked
    without recursion."""
    deepest = 0
    stack = [(value, 1)]
    while stack:
        v, depth = stack.pop()
        if isinstance(v, (list, dict)):
            deepest = max(deepest, depth)
            if deepest > MAX_NESTING:
                break
            stack.extend((e, depth + 1) for e in (v.values() if isinstance(v, dict) else v))
    return deepest


def _parse_reply(raw, what, who):
    """One reply line as a dict; AutomationError for anything else."""
    deep = AutomationError(-2147024809, who, what + " is nested deeper than 64 levels.")
    try:
        reply = json.loads(raw.decode("utf-8", "replace"))
    except RecursionError:
        raise deep from None
    except ValueError:
        reply = None
    if _nesting(reply) > MAX_NESTING:
        raise deep
    if not isinstance(reply, dict):
        raise AutomationError(-2147024809, who, what + " is no JSON object.")
    return reply


def _raise_reply_error(reply, who):
    e = reply["error"]
    if not isinstance(e, dict):
        raise AutomationError(-2147024809, who, "The reply of the automation server of '%s' "
                              "is malformed." % who)
    raise AutomationError(e.get("code", -2147467259), e.get("source", who), e.get("description", ""),
                          e.get("member"), e.get("argument"), e.get("expected"))


def _decode_reply(value, who):
    """A value of a reply; AutomationError when it is no value of the wire."""
    try:
        return _decode(value)
    except AutomationError:
        raise
    except (KeyError, TypeError, ValueError, AttributeError, IndexError, RecursionError,
            OverflowError) as e:
        raise AutomationError(-2147352571, who, "The reply of the automation server of '%s' "
                              "holds no value of the wire." % who) from e


# ---------------------------------------------------------------- the settings store

def _settings_files():
    redirect = os.environ.get("ZORVIK_SETTINGS_DIR")
    if redirect:
        return [os.path.join(redirect, "user", "settings.xml"),
                os.path.join(redirect, "all-users", "settings.xml")]
    config = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.path.expanduser("~"), ".config")
    return [os.path.join(config, "zorvik", "settings.xml"), SYSTEM_SETTINGS_FILE]


def _registered_server(progid):
    path = ["software", "classes", progid.lower()]
    for name in _settings_files():
        try:
            node = ET.parse(name).getroot()
        except (OSError, ET.ParseError):
            continue
        for part in path:
            node = next((k for k in node.findall("key") if k.get("name", "").lower() == part), None)
            if node is None:
                break
        if node is None:
            continue
        for v in node.findall("value"):
            if v.get("name", "").lower() == "server" and (v.text or ""):
                return v.text
    raise AutomationError(-2147221164, progid, "The class '%s' is not registered." % progid)


# ---------------------------------------------------------------- creation

def _try_create(endpoint, progid):
    """The new object, or None when that server cannot give one."""
    try:
        c = _connection(endpoint)
    except ConnectionRefusedError:
        try:
            st = os.lstat(endpoint)
            if stat.S_ISSOCK(st.st_mode) and st.st_uid == os.geteuid():
                os.unlink(endpoint)  # stale: its server is gone
        except OSError:
            pass
        return None
    except OSError:
        return None
    try:
        reply = c.request(0, "Create", "call", [progid], None, progid)
    except AutomationError:
        return None
    if "error" in reply:
        if reply["error"].get("code") in (-2147221231, -2147221164):  # withdrawn, not offered
            return None
        _raise_reply_error(reply, progid)
    r = reply.get("result")
    if not isinstance(r, dict) or not isinstance(r.get("object"), int):
        return None
    return AutoObject(c, endpoint, r["object"], r.get("class", progid), owned=True,
                      key=r.get("key", ""))


def _live_endpoints(library, skip):
    folder = runtime_folder()
    pattern = re.compile(re.escape(library.lower()) + r"-\d+\.sock$")
    found = []
    try:
        names = os.listdir(folder)
    except OSError:
        return found
    for name in names:
        path = os.path.join(folder, name)
        if not pattern.match(name.lower()) or path == skip:
            continue
        try:
            st = os.lstat(path)
        except OSError:
            continue
        if stat.S_ISSOCK(st.st_mode) and st.st_uid == os.geteuid():
            found.append(path)
    return found


def _start_server(server, progid, library):
    folder = _check_folder(True)
    for p in list(_started):  # reap servers that ended
        if p.poll() is not None:
            _started.remove(p)
    try:
        process = subprocess.Popen([server, "-Automation"], stdin=subprocess.DEVNULL, close_fds=True)
    except OSError as e:
        raise AutomationError(-2146959355, progid, "The automation server of '%s' could not be "
                              "started: %s." % (progid, e.strerror))
    _started.append(process)
    endpoint = os.path.join(folder, "%s-%d.sock" % (library, process.pid))
    deadline = time.monotonic() + START_TIMEOUT
    while True:
        if os.path.exists(endpoint):
            return endpoint
        code = process.poll()
        if code is not None:
            raise AutomationError(-2146959355, progid, "The automation server of '%s' ended before "
                                  "it was ready (exit code %d)." % (progid, code))
        left = deadline - time.monotonic()
        if left <= 0:
            process.kill()
            process.wait()
            raise AutomationError(-2146959355, progid, "The automation server of '%s' did not start "
                                  "within %s s." % (progid, _seconds(START_TIMEOUT)))
        try:
            process.wait(min(left, 0.02))
        except subprocess.TimeoutExpired:
            pass


def create(progid):
    """Creates an object of the class ProgID; raises AutomationError."""
    server = _registered_server(progid)
    if os.path.exists(runtime_folder()):
        _check_folder(False)
    library = progid.split(".", 1)[0]
    previous = _previous.get(library.lower())
    candidates = ([previous] if previous else []) + _live_endpoints(library, previous)
    for endpoint in candidates:
        obj = _try_create(endpoint, progid)
        if obj is not None:
            _previous[library.lower()] = endpoint
            return obj
    for _ in range(3):
        endpoint = _start_server(server, progid, library)
        obj = _try_create(endpoint, progid)
        if obj is not None:
            _previous[library.lower()] = endpoint
            return obj
    raise AutomationError(-2146959355, progid, "The automation server of '%s' did not offer the "
                          "class." % progid)


# ---------------------------------------------------------------- objects

class AutoObject:
    """An automation object. Properties read and write as attributes,
    methods are callables; get, put and call reach any member by name (any
    case) or DISPID. The object is released with its last reference."""

    def __init__(self, connection, endpoint, object_id, progid, owned, key=""):
        d = self.__dict__
        d["_connection"] = connection
        d["_endpoint"] = endpoint
        d["_id"] = object_id
        d["_key"] = key
        d["_progid"] = progid
        d["_owned"] = owned
        d["_timeout"] = None

    def set_timeout(self, seconds):
        """Time-out of this object's calls; None: no limit (the default)."""
        self.__dict__["_timeout"] = seconds

    def _conn(self):
        c = self._connection
        if c is None or c.broken:
            c = _connection(self._endpoint)
            self.__dict__["_connection"] = c
        return c

    def _request(self, member, kind, args):
        reply = self._conn().request(self._id, member, kind, list(args), self._timeout, self._progid,
                                     self._key)
        if "error" in reply:
            _raise_reply_error(reply, self._progid)
        return reply

    def get(self, name, *index):
        return _decode_reply(self._request(name, "get", index).get("result"), self._progid)

    def put(self, name, *index_and_value):
        self._request(name, "put", index_and_value)

    def call(self, name, *args):
        return _decode_reply(self._request(name, "call", args).get("result"), self._progid)

    def describe(self):
        """The member table of the object's class."""
        key = (self._endpoint, self._progid.lower())
        if key not in _descriptions:
            reply = self._conn().request(0, "Describe", "call", [self._progid], self._timeout,
                                         self._progid)
            if "error" in reply:
                _raise_reply_error(reply, self._progid)
            _descriptions[key] = json.loads(reply["result"])
        return _descriptions[key]

    def _member(self, name):
        found = [m for m in self.describe()["members"] if m["name"].lower() == name.lower()]
        return found

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        found = self._member(name)
        method = next((m for m in found if m["kind"] == "method"), None)
        if method is not None:
            return _Method(self, method)
        return self.get(name)

    def __setattr__(self, name, value):
        if name.startswith("_"):
            self.__dict__[name] = value
        else:
            self.put(name, value)

    def __del__(self):
        try:
            if self._owned and self._connection is not None and not self._connection.broken:
                self._connection.post(0, "Release", [self._id])
        except Exception:
            pass

    def __eq__(self, other):
        return isinstance(other, AutoObject) and (self._endpoint, self._id) == (other._endpoint, other._id)

    def __hash__(self):
        return hash((self._endpoint, self._id))

    def __repr__(self):
        return "<AutoObject %s #%d>" % (self._progid, self._id)


class _Method:
    """A bound method: in and in/out parameters in order; with out or in/out
    parameters the result is the tuple (result, values given back...)."""

    def __init__(self, obj, member):
        self._obj = obj
        self._member = member

    def __call__(self, *args):
        params = self._member["params"]
        given = list(args)
        wire = []
        for p in params:
            if p["dir"] == "out":
                wire.append(None)
            elif given:
                wire.append(given.pop(0))
            else:
                break
        wire.extend(given)  # too many: the server says so
        reply = self._obj._request(self._member["name"], "call", wire)
        who = self._obj._progid
        result = _decode_reply(reply.get("result"), who)
        outs = [i for i, p in enumerate(params) if p["dir"] != "in"]
        if not outs:
            return result
        back = reply.get("out") or []
        return (result,) + tuple(_decode_reply(back[i], who) if i < len(back) else None
                                 for i in outs)
