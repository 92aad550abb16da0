#!/usr/bin/env python3
"""tools/dosbox with the real DOSBox on the X display (label dosbox): the window it opens and
the picture in it, measured from the window's own pixels (xwd), as tools/dosbox says them:
the VGA's 720x400 scaled to 960 pixels wide with its dots square (960x533; DOSBox 0.74 never
stretches a text mode to 4:3), the program's picture filling the window from the top row of
the logo to the band at its foot.

usage: dosbox_window_test.py TOOLS_DOSBOX GLOWBUG.COM (DISPLAY set)"""
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

SCRIPT = GLOWBUG = None
WIDTH, HEIGHT = 960, 533  # 720x400 at 4/3, the shape kept


def window_of(script, deadline):
    """The DOSBox window of tools/dosbox's shell `script` (DOSBox runs under it); an
    AssertionError once the deadline passes or the shell has ended."""
    pid, seen = script.pid, []
    while time.monotonic() < deadline and script.poll() is None:
        found = subprocess.run(["xdotool", "search", "--name", "DOSBox"], capture_output=True,
                               text=True)
        for window in found.stdout.split():
            owner = subprocess.run(["xdotool", "getwindowpid", window], capture_output=True,
                                   text=True).stdout.strip()
            if owner and is_descendant(int(owner), pid):
                return window
            seen.append((window, owner))
        time.sleep(0.2)
    raise AssertionError("no DOSBox window of process %d appeared; windows seen: %s"
                         % (pid, sorted(set(seen))[:10]))


def is_descendant(child, parent):
    while child > 1:
        if child == parent:
            return True
        try:
            with open("/proc/%d/stat" % child) as stat:
                child = int(stat.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            return False
    return False


def xwd_rows(window):
    """The window's picture as rows of (r, g, b) tuples, read from xwd's dump."""
    data = subprocess.run(["xwd", "-silent", "-id", window], capture_output=True,
                          check=True, timeout=30).stdout
    header = struct.unpack(">25I", data[:100])
    size, width, height = header[0], header[4], header[5]
    byte_order, bits, line = header[7], header[11], header[12]
    colours = header[19]
    if bits != 32:
        raise AssertionError("xwd gave %d bits a pixel" % bits)
    start = size + colours * 12
    rows = []
    for y in range(height):
        row = data[start + y * line:start + y * line + width * 4]
        if byte_order == 0:  # LSB first: B G R x
            rows.append([(row[i + 2], row[i + 1], row[i]) for i in range(0, len(row), 4)])
        else:
            rows.append([(row[i + 1], row[i + 2], row[i + 3]) for i in range(0, len(row), 4)])
    return rows


def end_group(script):
    try:
        os.killpg(script.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass  # ended already: DOSBox could not start
    script.wait(30)


@unittest.skipUnless(os.environ.get("DISPLAY"), "needs an X display")
class DosboxWindow(unittest.TestCase):
    def start(self, work):
        """tools/dosbox started, and the log of what it and DOSBox say."""
        log = open(os.path.join(work, "log"), "w+")
        self.addCleanup(log.close)
        script = subprocess.Popen([SCRIPT, GLOWBUG], env=dict(os.environ, TMPDIR=work),
                                  stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        # DOSBox, left at its prompt, is ended with the shell around it; SDL takes SIGTERM for
        # a quit it may never act on, so the whole group is killed.
        self.addCleanup(end_group, script)
        return script, log

    def picture(self, work):
        """The window's rows once the band runs (the logo above, the band at the foot), or
        None when DOSBox could not open the display."""
        script, log = self.start(work)
        # DOSBox makes its window again as the program sets its mode.
        deadline = time.monotonic() + 30
        while True:
            try:
                rows = xwd_rows(window_of(script, deadline))
            except subprocess.CalledProcessError:
                continue
            except AssertionError as fault:
                log.seek(0)
                said = log.read()
                if "Couldn't open X11 display" in said:
                    return None
                raise AssertionError("%s\nDOSBox said:\n%s" % (fault, said[-2000:]))
            lit = [y for y, row in enumerate(rows) if any(p != (0, 0, 0) for p in row[::4])]
            # Before the program sets its mode DOSBox shows its own prompt in another size.
            if (len(rows[0]) == WIDTH and lit and lit[-1] > 0.85 * len(rows)) or \
                    time.monotonic() > deadline:
                return rows, lit
            time.sleep(0.5)

    def test_the_picture_it_says_in_the_window(self):
        # An X client on a loaded machine now and then fails to connect at all: a few tries.
        for attempt in range(3):
            work = tempfile.TemporaryDirectory()
            self.addCleanup(work.cleanup)
            shot = self.picture(work.name)
            if shot is not None:
                break
        self.assertIsNotNone(shot, "DOSBox could not open the display three times")
        rows, lit = shot
        self.assertEqual((len(rows[0]), len(rows)), (WIDTH, HEIGHT))
        self.assertTrue(lit, "the window is black")
        # The picture reaches the window's top and foot: nothing letterboxed or cut.
        self.assertLess(lit[0], 0.1 * HEIGHT, lit[0])
        self.assertGreater(lit[-1], 0.85 * HEIGHT, lit[-1])
        columns = [x for x in range(WIDTH) if any(rows[y][x] != (0, 0, 0) for y in lit[::4])]
        self.assertLess(columns[0], 0.1 * WIDTH)
        self.assertGreater(columns[-1], 0.9 * WIDTH)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    SCRIPT, GLOWBUG = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
