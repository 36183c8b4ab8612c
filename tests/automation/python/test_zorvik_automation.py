"""The Python client against the automation test server (ZORVIK_TEST_AUTOMATION):
round trips of values, properties and methods, out parameters, errors."""

import datetime
import gc
import math
import os
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import unittest

import zorvik_automation as za

SERVER = os.environ["ZORVIK_TEST_AUTOMATION"]


def wait_for_end(pid, seconds):
    """True when process Pid ended within the time (waits on its pidfd)."""
    try:
        fd = os.pidfd_open(pid)
    except OSError:
        return True
    try:
        ready, _, _ = select.select([fd], [], [], seconds)
        return bool(ready)
    finally:
        os.close(fd)


class ClientTest(unittest.TestCase):
    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="zap-", dir="/tmp")
        self.saved = {k: os.environ.get(k) for k in ("XDG_RUNTIME_DIR", "ZORVIK_SETTINGS_DIR")}
        os.environ["XDG_RUNTIME_DIR"] = self.base
        os.environ["ZORVIK_SETTINGS_DIR"] = os.path.join(self.base, "settings")
        self.assertEqual(subprocess.call([SERVER, "-RegServerPerUser"]), 0)
        self.objects = []

    def tearDown(self):
        self.objects.clear()
        gc.collect()  # releases the objects: their servers end
        folder = os.path.join(self.base, "zorvik")
        for name in os.listdir(folder) if os.path.isdir(folder) else []:
            if name.endswith(".sock"):
                pid = int(name[name.rindex("-") + 1:-5])
                if not wait_for_end(pid, 10):
                    os.kill(pid, signal.SIGKILL)
                    self.fail("server %d did not end" % pid)
        for p in za._started:
            p.wait(10)
        za._started.clear()
        for k, v in self.saved.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v
        shutil.rmtree(self.base, ignore_errors=True)

    def create(self, progid):
        obj = za.create(progid)
        obj.set_timeout(20)  # a fault fails the test instead of hanging it
        self.objects.append(obj)
        return obj

    def test_values_make_the_round_trip(self):
        m = self.create("ZorvikTest.Multi")
        cases = [
            ("bounds 1..0", za.SafeArray(1, [], "r8"), "array(r8) 1..0"),
            ("bounds 0..-1", za.SafeArray(0, []), "array(variant) 0..-1"),
            ("1..3", za.SafeArray(1, [10, 20, 30], "i4"), "array(i4) 1..3"),
            ("2-D", za.SafeArray((1, 1), [[10.0, 20.0, 30.0], [40.0, 50.0, 60.0]], "r8"),
             "array(r8) 1..2 1..3"),
            ("NaN", math.nan, "r8"),
            ("+Infinity", math.inf, "r8"),
            ("-Infinity", -math.inf, "r8"),
            ("Empty", None, "empty"),
            ("Null", za.NULL, "null"),
            ("text", "×10¹⁵ ° µ", "bstr"),
            ("date 0", datetime.datetime(1899, 12, 30), "date"),
            ("I2", za.Variant("i2", -12), "i2"),
            ("UI4", za.Variant("ui4", 4000000000), "ui4"),
            ("R4", za.Variant("r4", 0.1), "r4"),
            ("Bool", True, "bool"),
            ("stream", b"\x00\x01\xff", "stream"),
        ]
        for label, value, vt in cases:
            with self.subTest(label):
                back = m.Echo(value)
                if isinstance(value, float) and math.isnan(value):
                    self.assertTrue(isinstance(back, float) and math.isnan(back))
                else:
                    self.assertEqual(back, value)
                    self.assertIs(type(back), type(value))
                self.assertEqual(m.TypeOf(value), vt)
        self.assertEqual(m.Sum(za.SafeArray((1, 1), [[1.0, 2.0], [3.0, 4.0]], "r8")), 10.0)
        self.assertEqual(m.AsInteger(True), -1, "a Boolean reads as the integer -1")
        self.assertIsNot(m.Echo(None), za.NULL, "Empty and Null stay apart")

    def test_properties_methods_and_out_parameters(self):
        s = self.create("ZorvikTest.Single")
        s.Emin = 250
        self.assertEqual(s.emin, 250.0)
        self.assertEqual(s.get(210), 250.0, "DISPID 210 is Emin")
        s.put("Item", 2, 7.5)
        self.assertEqual(s.get("Item", 2), 7.5)
        self.assertEqual(s.get("Item", 9), 0.0)
        self.assertEqual(s.Add(2), 3.0, "the optional B defaults to 1")
        self.assertEqual(s.Add(2, 5), 7.0)
        self.assertEqual(s.Divide(17, 5), (True, 3, 2))
        self.assertEqual(s.Twice(2.25), (None, 4.5))
        s.When = datetime.datetime(2023, 12, 15, 6, 0, 0)
        self.assertEqual(s.get("When"), datetime.datetime(2023, 12, 15, 6, 0, 0))
        s.Document = "Sample Θ".encode("utf-8")
        self.assertEqual(s.Text, "Sample Θ")
        self.assertEqual(s.Version, "1.0")

    def test_errors_raise_automation_error(self):
        s = self.create("ZorvikTest.Single")
        cases = [
            ("unknown name", lambda: s.call("Nothing"), 0x80020006,
             "Unknown name. 'Nothing' is no member of ZorvikTest.Single.", "Nothing", None, None),
            ("parameters", lambda: s.call("Add", 1, 2, 3), 0x8002000E,
             "Invalid number of parameters. 'Add' takes 1 to 2 (A, B), 3 given.", "Add", None,
             None),
            ("put on get-only", lambda: s.put("Version", "2"), 0x80020003,
             "Member not found. 'Version' is read only.", "Version", None, None),
            ("type", lambda: s.Add("many"), 0x80020005,
             "Type mismatch. Argument 1 of 'Add' takes r8, not the text \"many\".", "Add", 1, "r8"),
            ("put value", lambda: s.put("Item", 2, "x"), 0x80020005,
             "Type mismatch. Argument 2 of 'Item' (put) takes r8, not the text \"x\".", "Item", 2,
             "r8"),
            ("overflow", lambda: s.AsInteger(3e9), 0x8002000A,
             "Overflow. Argument 1 of 'AsInteger' takes i4, not the number 3000000000.",
             "AsInteger", 1, "i4"),
            ("exception", lambda: s.Fail("Layer 3 has no elements"), 0x8000FFFF,
             "Layer 3 has no elements", "Fail", None, None),
        ]
        for label, call, code, text, member, argument, expected in cases:
            with self.subTest(label):
                with self.assertRaises(za.AutomationError) as e:
                    call()
                self.assertEqual(e.exception.hresult, code)
                self.assertEqual(e.exception.description, text)
                self.assertEqual(e.exception.source, "ZorvikTest.Single")
                self.assertEqual((e.exception.member, e.exception.argument, e.exception.expected),
                                 (member, argument, expected))
                self.assertIn(text, str(e.exception))
                if member is not None:
                    self.assertIn("member " + member, str(e.exception))
        with self.assertRaises(za.AutomationError) as e:
            za.create("ZorvikTest.Nothing")
        self.assertEqual(str(e.exception), "The class 'ZorvikTest.Nothing' is not registered.")

    def test_replies_beyond_the_limits_raise_automation_error(self):
        m = self.create("ZorvikTest.Multi")
        nested = 1
        for _ in range(40):  # 42 levels asked; each array comes back as two levels
            nested = [nested]
        with self.assertRaises(za.AutomationError) as e:
            m.Echo(nested)
        self.assertEqual(e.exception.description, "The reply of the automation server of "
                         "'ZorvikTest.Multi' is nested deeper than 64 levels.")
        self.assertEqual(m.Add(1), 2.0, "the object still serves")
        # Replies of a server that is no server of ours: malformed, deep, endless.
        for label, reply, text in [
            ("deep", b"[" * 100000 + b"]" * 100000, "is nested deeper than 64 levels."),
            ("no JSON", b"{\"id\":1,", "is no JSON object."),
            ("no value", b"{\"id\":1,\"result\":{\"vt\":\"dispatch\"}}", "holds no value of the wire."),
            ("endless", b"[" * (za.MAX_LINE_BYTES + 10), "is longer than 64 MiB."),
        ]:
            with self.subTest(label):
                folder = os.path.join(self.base, "fake")
                os.makedirs(folder, exist_ok=True)
                path = os.path.join(folder, "fake-%s.sock" % label.replace(" ", ""))
                listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                listener.bind(path)
                listener.listen(1)
                obj = za.AutoObject(None, path, 1, "Fake.Thing", owned=False, key="k")
                pid = os.fork()
                if pid == 0:  # the fake server: one reply, whatever is asked
                    try:
                        conn, _ = listener.accept()
                        conn.recv(1 << 16)
                        conn.sendall(reply + b"\n")
                        conn.recv(1 << 16)
                    finally:
                        os._exit(0)
                listener.close()
                try:
                    with self.assertRaises(za.AutomationError) as e:
                        obj.get("Anything")
                    self.assertEqual(e.exception.description,
                                     "The reply of the automation server of 'Fake.Thing' " + text)
                finally:
                    c = za._connections.pop(path, None)
                    if c is not None:
                        c.sock.close()
                    os.waitpid(pid, 0)

    def test_processes_and_copies(self):
        a = self.create("ZorvikTest.Single")
        b = self.create("ZorvikTest.Single")
        self.assertNotEqual(a.ProcessId, b.ProcessId)
        self.assertEqual(self.create("ZorvikTest.Other").ProcessId, b.ProcessId)
        m1, m2 = self.create("ZorvikTest.Multi"), self.create("ZorvikTest.Multi")
        self.assertEqual(m1.ProcessId, m2.ProcessId)
        a.Text = "from a"
        self.assertTrue(b.Copy(a))
        self.assertEqual(b.Text, "from a")
        b.Text = "nested"
        self.assertTrue(b.CopyTo(a))
        self.assertEqual(a.Text, "nested")

    def test_a_set_time_out_fails_with_its_message(self):
        m = self.create("ZorvikTest.Multi")
        m.set_timeout(0.2)
        with self.assertRaises(za.AutomationError) as e:
            m.Slow(600)
        self.assertEqual(str(e.exception), "The automation server of 'ZorvikTest.Multi' did not "
                         "answer the call of 'Slow' within 0.2 s.")
        m.set_timeout(None)
        self.assertTrue(m.Slow(600), "without a time-out the longer call succeeds")

    def test_only_a_private_folder_and_live_sockets_are_used(self):
        folder = os.path.join(self.base, "zorvik")
        os.mkdir(folder, 0o755)
        os.chmod(folder, 0o755)
        with self.assertRaises(za.AutomationError) as e:
            za.create("ZorvikTest.Single")
        self.assertIn("mode 0700", str(e.exception))
        os.chmod(folder, 0o700)
        stale = os.path.join(folder, "ZorvikTest-999999999.sock")
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        sock.bind(stale)
        sock.close()  # bound, never listening: what a crashed server leaves
        self.assertGreater(self.create("ZorvikTest.Single").ProcessId, 0)
        self.assertFalse(os.path.exists(stale))

    def test_the_server_ends_at_the_last_release(self):
        s = za.create("ZorvikTest.Single")
        pid = s.ProcessId
        del s
        gc.collect()
        self.assertTrue(wait_for_end(pid, 10))


if __name__ == "__main__":
    unittest.main()


PROGRAM = os.environ.get("ZORVIK_PROGRAM")


@unittest.skipUnless(PROGRAM, "ZORVIK_PROGRAM names no main program")
class ZorvikAppTest(ClientTest):
    """The main program spawned as a hidden server, as a user's script drives it."""

    def setUp(self):
        super().setUp()
        self.assertEqual(subprocess.call([PROGRAM, "-RegServerPerUser"]), 0)
        self.timeout = za.START_TIMEOUT
        za.START_TIMEOUT = 120.0  # a loaded machine starts the program slowly

    def tearDown(self):
        za.START_TIMEOUT = self.timeout
        super().tearDown()

    def test_the_window_members_read_back_what_was_put(self):
        app = za.create("Zorvik.App")
        self.objects.append(app)
        self.assertEqual(app.OLEUser, "")
        self.assertFalse(app.Visible)
        for member, value in [("Left", 100), ("Top", 50), ("Width", 900), ("Height", 620),
                              ("LegendVisible", False), ("LegendOutsideOfChart", True),
                              ("TopAxisCaption", "Energie [keV]"), ("ToolbarVisible", False),
                              ("MenuVisible", False), ("StatusbarVisible", False),
                              ("TargetOutItemVisible", True), ("BorderStyle", 1)]:
            setattr(app, member, value)
            self.assertEqual(getattr(app, member), value, member)
        app.BorderStyle = 2
        self.assertEqual(app.BorderStyle, 1, "2 is no frame style")
        app.ControlsVisible = True
        self.assertEqual([app.ToolbarVisible, app.MenuVisible, app.StatusbarVisible],
                         [True, True, True])
        with self.assertRaises(za.AutomationError) as e:
            app.ControlsVisible
        self.assertEqual(e.exception.description, "Member not found. 'ControlsVisible' is write only.")
        self.assertFalse(app.Visible, "the puts do not show the window")
        app.Show()
        self.assertTrue(app.Visible)
        app.Hide()
        self.assertFalse(app.Visible)

    def test_the_chart_as_png(self):
        app = za.create("Zorvik.App")
        self.objects.append(app)
        png = za.bmp_to_png(app.GetThumbnailAsVariant(300))
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(int.from_bytes(png[16:20], "big"), 300)
