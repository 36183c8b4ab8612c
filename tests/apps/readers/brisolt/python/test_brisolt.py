"""The Python client against Brisolt (BRISOLT_PROGRAM): two objects of one
process share the data source, variants follow the type table, and the
spectrum comes back as an array from 0."""

import gc
import os
import select
import shutil
import signal
import subprocess
import tempfile
import unittest

import zorvik_automation as za

SERVER = os.environ["BRISOLT_PROGRAM"]
CAM_FILE = os.environ["ZORVIK_TEST_CAM_FILE"]
CAM_L_CHANNELS = 0x20000007
REAL_TIME = 0x20000016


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


class BrisoltTest(unittest.TestCase):
    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="zbr-", dir="/tmp")
        self.saved = {k: os.environ.get(k) for k in ("XDG_RUNTIME_DIR", "ZORVIK_SETTINGS_DIR")}
        os.environ["XDG_RUNTIME_DIR"] = self.base
        os.environ["ZORVIK_SETTINGS_DIR"] = os.path.join(self.base, "settings")
        self.assertEqual(subprocess.call([SERVER, "-RegServerPerUser"]), 0)
        self.file = os.path.join(self.base, "run.cnf")
        self.assertEqual(subprocess.call([CAM_FILE, self.file, "1000"]), 0)

    def tearDown(self):
        gc.collect()  # releases the objects: the server ends
        folder = os.path.join(self.base, "zorvik")
        for name in os.listdir(folder) if os.path.isdir(folder) else []:
            if name.endswith(".sock"):
                pid = int(name[name.rindex("-") + 1:-5])
                if not wait_for_end(pid, 30):
                    os.kill(pid, signal.SIGKILL)
                    self.fail("server %d did not end" % pid)
        for p in za._started:
            p.wait(30)
        za._started.clear()
        for k, v in self.saved.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v
        shutil.rmtree(self.base, ignore_errors=True)

    def test_two_clients_one_source(self):
        a = za.create("Brisolt.CAMRuvanto")
        b = za.create("Brisolt.CAMRuvanto")
        a.set_timeout(120)
        b.set_timeout(120)
        self.assertTrue(a.OpenFileDataSource(self.file))
        self.assertEqual(a.GetLastError(), "")
        ok, channels = b.GetParam_Long(CAM_L_CHANNELS)
        self.assertTrue(ok)
        self.assertEqual(channels, 1000)

        ok, value = b.GetParam_Variant(CAM_L_CHANNELS, None)
        self.assertFalse(ok)
        self.assertIsNone(value)
        ok, value = b.GetParam_Variant(REAL_TIME, 0.0)
        self.assertTrue(ok)
        self.assertEqual(value, 3600.0)

        ok, spectrum = a.GetSpectrum(None)
        self.assertTrue(ok)
        self.assertEqual(spectrum.lbound, 0)
        self.assertEqual(spectrum.ubound, 1000)
        self.assertEqual(spectrum[0], 0)
        self.assertTrue(b.call("getspectrum", None))  # by name in any case
        self.assertTrue(b.CloseFileDataSource())
        ok, kept = a.GetSpectrum(spectrum)
        self.assertFalse(ok)
        self.assertEqual(kept, spectrum)
        self.assertNotEqual(a.GetLastError(), "")


if __name__ == "__main__":
    unittest.main()
