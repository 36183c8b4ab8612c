"""The Python client against the data-file reader server (ZORVIK_RUVANTO):
the shipped example read from its bytes."""

import gc
import os
import select
import shutil
import signal
import subprocess
import tempfile
import unittest

import zorvik_automation as za

PROGRAM = os.environ["ZORVIK_RUVANTO"]
EXAMPLE = os.environ["ZORVIK_EXAMPLE"]
za.START_TIMEOUT = 120.0  # the machine may be loaded


def wait_for_end(pid, seconds):
    try:
        fd = os.pidfd_open(pid)
    except OSError:
        return True
    try:
        ready, _, _ = select.select([fd], [], [], seconds)
        return bool(ready)
    finally:
        os.close(fd)


class RuvantoStreamTest(unittest.TestCase):
    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="zrv-", dir="/tmp")
        keys = ("XDG_RUNTIME_DIR", "ZORVIK_SETTINGS_DIR")
        self.saved = {k: os.environ.get(k) for k in keys}
        os.environ["XDG_RUNTIME_DIR"] = self.base
        os.environ["ZORVIK_SETTINGS_DIR"] = os.path.join(self.base, "settings")
        self.assertEqual(subprocess.call([PROGRAM, "-RegServerPerUser"]), 0)

    def tearDown(self):
        gc.collect()
        folder = os.path.join(self.base, "zorvik")
        for name in os.listdir(folder) if os.path.isdir(folder) else []:
            if name.endswith(".sock"):
                pid = int(name[name.rindex("-") + 1:-5])
                if not wait_for_end(pid, 120):
                    os.kill(pid, signal.SIGKILL)
                    self.fail("server %d did not end" % pid)
        for p in za._started:
            p.wait(120)
        za._started.clear()
        for k, v in self.saved.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v
        shutil.rmtree(self.base, ignore_errors=True)

    def test_the_example_from_its_bytes(self):
        reader = za.create("Ruvanto.ZorvikRuvanto")
        with open(EXAMPLE, "rb") as f:
            data = f.read()
        self.assertTrue(reader.ReadIDFStream(data))
        self.assertEqual(reader.Energy, 2000.0)
        self.assertAlmostEqual(reader.Theta, 165.0, places=9)
        self.assertEqual(reader.ProjectileName, "He")
        self.assertEqual(reader.TargetNumberOfLayers, 2)
        self.assertEqual(reader.TargetElements(2), "Si Au")
        with self.assertRaises(za.AutomationError) as e:
            reader.ReadZVKStream(12)
        self.assertIn("Type mismatch.", str(e.exception))
        del reader


if __name__ == "__main__":
    unittest.main()
