"""The include check of scripts/include-graph on small trees of its own."""

import importlib.machinery
import importlib.util
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "include-graph")


def load_script():
    loader = importlib.machinery.SourceFileLoader("include_graph", SCRIPT)
    spec = importlib.util.spec_from_loader("include_graph", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


graph = load_script()


def make_tree(root, files):
    """files: path -> list of included paths."""
    for path, included in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write("#pragma once\n" if path.endswith(".h") else "")
            for name in included:
                f.write(f'#include "{name}"\n')
    # Every included file exists, so that the include resolves.
    for path, included in files.items():
        for name in included:
            if name.startswith("../"):
                name = os.path.normpath(os.path.join(os.path.dirname(path), name))
            full = os.path.join(root, name)
            if not os.path.exists(full):
                os.makedirs(os.path.dirname(full), exist_ok=True)
                open(full, "w").close()


# (what, files, expected fault texts: each must appear in one fault; none
# when the tree keeps the rules)
CASES = [
    ("downward includes keep the rules",
     {"core/A.cpp": ["platform/P.h", "core/A.h"],
      "simulation/S.cpp": ["physics/transport/T.h", "physics/nuclear/N.h"],
      "apps/x/main.cpp": ["gui/dialogs/D.h", "engines/rmatrix/R.h", "automation/O.h"],
      "tests/core/A_test.cpp": ["core/A.h", "tests/core/Support.h"]},
     []),
    ("an upward include",
     {"platform/P.cpp": ["core/A.h"]},
     ["platform/P.cpp:1: includes core/A.h, a floor above"]),
    ("the sub-floors of physics keep their order",
     {"physics/nuclear/N.cpp": ["physics/transport/T.h"]},
     ["physics/nuclear/N.cpp:1: includes physics/transport/T.h, a floor above"]),
    ("the windows' shell lies below the dialogs",
     {"gui/main/M.cpp": ["gui/dialogs/D.h"]},
     ["gui/main/M.cpp:1: includes gui/dialogs/D.h, a floor above"]),
    ("folders of one floor include each other one way",
     {"formats/idf/I.cpp": ["formats/idf/I.h", "formats/spectra/S.h", "formats/R.h"],
      "formats/spectra/X.cpp": ["formats/idf/J.h"]},
     []),
    ("two files of different folders include each other",
     {"formats/idf/I.cpp": ["formats/idf/I.h", "formats/spectra/S.h"],
      "formats/spectra/S.cpp": ["formats/spectra/S.h", "formats/idf/I.h"]},
     ["formats/idf/I and formats/spectra/S include each other across folders"]),
    ("two files of one folder that include each other are no fault of this check",
     {"simulation/A.cpp": ["simulation/B.h"], "simulation/B.cpp": ["simulation/A.h"]},
     []),
    ("a program floor includes an engine",
     {"simulation/S.cpp": ["engines/reaction/core/E.h"]},
     ["simulation/S.cpp:1: includes engines/reaction/core/E.h across the line"]),
    ("an engine includes a program floor",
     {"engines/reaction/core/E.cpp": ["core/A.h"]},
     ["engines/reaction/core/E.cpp:1: includes core/A.h across the line"]),
    ("the engine families keep their order",
     {"engines/reaction/core/E.cpp": ["engines/rmatrix/R.h"]},
     ["engines/reaction/core/E.cpp:1: includes engines/rmatrix/R.h, a floor above"]),
    ("the program includes nothing of the tests",
     {"gui/main/M.cpp": ["tests/gui/Support.h"]},
     ["gui/main/M.cpp:1: includes tests/gui/Support.h, which only tests and tools may"]),
    ("a folder of sources that no floor names",
     {"widgets/W.cpp": ["core/A.h"]},
     ["widgets/: a folder of sources that no floor names"]),
    ("an include relative to the file's own folder",
     {"core/sub/A.cpp": ["../../simulation/S.h"]},
     ["core/sub/A.cpp:1: includes simulation/S.h, a floor above"]),
]


class IncludeCheck(unittest.TestCase):
    def test_cases(self):
        for what, files, expected in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                make_tree(root, files)
                faults = graph.check(root)
                if not expected:
                    self.assertEqual(faults, [])
                for text in expected:
                    self.assertTrue(any(text in f for f in faults), f"{text!r} not in {faults}")
                self.assertEqual(len(faults), len(expected), faults)

    def test_table_counts_include_lines_between_folders(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"core/A.cpp": ["platform/P.h", "platform/Q.h", "core/A.h"],
                             "simulation/S.cpp": ["core/A.h"]})
            table = graph.table(root)
            self.assertIn("| core | platform 2 |", table)
            self.assertIn("| simulation | core 1 |", table)
            self.assertIn("| platform | (nothing of the house) |", table)
            # Lowest floor first.
            self.assertLess(table.index("| platform |"), table.index("| simulation |"))


if __name__ == "__main__":
    sys.exit(unittest.main())
