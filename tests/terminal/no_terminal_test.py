"""Without a controlling terminal glowbug says so on standard error and ends with 1, while
--help and --version, which never touch the terminal, answer as anywhere else."""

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

    def test_help_and_version_need_no_terminal(self):
        for option, head in (("--help", b"usage: glowbug "), ("--version", b"glowbug ")):
            with self.subTest(option=option):
                run = subprocess.run([os.environ["GLOWBUG"], option], stdin=subprocess.DEVNULL,
                                     capture_output=True, start_new_session=True, timeout=10)
                self.assertEqual(run.returncode, 0)
                self.assertTrue(run.stdout.startswith(head), run.stdout)
                self.assertEqual(run.stderr, b"")


if __name__ == "__main__":
    unittest.main()
