"""The Python client against the main program (ZORVIK_PROGRAM): element
properties of a target layer given as safe arrays with their own bounds."""

import os
import unittest

import zorvik_automation as za
from server_test_case import ServerTestCase

PROGRAM = os.environ["ZORVIK_PROGRAM"]
za.START_TIMEOUT = 120.0  # the machine may be loaded


class TargetArraysTest(ServerTestCase):
    server = PROGRAM
    environment = {"QT_QPA_PLATFORM": "offscreen"}

    def test_element_properties_follow_the_array_bounds(self):
        target = za.create("Zorvik.Target")
        target.set_timeout(300)
        self.assertTrue(target.DeleteAllLayer())
        self.assertTrue(target.AddLayer())
        self.assertTrue(target.AddLayer())
        # Bounds 1..2: the two new elements are iron and oxygen.
        self.assertTrue(target.AddElementProperties(
            1, za.SafeArray(1, [26, 8], "i4"), za.SafeArray(1, [0.4, 0.6], "r8")))
        self.assertEqual(target.get("ElementName", 1, 1), "Fe")
        self.assertEqual(target.get("ElementName", 1, 2), "O ")
        self.assertAlmostEqual(target.get("ElementConcentration", 1, 1), 0.4)
        self.assertAlmostEqual(target.get("ElementConcentration", 1, 2), 0.6)
        # Bounds 0..1: two elements appended, entry 0 lost, element 2 empty.
        self.assertTrue(target.AddElementProperties(
            2, za.SafeArray(0, [26, 8], "i4"), za.SafeArray(0, [0.4, 0.6], "r8")))
        self.assertEqual(target.get("NumberOfElements", 2), 2)
        self.assertEqual(target.get("ElementName", 2, 1), "O ")
        self.assertAlmostEqual(target.get("ElementConcentration", 2, 1), 0.6)
        self.assertEqual(target.get("ElementName", 2, 2), "XX")
        self.assertEqual(target.get("ElementConcentration", 2, 2), 0.0)
        z = target.get("ElementZArray", 1)
        self.assertEqual((z.lbound, z.ubound, z.vt, z.data), (1, 2, "i4", [26, 8]))
        self.assertEqual(target.get("ElementZArray", 0).ubound, 0)
        self.assertIsNone(target.get("ElementConcentrationArray", 0))
        del target


if __name__ == "__main__":
    unittest.main()
