"""The Python client against the data-file reader server (ZORVIK_RUVANTO):
the shipped example read from its bytes."""

import os
import unittest

import zorvik_automation as za
from server_test_case import ServerTestCase

PROGRAM = os.environ["ZORVIK_RUVANTO"]
EXAMPLE = os.environ["ZORVIK_EXAMPLE"]
za.START_TIMEOUT = 120.0  # the machine may be loaded


class RuvantoStreamTest(ServerTestCase):
    server = PROGRAM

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
