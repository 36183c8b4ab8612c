"""The Python client against Drevolta (DREVOLTA_PROGRAM) and its main program
(ZORVIK_PROGRAM): opening the example and reading its final depth
resolutions through "Drevolta.App" and "Drevolta.DepthResolutions"."""

import gc
import os
import select
import shutil
import signal
import subprocess
import tempfile
import unittest

import zorvik_automation as za

DREVOLTA = os.environ["DREVOLTA_PROGRAM"]
ZORVIK = os.environ["ZORVIK_PROGRAM"]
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


class DrevoltaAutomationTest(unittest.TestCase):
    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="dpt-", dir="/tmp")
        keys = ("XDG_RUNTIME_DIR", "ZORVIK_SETTINGS_DIR", "QT_QPA_PLATFORM")
        self.saved = {k: os.environ.get(k) for k in keys}
        os.environ["XDG_RUNTIME_DIR"] = self.base
        os.environ["ZORVIK_SETTINGS_DIR"] = os.path.join(self.base, "settings")
        os.environ["QT_QPA_PLATFORM"] = "offscreen"
        self.assertEqual(subprocess.call([ZORVIK, "-RegServerPerUser"]), 0)
        self.assertEqual(subprocess.call([DREVOLTA, "-RegServerPerUser"]), 0)
        self.file = os.path.join(self.base, "AuOnSi.xzvk")
        shutil.copy(EXAMPLE, self.file)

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

    def test_open_and_read_the_final_depth_resolutions(self):
        app = za.create("Drevolta.App")
        app.set_timeout(300)
        res = za.create("Drevolta.DepthResolutions")
        res.set_timeout(300)
        self.assertEqual(app.OLEUser, "")
        self.assertEqual(res.Count(), 0)
        self.assertFalse(app.Open(os.path.join(self.base, "missing.xzvk")))
        self.assertTrue(app.Open(self.file))
        self.assertEqual(app.FileName, self.file)
        count = res.Count()
        self.assertGreaterEqual(count, 2)
        titles = [res.Title(k) for k in range(1, count + 1)]
        gold = [k for k in range(1, count + 1) if "Au" in res.Reaction(k)]
        self.assertEqual(len(gold), 1, titles)
        k = gold[0]
        self.assertTrue(titles[k - 1].startswith(res.Reaction(k) + " : "))
        n = res.NodeCount(k)
        self.assertGreater(n, 1)
        self.assertEqual(res.NodeDepth(k, 1), 0.0)
        self.assertAlmostEqual(res.NodeDepth(k, n), 590.0, places=6)
        self.assertAlmostEqual(res.Resolution(k, 0.0), res.NodeResolution(k, 1))
        self.assertFalse(res.NodeBreak(k, n))
        app.OLEUser = "Script"
        self.assertEqual(za.create("Drevolta.App").OLEUser, "Script")
        del app, res


if __name__ == "__main__":
    unittest.main()
