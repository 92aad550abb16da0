"""Without a controlling terminal glowbug says so on standard error and ends with 1."""

import os
import subprocess
import unittest


class NoTerminal(unittest.TestCase):

    def test_needs_a_terminal(self):
        run = subprocess.run([os.environ["GLOWBUG"]], stdin=subprocess.DEVNULL,
                             capture_output=True, start_new_session=True, timeout=10)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr, b"glowbug: needs a terminal\n")
        self.assertEqual(run.stdout, b"")


if __name__ == "__main__":
    unittest.main()
