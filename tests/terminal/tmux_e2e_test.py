"""glowbug end to end in a tmux pane of 80x25, started from a shell as a person would.

The programs come from the environment: GLOWBUG (the terminal host), GLOWBUG_STANDIN (the
same host over a synthetic band that runs until a key, for the paths that need a running
show while the program has no band yet) and GLOWBUG_TRACE (the model, for the final screen).
"""

import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

GLOWBUG = os.environ.get("GLOWBUG", "")
STANDIN = os.environ.get("GLOWBUG_STANDIN", "")
TRACE = os.environ.get("GLOWBUG_TRACE", "")

LOW = "\u0020☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def cp437(code):
    if code < 0x20:
        return LOW[code]
    if code == 0x7F:
        return "⌂"
    if code == 0xFF:
        return " "
    return bytes([code]).decode("cp437")


def model_exit_screen():
    """The rows of the screen and the cursor the model ends with."""
    out = subprocess.run([TRACE, "--vram"], capture_output=True, text=True, check=False).stdout
    last = json.loads(out.strip().splitlines()[-1])
    vram = bytes.fromhex(last["vram"])
    rows = ["".join(cp437(vram[2 * (r * 80 + c)]) for c in range(80)).rstrip() for r in range(25)]
    return rows, (last["cursor"]["row"], last["cursor"]["col"]), last["code"]


def show_has_band():
    """Whether the program's own show runs a band (28 ms waits) yet."""
    out = subprocess.run([TRACE, "--limit", "2000"], capture_output=True, text=True,
                         check=False).stdout
    return sum(1 for line in out.splitlines() if '"ev":"wait"' in line) > 10


class Pane:
    """A tmux server of its own with one 80x25 pane running a plain bash."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="glowbug-tmux-")
        self.socket = os.path.join(self.dir, "socket")
        shell = ("env -i PATH=/usr/bin:/bin TERM=tmux-256color HOME={0} PS1='$ ' "
                 "bash --norc --noprofile").format(self.dir)
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", shell)
        self.tmux("set", "-g", "window-size", "manual")
        self.wait_for(lambda: self.rows()[0].startswith("$"), "the prompt")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket] + list(args), capture_output=True,
                              text=True, check=False).stdout

    def close(self):
        self.tmux("kill-server")
        shutil.rmtree(self.dir, ignore_errors=True)

    def send(self, *keys):
        self.tmux("send-keys", *keys)

    def run(self, command):
        self.send("-l", command)
        self.send("Enter")

    def rows(self):
        return self.tmux("capture-pane", "-p").split("\n")[:-1]

    def cursor(self):
        x, y, flag = self.tmux("display", "-p", "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(y), int(x), flag == "1"

    def file(self, name):
        path = os.path.join(self.dir, name)
        if not os.path.exists(path):
            return None
        with open(path) as f:
            return f.read()

    def path(self, name):
        return os.path.join(self.dir, name)

    def wait_for(self, predicate, what, timeout=10.0):
        end = time.time() + timeout
        while time.time() < end:
            if predicate():
                return
            time.sleep(0.05)
        raise AssertionError("timed out waiting for " + what + "; pane:\n" + "\n".join(self.rows()))

    def program_pid(self, name):
        """The pid of the process running `name` under this pane's shell, at any depth."""
        shell = self.tmux("display", "-p", "#{pane_pid}").strip()
        if not shell:
            return None
        pending, found = [shell], []
        while pending:
            out = subprocess.run(["pgrep", "-P", pending.pop()], capture_output=True,
                                 text=True).stdout
            pending += out.split()
            found += out.split()
        for pid in found:
            try:
                with open("/proc/%s/cmdline" % pid) as f:
                    if f.read().split("\0")[0].endswith(name):
                        return int(pid)
            except OSError:
                pass
        return None

    def start(self, program):
        """Runs `program` between two stty -g, its exit code into rc."""
        self.run("stty -g > {0}/before; {1}; echo $? > {0}/rc; stty -g > {0}/after".format(
            self.dir, program))

    def finish(self):
        self.wait_for(lambda: self.file("after") is not None, "the program's end", 20)
        return int(self.file("rc"))


class EndToEnd(unittest.TestCase):

    def setUp(self):
        self.pane = Pane()

    def tearDown(self):
        self.pane.close()

    def assert_left_as_found(self):
        self.assertEqual(self.pane.file("before"), self.pane.file("after"), "stty -g changed")
        self.assertTrue(self.pane.cursor()[2], "the cursor is hidden")

    def start_band(self, program):
        self.pane.start(program)
        name = os.path.basename(program)
        self.pane.wait_for(lambda: self.pane.program_pid(name) is not None, "the program")
        # The band's rows fill in from the right.
        self.pane.wait_for(lambda: len(self.pane.rows()) > 24 and self.pane.rows()[22].strip() != "",
                           "the band")
        return self.pane.program_pid(name)

    def test_final_screen_is_the_models(self):
        rows, cursor, code = model_exit_screen()
        self.pane.start(GLOWBUG + " > {0}/stdout".format(self.pane.dir))
        self.assertEqual(self.pane.finish(), code)
        shown = self.pane.rows()
        self.assertEqual(shown[:5], rows[:5])
        # The shell goes on where the cursor was left: rc's echo wrote nothing, the prompt
        # that follows stands at the model's cursor.
        self.assertEqual(cursor, (5, 0))
        self.assertEqual(shown[5], "$")
        self.assertEqual(self.pane.file("stdout"), "", "standard output was written")
        self.assert_left_as_found()

    def band_programs(self):
        programs = [STANDIN]
        if show_has_band():
            programs.append(GLOWBUG)
        return programs

    def test_typed_keys_end_the_band_and_never_reach_the_shell(self):
        for program in self.band_programs():
            with self.subTest(program=os.path.basename(program)):
                self.pane.run("clear")
                self.start_band(program)
                self.pane.send("-l", "abc")
                self.assertEqual(self.pane.finish(), 0)
                self.pane.wait_for(lambda: self.pane.rows()[5] == "$", "the prompt at row 5")
                self.assertIn("GLOWBUG", self.pane.rows()[0])
                time.sleep(0.3)
                self.assertEqual(self.pane.rows()[5], "$", "typed keys reached the shell")
                self.assert_left_as_found()
                for name in ("before", "after", "rc"):
                    os.remove(self.pane.path(name))

    def test_ctrl_c_is_a_key(self):
        self.start_band(STANDIN)
        self.pane.send("C-c")
        self.assertEqual(self.pane.finish(), 0)
        self.assert_left_as_found()

    def test_terminating_signals_restore_and_exit_128_plus_signal(self):
        for signal, number in (("TERM", 15), ("HUP", 1), ("QUIT", 3)):
            with self.subTest(signal=signal):
                self.pane.run("clear")
                pid = self.start_band(STANDIN)
                subprocess.run(["kill", "-" + signal, str(pid)], check=True)
                self.assertEqual(self.pane.finish(), 128 + number)
                self.assert_left_as_found()
                # The prompt comes below the picture, not into it.
                self.pane.wait_for(lambda: self.pane.rows()[-1].startswith("$")
                                   or self.pane.rows()[-2].startswith("$"), "the prompt")
                for name in ("before", "after", "rc"):
                    os.remove(self.pane.path(name))

    def test_sigint_from_outside_is_ctrl_break(self):
        pid = self.start_band(STANDIN)
        subprocess.run(["kill", "-INT", str(pid)], check=True)
        time.sleep(0.5)
        self.assertEqual(self.pane.program_pid(os.path.basename(STANDIN)), pid,
                         "SIGINT ended the program")
        self.assertIsNone(self.pane.file("rc"))
        self.pane.send("-l", "q")
        self.assertEqual(self.pane.finish(), 0)
        self.assert_left_as_found()

    def test_stop_and_continue(self):
        # A stopped job lets the rest of a command list run on: the program alone here, and
        # its exit code from fg.
        self.pane.run("stty -g > {0}/before".format(self.pane.dir))
        self.pane.wait_for(lambda: self.pane.file("before"), "stty before")
        self.pane.run(STANDIN)
        name = os.path.basename(STANDIN)
        self.pane.wait_for(lambda: self.pane.program_pid(name) is not None, "the program")
        self.pane.wait_for(lambda: self.pane.rows()[22].strip() != "", "the band")
        pid = self.pane.program_pid(name)
        subprocess.run(["kill", "-TSTP", str(pid)], check=True)
        self.pane.wait_for(lambda: any("Stopped" in r for r in self.pane.rows()), "the stop")
        # While stopped, the shell has the terminal as it was, the cursor showing.
        self.pane.run("stty -g > {0}/stopped".format(self.pane.dir))
        self.pane.wait_for(lambda: self.pane.file("stopped"), "stty while stopped")
        self.assertEqual(self.pane.file("stopped"), self.pane.file("before"))
        self.assertTrue(self.pane.cursor()[2])
        self.pane.run("clear; fg; echo $? > {0}/rc; stty -g > {0}/after".format(self.pane.dir))
        # Raw mode again, and the picture redrawn.
        self.pane.wait_for(lambda: self.pane.rows()[22].strip() != "" and
                           not any("Stopped" in r or "fg" in r for r in self.pane.rows()),
                           "the redraw after fg")
        self.pane.send("-l", "x")
        self.assertEqual(self.pane.finish(), 0)
        self.assertIn("GLOWBUG", self.pane.rows()[0])
        self.assert_left_as_found()

    def test_resize_shows_what_fits_and_redraws(self):
        self.start_band(STANDIN)
        before = self.pane.rows()
        self.pane.tmux("resize-window", "-x", "60", "-y", "20")
        self.pane.wait_for(lambda: len(self.pane.rows()) == 20, "the smaller window")
        time.sleep(0.3)
        small = self.pane.rows()
        # No wrapping, no scrolling: the logo's rows cut at 60 columns, in their places.
        self.assertEqual([r[:60].rstrip() for r in before[:20]], [r.rstrip() for r in small])
        self.pane.tmux("resize-window", "-x", "80", "-y", "25")
        self.pane.wait_for(lambda: len(self.pane.rows()) == 25, "the full window")
        time.sleep(0.3)
        self.assertEqual(self.pane.rows()[:22], before[:22])
        self.pane.send("-l", "x")
        self.assertEqual(self.pane.finish(), 0)
        self.assert_left_as_found()

    def test_terminal_going_away_ends_the_program(self):
        # With the hang-up ignored (nohup), the end shows only as EIO on the terminal.
        self.pane.run("bash -c 'trap \"\" HUP; {0}; echo $? > {1}/rc' &>/dev/null".format(
            STANDIN, self.pane.dir))
        name = os.path.basename(STANDIN)
        self.pane.wait_for(lambda: self.pane.rows()[22].strip() != "", "the band")
        pid = self.pane.program_pid(name)
        self.assertIsNotNone(pid)
        self.pane.tmux("kill-server")
        end = time.time() + 5
        while time.time() < end and self.pane.file("rc") is None:
            time.sleep(0.05)
        self.assertEqual(self.pane.file("rc"), "1\n")
        self.assertFalse(os.path.exists("/proc/%d" % pid), name + " still runs")


if __name__ == "__main__":
    unittest.main()
