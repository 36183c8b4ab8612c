"""The Python client against Brisolt (BRISOLT_PROGRAM): two objects of one
process share the data source, variants follow the type table, and the
spectrum comes back as an array from 0."""

import os
import subprocess
import unittest

import zorvik_automation as za
from server_test_case import ServerTestCase

SERVER = os.environ["BRISOLT_PROGRAM"]
CAM_FILE = os.environ["ZORVIK_TEST_CAM_FILE"]
CAM_L_CHANNELS = 0x20000007
REAL_TIME = 0x20000016


class BrisoltTest(ServerTestCase):
    server = SERVER
    end_seconds = 30

    def setUp(self):
        super().setUp()
        self.file = os.path.join(self.base, "run.cnf")
        self.assertEqual(subprocess.call([CAM_FILE, self.file, "1000"]), 0)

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
