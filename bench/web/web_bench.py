#!/usr/bin/env python3
"""Figures of the page (preset web): its size and the art's share of it; and, in one run
side by side, the CPU of headless Chromium's renderer process while the band plays against
the terminal host's (glowbug in a pty), the page's frames a second, the time of 400 band
frames against the program's 11.2 s and the wipe's length; then the browser's own floor: a
page that does nothing but put the band's rows on a canvas.

usage: web_bench.py PAGE_DIR GLOWBUG [SECONDS]
"""
import gzip
import os
import pty
import re
import select
import signal
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))
import devtools  # noqa: E402

FRAME_US = 28000
CYCLE_FRAMES = 400
CYCLE_S = CYCLE_FRAMES * FRAME_US / 1e6


def cpu_seconds(pid):
    """All of a process's threads as the scheduler counts them (nanoseconds): /proc's stat
    ticks are 10 ms, too coarse for a few per cent over seconds."""
    total, seen = 0, False
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return None
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
                seen = True
        except (OSError, ValueError, IndexError):
            pass  # a thread that has just ended
    return total / 1e9 if seen else None


def asset_bytes(page_dir):
    """The art and fonts as the program holds them: the generated source's byte arrays, which
    the web build writes beside its page folder."""
    source = os.path.join(page_dir, "..", "generated", "glowbug_assets.cpp")
    with open(source) as f:
        text = f.read()
    arrays = {}
    for name, body in re.findall(r"(\w+)\[\w*\]\s*=\s*\{([^}]*)\}", text):
        arrays[name] = bytes(int(v, 0) for v in re.findall(r"0[xX][0-9a-fA-F]+|\d+", body))
    return arrays


def sizes(page_dir):
    html = open(os.path.join(page_dir, "glowbug.html"), "rb").read()
    wasm = os.path.getsize(os.path.join(page_dir, "glowbug.wasm"))
    js = os.path.getsize(os.path.join(page_dir, "glowbug.js"))
    packed = len(gzip.compress(html, 9))
    print("glowbug.html: %d B (goal <= 250 KB), gzipped %d B (goal <= 100 KB)"
          % (len(html), packed))
    print("index.html + glowbug.js + glowbug.wasm: %d + %d + %d B"
          % (os.path.getsize(os.path.join(page_dir, "index.html")), js, wasm))
    arrays = asset_bytes(page_dir)
    art = b"".join(arrays.values())
    inlined = (len(art) + 2) // 3 * 4  # base64 in the page
    print("art and fonts: %d B (%s) = %.1f %% of the wasm; in the page as base64 %.1f %%; "
          "gzipped alone %d B = %.1f %% of the gzipped page"
          % (len(art), ", ".join("%s %d" % (n, len(b)) for n, b in sorted(arrays.items())),
             100.0 * len(art) / wasm, 100.0 * inlined / len(html), len(gzip.compress(art, 9)),
             100.0 * len(gzip.compress(art, 9)) / packed))


class TerminalHost:
    """glowbug in a pty of 80x25 that answers its question and takes everything it writes."""

    def __init__(self, path):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.environ["TERM"] = "xterm-256color"
            os.environ["COLORTERM"] = "truecolor"
            os.execv(path, [path])
        import fcntl
        import struct
        import termios
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.write(self.master, b"\x1b[?62c")
        self.done = False
        self.reader = threading.Thread(target=self.drain, daemon=True)
        self.reader.start()

    def drain(self):
        while not self.done:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    if not os.read(self.master, 65536):
                        return
                except OSError:
                    return

    def running(self):
        return os.waitpid(self.pid, os.WNOHANG) == (0, 0)

    def close(self):
        if self.running():
            os.kill(self.pid, signal.SIGTERM)
            time.sleep(0.3)
            os.waitpid(self.pid, 0)
        self.done = True
        self.reader.join(1)
        os.close(self.master)


def side_by_side(page_dir, glowbug, seconds):
    with devtools.Browser(width=1440, height=1080) as browser:
        page = browser.page
        page.navigate("file://" + os.path.join(page_dir, "glowbug.html"))
        page.wait_for("glowbugStatus.state === 'running' && glowbugStatus.draws > 0")
        terminal = TerminalHost(glowbug)
        try:
            time.sleep(1.0)  # both settle into the band
            processes = browser.pids()
            watched = {kind: pids for kind, pids in processes.items()}
            before = {kind: [cpu_seconds(p) for p in pids] for kind, pids in watched.items()}
            term0 = cpu_seconds(terminal.pid)
            draws0 = page.evaluate("glowbugStatus.draws")
            wall0 = time.monotonic()
            time.sleep(seconds)
            wall = time.monotonic() - wall0
            draws1 = page.evaluate("glowbugStatus.draws")
            term1 = cpu_seconds(terminal.pid)
            after = {kind: [cpu_seconds(p) for p in pids] for kind, pids in watched.items()}
            terminal_running = terminal.running()
            frames = page.evaluate("glowbugStatus.frames")
            state = page.evaluate("glowbugStatus.state")
        finally:
            terminal.close()
        # Then a key, and the wipe on the page's clock: from its first step's wait to the end.
        page.key("Space", "rawKeyDown")
        time.sleep(0.1)
        page.key("Space", "keyUp")
        page.wait_for("glowbugStatus.state === 'ended'", timeout=15)
        wipe = [f for f in page.evaluate("glowbugStatus.frames") if f[2] == 10000]
        wipe_ms = page.evaluate("glowbugStatus.endedAt") - wipe[0][0]
        exit_code = page.evaluate("glowbugStatus.exitCode")

    if state != "running" or not terminal_running:
        sys.exit("web_bench: a band ended during the measurement (page %s)" % state)
    print("CPU while the band runs, %.1f s side by side, %% of a core:" % wall)
    for kind in sorted(after):
        used = [b - a for a, b in zip(before[kind], after[kind]) if a is not None and b is not None]
        note = ""
        if kind == "renderer":
            note = "  (the page's own, the busiest of %d: %.2f %%; goal <= 3 %%)" % (
                len(used), 100.0 * max(used) / wall)
        print("  chromium %-14s %6.2f %%%s" % (kind, 100.0 * sum(used) / wall, note))
    print("  glowbug (terminal host, 24-bit, in a pty) %6.2f %%" % (100.0 * (term1 - term0) / wall))

    print("page: the wipe (%d steps of 10 ms) took %.1f ms on the page's clock (the program's "
          "3250), exit code %d" % (len(wipe), wipe_ms, exit_code))
    band = [f for f in frames if f[2] == FRAME_US]
    print("page: %.2f pictures a second drawn, %.2f band frames a second (the program's %.2f)"
          % ((draws1 - draws0) / wall,
             (len(band) - 1) * 1000.0 / (band[-1][0] - band[0][0]), 1e6 / FRAME_US))
    cycles = [band[i + CYCLE_FRAMES][0] - band[i][0] for i in range(len(band) - CYCLE_FRAMES)]
    if not cycles:
        print("page: fewer than %d band frames measured; give more seconds" % CYCLE_FRAMES)
        return
    worst = max(cycles, key=lambda c: abs(c / 1000.0 - CYCLE_S))
    print("page: %d band frames took %.4f s (first), %.4f s (mean), %.4f s (farthest) "
          "against %.1f s: %+.3f %% at most (goal within 0.1 %%)"
          % (CYCLE_FRAMES, cycles[0] / 1000.0, sum(cycles) / len(cycles) / 1000.0,
             worst / 1000.0, CYCLE_S, 100.0 * (worst / 1000.0 - CYCLE_S) / CYCLE_S))


# The least a page can do for the band, through the page's own call (show_run.js): a new
# 720 x 400 ImageData over the picture's pixels each frame, put with the band's three rows
# (720 x 48 dots) as the dirty rectangle, on a canvas shown at 720 x 540, on an animation frame
# every 28 ms. What the browser itself spends on that is the floor under the page's figure.
FLOOR_PAGE = """data:text/html,<!DOCTYPE html><body style="margin:0;background:%23000">
<canvas id=c width=720 height=400 style="width:720px;height:540px;image-rendering:pixelated">
</canvas><script>
const c = document.getElementById('c').getContext('2d', {alpha: false});
const p = new Uint8ClampedArray(720 * 400 * 4); let n = 0; window.puts = 0;
function tick() { n++; for (let i = 352 * 720 * 4; i < p.length; i += 4096) p[i] = n;
  requestAnimationFrame(() => {
    c.putImageData(new ImageData(p, 720, 400), 0, 0, 0, 352, 720, 48); puts++; });
  setTimeout(tick, 28); }
tick();
</script>"""


def floor(seconds):
    with devtools.Browser(width=1440, height=1080) as browser:
        browser.page.navigate(FLOOR_PAGE)
        time.sleep(1.0)
        watched = browser.pids()
        before = {kind: [cpu_seconds(p) for p in pids] for kind, pids in watched.items()}
        puts = browser.page.evaluate("puts")
        time.sleep(seconds)
        puts = browser.page.evaluate("puts") - puts
        after = {kind: [cpu_seconds(p) for p in pids] for kind, pids in watched.items()}
    print("floor: a page that only puts the band's rows of a 720x400 picture on a canvas every "
          "28 ms, as the page does, %.2f pictures a second (%.1f s), %% of a core:"
          % (puts / seconds, seconds))
    for kind in sorted(after):
        used = [b - a for a, b in zip(before[kind], after[kind]) if a is not None and b is not None]
        print("  chromium %-14s %6.2f %%" % (kind, 100.0 * sum(used) / seconds))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    page_dir, glowbug = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 13.0
    sizes(page_dir)
    side_by_side(page_dir, glowbug, seconds)
    floor(min(seconds, 6.0))


if __name__ == "__main__":
    main()
