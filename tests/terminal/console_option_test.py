"""--graphics=console where the terminal is a pty: glowbug says so and ends with 1 before
drawing anything."""

import fcntl
import os
import subprocess
import termios
import unittest


def run_on_pty(args):
    controller, terminal = os.openpty()

    def take_terminal():
        os.setsid()
        fcntl.ioctl(terminal, termios.TIOCSCTTY, 0)

    try:
        run = subprocess.run([os.environ["GLOWBUG"]] + args, stdin=terminal, stdout=terminal,
                             stderr=subprocess.PIPE, preexec_fn=take_terminal, timeout=10)
        os.set_blocking(controller, False)
        try:
            shown = os.read(controller, 65536)
        except BlockingIOError:
            shown = b""
        return run, shown
    finally:
        os.close(controller)
        os.close(terminal)


class GraphicsOption(unittest.TestCase):

    def test_console_needs_a_virtual_console(self):
        run, shown = run_on_pty(["--graphics=console"])
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr,
                         b"glowbug: --graphics=console needs a Linux virtual console in text mode\n")
        self.assertEqual(shown, b"")


if __name__ == "__main__":
    unittest.main()
