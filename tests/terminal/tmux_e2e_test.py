"""glowbug end to end in a tmux pane of 80x25, started from a shell as a person would.

The programs come from the environment: GLOWBUG (the terminal host) and GLOWBUG_TRACE (the
model, for the band's frames and the final screen).
"""

import json
import os
import re
import shutil
import signal as signal_module
import subprocess
import tempfile
import time
import unittest

GLOWBUG = os.environ.get("GLOWBUG", "")
TRACE = os.environ.get("GLOWBUG_TRACE", "")
NAME = os.path.basename(GLOWBUG)

LOW = "\u0020☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def cp437(code):
    if code < 0x20:
        return LOW[code]
    if code == 0x7F:
        return "⌂"
    if code == 0xFF:
        return " "
    return bytes([code]).decode("cp437")


def screen_rows(vram):
    return ["".join(cp437(vram[2 * (r * 80 + c)]) for c in range(80)).rstrip() for r in range(25)]


def trace(*args):
    out = subprocess.run([TRACE, "--vram"] + list(args), capture_output=True, text=True,
                         check=False).stdout
    return [json.loads(line) for line in out.splitlines()]


def model_end():
    """The model's run with a key ending its band: every picture of its wipe from the fourth
    row that falls on (the rows above the band's, so the same whatever the band showed), and
    the rows of the screen, the cursor and the code it ends with."""
    events = trace("--key", "1000:1e")
    steps = [screen_rows(bytes.fromhex(e["vram"])) for e in events
             if e["ev"] == "wait" and e["ms"] == 10]
    last = [e for e in events if e["ev"] == "exit"][-1]
    rows = screen_rows(bytes.fromhex(last["vram"]))
    return ({tuple(step) for step in steps[1 + 2 + 3:]}, rows,
            (last["cursor"]["row"], last["cursor"]["col"]), last["code"])


_BAND = []


def model_band_frames():
    """Every picture of one whole cycle of the model's band (400 frames of 28 ms)."""
    if not _BAND:
        events = trace("--limit", "11300")
        _BAND.append({tuple(screen_rows(bytes.fromhex(e["vram"]))) for e in events
                      if e["ev"] == "wait" and e["ms"] == 28})
    return _BAND[0]


class Pane:
    """A tmux server of its own with one 80x25 pane running a plain bash."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="glowbug-tmux-")
        self.socket = os.path.join(self.dir, "socket")
        shell = ("env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 HOME={0} PS1='$ ' "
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

    def clear(self):
        """Clears the pane and waits until it is clear, so that nothing of the last run is
        taken for the next one."""
        self.run("clear")
        self.wait_for(lambda: not any(r.strip() for r in self.rows()[1:]), "the clear pane")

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
        # The shell makes the file before stty writes its line into it.
        self.wait_for(lambda: (self.file("after") or "").endswith("\n"), "the program's end", 20)
        return int(self.file("rc"))


class EndToEnd(unittest.TestCase):

    def setUp(self):
        self.pane = Pane()

    def tearDown(self):
        self.pane.close()

    def assert_left_as_found(self):
        self.assertEqual(self.pane.file("before"), self.pane.file("after"), "stty -g changed")
        # tmux reads the pane's last bytes on its own time: a moment for the cursor to show.
        end = time.time() + 2
        while not self.pane.cursor()[2] and time.time() < end:
            time.sleep(0.05)
        self.assertTrue(self.pane.cursor()[2], "the cursor is hidden")

    def wait_for_band(self):
        # The band's text comes in from the right edge of the bottom three rows.
        self.pane.wait_for(lambda: len(self.pane.rows()) == 25 and
                           any(r.strip() for r in self.pane.rows()[22:]), "the band")

    def assert_shows_a_band_frame(self):
        # The pane at this moment, logo and band, is one of the pictures of the model's cycle.
        shown = tuple(r.rstrip() for r in self.pane.rows())
        if shown not in model_band_frames():
            self.fail("the pane is no frame of the model's band:\n" + "\n".join(shown))

    def start_band(self, program=GLOWBUG):
        self.pane.start(program)
        self.pane.wait_for(lambda: self.pane.program_pid(NAME) is not None, "the program")
        self.wait_for_band()
        self.assert_shows_a_band_frame()
        return self.pane.program_pid(NAME)

    def forget_run(self):
        for name in ("before", "after", "rc"):
            os.remove(self.pane.path(name))

    def test_final_screen_is_the_models(self):
        wipe, rows, cursor, code = model_end()
        self.start_band(GLOWBUG + " > {0}/stdout".format(self.pane.dir))
        self.pane.send("-l", "q")
        # Half a second into the 3.25 s of the wipe: the rows above the band's are falling.
        time.sleep(0.5)
        shown = tuple(r.rstrip() for r in self.pane.rows())
        if shown not in wipe:
            self.fail("the pane is no step of the model's wipe:\n" + "\n".join(shown))
        self.assertEqual(self.pane.finish(), code)
        shown = self.pane.rows()
        self.assertEqual(shown[:5], rows[:5])
        # The shell goes on where the cursor was left: rc's echo wrote nothing, the prompt
        # that follows stands at the model's cursor.
        self.assertEqual(cursor, (5, 0))
        self.assertEqual(shown[5], "$")
        self.assertEqual(self.pane.file("stdout"), "", "standard output was written")
        self.assert_left_as_found()

    def test_typed_keys_end_the_band_and_never_reach_the_shell(self):
        self.start_band()
        self.pane.send("-l", "abc")
        self.assertEqual(self.pane.finish(), 0)
        self.pane.wait_for(lambda: self.pane.rows()[5] == "$", "the prompt at row 5")
        self.assertIn("GLOWBUG", self.pane.rows()[0])
        time.sleep(0.3)
        self.assertEqual(self.pane.rows()[5], "$", "typed keys reached the shell")
        self.assert_left_as_found()

    def test_ctrl_c_is_a_key(self):
        self.start_band()
        self.pane.send("C-c")
        self.assertEqual(self.pane.finish(), 0)
        self.assertIn("GLOWBUG", self.pane.rows()[0])
        self.assert_left_as_found()

    def test_terminating_signals_restore_and_exit_128_plus_signal(self):
        # Every signal whose default action ends a process: the terminal is put back first,
        # then the signal ends the program as it would have.
        for signal in ("TERM", "HUP", "QUIT", "USR1", "USR2", "ALRM", "PIPE", "XCPU", "XFSZ",
                       "VTALRM", "PROF", "RTMIN"):
            number = getattr(signal_module, "SIG" + signal)
            with self.subTest(signal=signal):
                self.pane.clear()
                pid = self.start_band()
                subprocess.run(["kill", "-" + signal, str(pid)], check=True)
                self.assertEqual(self.pane.finish(), 128 + number)
                self.assert_left_as_found()
                # The prompt comes below the picture, not into it.
                self.pane.wait_for(lambda: self.pane.rows()[-1].startswith("$")
                                   or self.pane.rows()[-2].startswith("$"), "the prompt")
                self.forget_run()

    def test_answers_in_parts_and_reports_are_no_keys(self):
        pid = self.start_band()
        # A late answer of the device attributes in two reads with a pause between them, then
        # a cursor report nobody asked for: neither is a key, and the band runs on.
        self.pane.send("-H", "1b", "5b", "3f", "36")
        time.sleep(0.2)
        self.pane.send("-l", "2;22c")
        self.pane.send("-H", "1b", "5b", "31", "32", "3b", "34", "30", "52")
        time.sleep(1.0)
        self.assertEqual(self.pane.program_pid(NAME), pid, "an answer ended the band")
        self.assert_shows_a_band_frame()
        self.pane.send("-l", "x")
        self.assertEqual(self.pane.finish(), 0)
        self.assertIn("GLOWBUG", self.pane.rows()[0])
        self.assert_left_as_found()

    def test_refusals_leave_the_terminal_alone(self):
        for environment, message in (
                ("TERM=dumb", "glowbug: the terminal cannot place its cursor (TERM=dumb)\n"),):
            with self.subTest(environment=environment):
                self.pane.start("{0} {1} 2> {2}/stderr".format(environment, GLOWBUG,
                                                                self.pane.dir))
                self.assertEqual(self.pane.finish(), 1)
                self.assertEqual(self.pane.file("stderr"), message)
                self.assert_left_as_found()
                self.forget_run()

    def test_output_follows_the_locale_and_no_color(self):
        # Out of UTF-8 only 7-bit bytes, the line-drawing set switched off again at the end;
        # with NO_COLOR no colour at all, only bold, dim, reverse and blink.
        # A locale named but not installed still tells its character set by its name.
        for environment, seven_bit, monochrome in (("LANG=C", True, False),
                                                   ("LANG=xx_YY.UTF-8", False, False),
                                                   ("LANG=xx_YY.ISO-8859-1", True, False),
                                                   ("NO_COLOR=1", False, True),
                                                   ("LANG=C NO_COLOR=1", True, True)):
            with self.subTest(environment=environment):
                self.pane.clear()
                output = self.pane.path("output")
                self.pane.tmux("pipe-pane", "-o", "cat > " + output)
                self.pane.start(environment + " " + GLOWBUG)
                self.pane.wait_for(lambda: self.pane.program_pid(NAME) is not None,
                                   "the program")
                self.wait_for_band()
                self.pane.send("-l", "x")
                self.assertEqual(self.pane.finish(), 0)
                self.assert_left_as_found()
                self.pane.run("echo ready-{0}".format(len(environment)))
                self.pane.wait_for(lambda: "ready-{0}".format(len(environment)) in
                                   "\n".join(self.pane.rows()), "plain letters after the end")
                self.pane.tmux("pipe-pane")
                with open(output, "rb") as f:
                    written = f.read()
                self.assertIn(b"\x1b[2J", written)
                if seven_bit:
                    self.assertEqual([b for b in written if b >= 0x80], [])
                else:
                    self.assertIn("░".encode(), written)
                if monochrome:
                    for sgr in re.findall(rb"\x1b\[([0-9;:]*)m", written):
                        for parameter in sgr.split(b";"):
                            self.assertIn(parameter, (b"", b"0", b"1", b"2", b"5", b"7", b"22",
                                                      b"25", b"27"), sgr)
                self.forget_run()

    def test_sigint_from_outside_is_ctrl_break(self):
        pid = self.start_band()
        subprocess.run(["kill", "-INT", str(pid)], check=True)
        # The guard swallows Ctrl-Break, but its Ctrl going down is a key for the band: the
        # wipe and the credits follow, with no other key, and the program ends with 0.
        time.sleep(0.5)
        self.assertEqual(self.pane.program_pid(NAME), pid, "SIGINT ended the program")
        self.assertEqual(self.pane.finish(), 0)
        self.assertIn("GLOWBUG", self.pane.rows()[0])
        self.assertEqual(self.pane.rows()[5], "$")
        self.assert_left_as_found()

    def test_stop_and_continue(self):
        # A stopped job lets the rest of a command list run on: the program alone here, and
        # its exit code from fg.
        self.pane.run("stty -g > {0}/before".format(self.pane.dir))
        self.pane.wait_for(lambda: self.pane.file("before"), "stty before")
        self.pane.run(GLOWBUG)
        self.pane.wait_for(lambda: self.pane.program_pid(NAME) is not None, "the program")
        self.wait_for_band()
        pid = self.pane.program_pid(NAME)
        subprocess.run(["kill", "-TSTP", str(pid)], check=True)
        self.pane.wait_for(lambda: any("Stopped" in r for r in self.pane.rows()), "the stop")
        # While stopped, the shell has the terminal as it was, the cursor showing.
        self.pane.run("stty -g > {0}/stopped".format(self.pane.dir))
        self.pane.wait_for(lambda: self.pane.file("stopped"), "stty while stopped")
        self.assertEqual(self.pane.file("stopped"), self.pane.file("before"))
        self.assertTrue(self.pane.cursor()[2])
        self.pane.run("clear; fg; echo $? > {0}/rc; stty -g > {0}/after".format(self.pane.dir))
        # Raw mode again, and the picture redrawn: the whole of a band frame, nothing of
        # the shell's lines left in it.
        self.pane.wait_for(lambda: any(r.strip() for r in self.pane.rows()[22:]) and
                           not any("Stopped" in r or "fg" in r for r in self.pane.rows()),
                           "the redraw after fg")
        self.assert_shows_a_band_frame()
        self.pane.send("-l", "x")
        self.assertEqual(self.pane.finish(), 0)
        self.assertIn("GLOWBUG", self.pane.rows()[0])
        self.assert_left_as_found()

    def test_too_small_a_window_holds_the_show_with_a_notice_and_redraws(self):
        self.start_band()
        before = self.pane.rows()
        for columns, rows in (("60", "20"), ("80", "24"), ("79", "25")):
            self.pane.tmux("resize-window", "-x", columns, "-y", rows)
            notice = "glowbug needs 80x25 cells; this terminal has {0}x{1}".format(columns, rows)
            # One line saying what is needed and what there is, nothing of the show cut off.
            self.pane.wait_for(lambda: len(self.pane.rows()) == int(rows) and
                               self.pane.rows()[0].rstrip() == notice[:int(columns)] and
                               not any(r.strip() for r in self.pane.rows()[1:]), "the notice")
        self.pane.tmux("resize-window", "-x", "80", "-y", "25")
        self.pane.wait_for(lambda: len(self.pane.rows()) == 25, "the full window")
        time.sleep(0.3)
        self.assertEqual(self.pane.rows()[:22], before[:22])
        self.assert_shows_a_band_frame()
        self.pane.send("-l", "x")
        self.assertEqual(self.pane.finish(), 0)
        self.assert_left_as_found()

    def test_terminal_going_away_ends_the_program(self):
        # With the hang-up ignored (nohup), the end shows only as EIO on the terminal. In a
        # sanitizer build the leak check at exit stops the world by ptrace, which on a loaded
        # two-core machine can stall for good once the terminal is gone: it stays off here, the
        # exit path itself is what this test is about.
        self.pane.run("ASAN_OPTIONS=detect_leaks=0 bash -c 'trap \"\" HUP; {0}; echo $? > {1}/rc' "
                      "&>/dev/null".format(GLOWBUG, self.pane.dir))
        self.pane.wait_for(lambda: self.pane.program_pid(NAME) is not None, "the program")
        self.wait_for_band()
        pid = self.pane.program_pid(NAME)
        self.assertIsNotNone(pid)
        self.pane.tmux("kill-server")
        # Generous: on a loaded two-core machine a sanitizer build takes a while to notice.
        end = time.time() + 30
        while time.time() < end and self.pane.file("rc") is None:
            time.sleep(0.05)
        self.assertEqual(self.pane.file("rc"), "1\n")
        self.assertFalse(os.path.exists("/proc/%d" % pid), NAME + " still runs")


if __name__ == "__main__":
    unittest.main()
