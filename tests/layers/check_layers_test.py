#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""scripts/check-layers.py on small planted trees that carry this tree's own
CONTRIBUTING.md: each case plants one source and says the line that the
check must print for it, or None when the include is allowed."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CHECK = os.path.join(ROOT, "scripts", "check-layers.py")

CASES = [
    # (planted file, its text, what the check prints, or None)
    ("engine/a.cpp", '#include "platform/files/host_path.hpp"\n', None),
    ("engine/a.cpp", '#include <string>\n#include "platform/screen/screen.hpp"\n',
     'engine/a.cpp:2: #include "platform/screen/screen.hpp": '
     "engine may include only platform/core, platform/files, not platform/screen"),
    ("platform/screen/a.cpp", '#include "platform/terminal/open_terminal.hpp"\n',
     "platform/screen may include only platform/core, platform/files, not platform/terminal"),
    ("platform/core/a.cpp", "#include <engine/conversion.hpp>\n",
     "platform/core/a.cpp:1: #include <engine/conversion.hpp>: "
     "platform/core may include only its own folder, not engine"),
    ("engine/a.cpp", "  #  include <fcntl.h>\n", "engine/a.cpp:1: #include <fcntl.h>: is refused in engine"),
    ("engine/tests/a_test.cpp", "#include <unistd.h>\n", None),
    ("platform/screen/a.cpp", "#include <ncursesw/curses.h>\n",
     "platform/screen/a.cpp:1: #include <ncursesw/curses.h>: "
     "is included only under platform/terminal, tests/harness"),
    ("platform/screen/tests/a_test.cpp", "#include <curses.h>\n", "is included only under"),
    ("platform/terminal/a.cpp", "#include <curses.h>\n", None),
    ("platform/files/a.cpp", '#include "platform/files/tests/temp_tree.hpp"\n',
     '#include "platform/files/tests/temp_tree.hpp": '
     "is test code, which the program's own code does not include"),
    ("platform/files/tests/a_test.cpp", '#include "tests/support/conversion/clock_example.hpp"\n',
     "platform/files and its tests may include only platform/core, tests/support, "
     "not tests/support/conversion"),
    ("ui/tests/a_test.cpp", '#include "platform/screen/tests/headless_terminal.hpp"\n', None),
    # tests/windows's arrows are test-only: the program never takes them.
    ("tests/windows/a_test.cpp", '#include "platform/terminal/open_terminal.hpp"\n', None),
    ("ui/a.cpp", '#include "tests/windows/wine_support.hpp"\n',
     "is test code, which the program's own code does not include"),
    ("tests/support/a.cpp", '#include "tests/support/conversion/xpk_builder.hpp"\n',
     "tests/support and its tests may include only their own folder, not tests/support/conversion"),
    ("tools/a.cpp", "#include <string>\n", "tools/a.cpp:1: is in no folder of the layer table"),
    ("ui/a.cpp", "#include XPK_HEADER\n", "ui/a.cpp:1: #include XPK_HEADER: names no file"),
    # A build tree is not the project's source.
    ("build-x/engine/a.cpp", "#include <curses.h>\n", None),
]


class CheckLayers(unittest.TestCase):
    def run_on(self, path, text):
        with tempfile.TemporaryDirectory() as tree:
            shutil.copy(os.path.join(ROOT, "CONTRIBUTING.md"), tree)
            os.makedirs(os.path.join(tree, "build-x"))
            open(os.path.join(tree, "build-x", "CMakeCache.txt"), "w").close()
            os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
            with open(os.path.join(tree, path), "w") as source:
                source.write(text)
            return subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True)

    def test_planted_includes(self):
        for path, text, expected in CASES:
            with self.subTest(path=path, text=text):
                result = self.run_on(path, text)
                if expected is None:
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertIn(expected, result.stdout)


if __name__ == "__main__":
    unittest.main()
