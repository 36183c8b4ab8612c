"""A unittest case for the Python client against a server program of the
project: a runtime folder and a settings store of the test's own, the server
registered for the user there, and every server that the test started ended
(released, waited for, killed and reported when it does not end)."""

import gc
import os
import select
import shutil
import signal
import subprocess
import tempfile
import unittest

import zorvik_automation as za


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


class ServerTestCase(unittest.TestCase):
    server = None  # the program registered in setUp
    environment = {}  # further variables for the test's time
    end_seconds = 120  # how long a released server may take to end

    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="zst-", dir="/tmp")
        variables = dict(self.environment)
        variables["XDG_RUNTIME_DIR"] = self.base
        variables["ZORVIK_SETTINGS_DIR"] = os.path.join(self.base, "settings")
        self.saved = {k: os.environ.get(k) for k in variables}
        os.environ.update(variables)
        self.assertEqual(subprocess.call([self.server, "-RegServerPerUser"]), 0)

    def tearDown(self):
        gc.collect()  # releases the objects: their servers end
        folder = os.path.join(self.base, "zorvik")
        for name in os.listdir(folder) if os.path.isdir(folder) else []:
            if name.endswith(".sock"):
                pid = int(name[name.rindex("-") + 1:-5])
                if not wait_for_end(pid, self.end_seconds):
                    os.kill(pid, signal.SIGKILL)
                    self.fail("server %d did not end" % pid)
        for p in za._started:
            p.wait(self.end_seconds)
        za._started.clear()
        for k, v in self.saved.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v
        shutil.rmtree(self.base, ignore_errors=True)
