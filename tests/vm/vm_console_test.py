"""glowbug on a Linux virtual console in a QEMU guest: its screen against the rasterizer's
picture of the model state of the same frame, and the console's font and colour map after
every way out.

  vm_console_test.py prepare             the static build, the kernel, the initramfs
  vm_console_test.py framebuffer|vga     one boot: fbcon at 800x600 (9-dot fonts) or vgacon
  vm_console_test.py measure             the figures, the console and the text output side
                                         by side in one boot

The environment: VM_FOLDER (the build folder of these tests), VM_COMPARE (vm-screen-compare).
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vm  # noqa: E402

FOLDER = os.environ.get("VM_FOLDER", "")
STATIC = os.path.join(FOLDER, "static")
CACHE = os.path.join(FOLDER, "cache")
SIGTERM_CODE = 128 + 15


def prepare():
    os.makedirs(STATIC, exist_ok=True)
    if not os.path.exists(os.path.join(STATIC, "build.ninja")):
        vm.run(["cmake", "-S", vm.SOURCE, "-B", STATIC, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                "-DGLOWBUG_STATIC=ON", "-DGLOWBUG_TESTS=ON"], stdout=subprocess.DEVNULL)
    vm.run(["cmake", "--build", STATIC, "--target", "glowbug", "vt-probe"],
           stdout=subprocess.DEVNULL)
    kernel = vm.kernel(CACHE)
    initrd = vm.initramfs(FOLDER, os.path.join(STATIC, "glowbug"),
                          os.path.join(STATIC, "tests", "vm", "vt-probe"))
    with open(os.path.join(FOLDER, "kernel.txt"), "w") as f:
        f.write(kernel)
    print("kernel", kernel, "initramfs", initrd)


def boot(framebuffer):
    with open(os.path.join(FOLDER, "kernel.txt")) as f:
        kernel = f.read().strip()
    work = os.path.join(FOLDER, "framebuffer" if framebuffer else "vga")
    os.makedirs(work, exist_ok=True)
    guest = vm.Guest(work, kernel, os.path.join(FOLDER, "initramfs.cpio.gz"), framebuffer)
    print("booted in %.1f s" % guest.boot_seconds)
    return guest, work


def fields(line):
    return dict(re.findall(r"(\w+)=(\S+)", line.decode()))


class Run:
    """glowbug started on tty1 from the serial shell, its probe lines from `since` on."""

    def __init__(self, guest, args="--graphics=console", wrapper=""):
        self.guest = guest
        guest.shell("rm -f /tmp/code /tmp/err")
        self.since = len(guest.probe_lines()) - 1
        guest.shell("setsid -c sh -c 'GLOWBUG_PROBE=/dev/ttyS1 %s glowbug %s 2>/tmp/err; "
                    "echo $? >/tmp/code' <>/dev/tty1 >&0 2>&0 &" % (wrapper, args))

    def frames(self, count, timeout=120):
        """Waits for `count` frames that drew something."""
        seen = [0]

        def drawn(line):
            if line.startswith(b"frame ") and fields(line).get("bytes", "0") != "0":
                seen[0] += 1
            return seen[0] >= count

        self.guest.wait_probe(drawn, timeout, self.since)

    def hold(self, path):
        """Holds the show at its next frame: that frame's state line, written to `path`."""
        _, before = self.guest.wait_probe(lambda line: True, 30, self.since)
        self.guest.shell("kill -USR1 $(pidof glowbug)")
        line, index = self.guest.wait_probe(lambda l: l.startswith(b"state hold "), 60, before)
        self.since = index + 1
        with open(path, "wb") as f:
            f.write(line + b"\n")
        return line

    def release(self):
        self.guest.shell("kill -USR2 $(pidof glowbug)")

    def exit_code(self, timeout=120):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            text, status = self.guest.shell("cat /tmp/code 2>/dev/null")
            if status == 0 and text.strip():
                return int(text.strip())
            time.sleep(0.3)
        raise AssertionError("glowbug did not end")

    def end_state(self, path):
        line, _ = self.guest.wait_probe(lambda l: l.startswith(b"state end "), 60, self.since)
        with open(path, "wb") as f:
            f.write(line + b"\n")
        return line

    def stderr(self):
        return self.guest.shell("cat /tmp/err")[0]


# The user's own colour map: the Linux console's default with every colour a little off, so
# that it can be told from the VGA's.
OWN_COLOURS = "".join("%02x" % max(0, v - 3) for v in bytes.fromhex(
    "000000aa000000aa00aa5500""0000aaaa00aa00aaaaaaaaaa"
    "555555ff555555ff55ffff55""5555ffff55ff55ffffffffff"))


def compare(console, state, shot, glyphs=None, cmap=None):
    command = [os.environ["VM_COMPARE"], "--console", console, state, shot]
    if glyphs:
        command += ["--glyphs", glyphs]
    if cmap:
        command += ["--cmap", cmap]
    result = subprocess.run(command, capture_output=True, text=True)
    return result.stdout.strip() + result.stderr.strip()


def rows_blank(line):
    """How many of the 25 rows are all zero in the state's page."""
    cells = fields(line)["cells"]
    return sum(1 for r in range(25) if set(cells[r * 320:(r + 1) * 320]) == {"0"})


def console_test(framebuffer):
    console = "framebuffer" if framebuffer else "vga"
    guest, work = boot(framebuffer)
    failures = []

    started = time.monotonic()

    def check(what, result, expected="equal"):
        print("%5.1f s  %s: %s" % (time.monotonic() - started, what, result), flush=True)
        if result != expected:
            failures.append("%s: %s" % (what, result))

    try:
        # The user's own font: the ordinary set, 9 dots wide where the console takes that.
        text, status = guest.shell("vt-probe load /dev/tty1 /TextFont.f16 %d && "
                                   "vt-probe cmap /dev/tty1 %s" %
                                   (9 if framebuffer else 8, OWN_COLOURS))
        assert status == 0, text
        own, status = guest.shell("vt-probe show /dev/tty1")
        assert status == 0, own
        print("own font:", own.strip())

        # The band, the wipe, the credits.
        run = Run(guest, "--graphics=console --verbose")
        run.frames(40)
        path = os.path.join(work, "band.state")
        run.hold(path)
        check("band", compare(console, path, guest.screendump(os.path.join(work, "band.ppm"))))
        run.release()
        guest.monitor_command("sendkey spc")
        wipes = 0
        for attempt in range(40):
            path = os.path.join(work, "wipe%d.state" % attempt)
            line = run.hold(path)
            blank = rows_blank(line)
            shot = guest.screendump(os.path.join(work, "wipe%d.ppm" % attempt))
            run.release()
            if 0 < blank < 25:
                wipes += 1
                check("wipe (%d rows blank)" % blank, compare(console, path, shot))
            if blank == 25 or wipes >= 2:
                break
            time.sleep(0.2)
        check("holds in the middle of the wipe", wipes > 0, True)
        check("exit code", run.exit_code(), 0)
        path = os.path.join(work, "credits.state")
        run.end_state(path)
        check("credits in the console's own font and colours",
              compare(console, path, guest.screendump(os.path.join(work, "credits.ppm")),
                      cmap=OWN_COLOURS))
        check("font and colour map after the end", guest.shell("vt-probe show /dev/tty1")[0], own)
        report = run.stderr()
        print(report)
        check("no message", "glowbug:" in report, False)
        # vgacon takes only 8-dot fonts and the card adds the ninth dot.
        check("the show's font width",
              "linux console: the show's font %d dots wide" % (9 if framebuffer else 8) in report,
              True)

        # A terminating signal during the band.
        run = Run(guest)
        run.frames(20)
        guest.shell("kill -TERM $(pidof glowbug)")
        check("exit code after SIGTERM", run.exit_code(), SIGTERM_CODE)
        check("font and colour map after SIGTERM", guest.shell("vt-probe show /dev/tty1")[0], own)

        # Stopped (SIGTSTP from outside) as a shell's job: the console's own font meanwhile,
        # the show's again after SIGCONT.
        run = Run(guest, wrapper="vt-probe job")
        run.frames(20)
        _, stopped = guest.shell("(kill -TSTP $(pidof glowbug); for i in $(seq 100); do "
                                 "grep -q '^State:.*T' /proc/$(pidof glowbug)/status && exit 0; "
                                 "sleep 0.1; done; exit 1)")
        check("stopped", stopped, 0)
        check("font and colour map while stopped", guest.shell("vt-probe show /dev/tty1")[0], own)
        run.since = len(guest.probe_lines()) - 1
        guest.shell("kill -CONT $(pidof glowbug)")
        run.frames(5)
        path = os.path.join(work, "continued.state")
        run.hold(path)
        check("band after SIGCONT",
              compare(console, path, guest.screendump(os.path.join(work, "continued.ppm"))))
        run.release()
        guest.monitor_command("sendkey spc")
        check("exit code after a stop", run.exit_code(), 0)
        check("font and colour map after a stop", guest.shell("vt-probe show /dev/tty1")[0], own)

        # A crash: the signal handler itself puts the console back.
        run = Run(guest)
        run.frames(20)
        guest.shell("kill -SEGV $(pidof glowbug)")
        check("exit code after SIGSEGV", run.exit_code(), 128 + 11)
        check("font and colour map after SIGSEGV", guest.shell("vt-probe show /dev/tty1")[0], own)

        # --graphics=text: the text output in the console's own font and colours, which stay.
        run = Run(guest, "--graphics=text")
        run.frames(20)
        path = os.path.join(work, "text.state")
        run.hold(path)
        check("--graphics=text",
              compare(console, path, guest.screendump(os.path.join(work, "text.ppm")),
                      os.path.join(vm.SOURCE, "assets", "fonts", "TextFont.f16"), OWN_COLOURS))
        check("font and colour map during --graphics=text",
              guest.shell("vt-probe show /dev/tty1")[0], own)
        run.release()
        guest.monitor_command("sendkey spc")
        check("exit code of --graphics=text", run.exit_code(), 0)
        check("nothing on standard error", run.stderr(), "")

        # A console that refuses KDFONTOP: the text output, in the console's own font.
        run = Run(guest, wrapper="vt-probe refuse")
        run.frames(20)
        path = os.path.join(work, "refused.state")
        run.hold(path)
        check("text output where fonts are refused",
              compare(console, path, guest.screendump(os.path.join(work, "refused.ppm")),
                      os.path.join(vm.SOURCE, "assets", "fonts", "TextFont.f16"), OWN_COLOURS))
        run.release()
        guest.monitor_command("sendkey spc")
        check("exit code of the text output", run.exit_code(), 0)
        message = run.stderr().strip().split("\n")
        check("one line on standard error", message, message[:1])
        check("it says why", "KDFONTOP: Invalid argument" in message[0], True)
        check("font and colour map after the refusal", guest.shell("vt-probe show /dev/tty1")[0],
              own)
    finally:
        guest.close()
    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    return 0


def band_figures(lines):
    """From one run's probe lines: the first frame, bytes and CPU over the band."""
    frames = [fields(l) for l in lines if l.startswith(b"frame ")]
    drawn = [f for f in frames if f["bytes"] != "0"]
    first_ms = int(drawn[0]["wall_us"]) / 1000
    # The band from 2 s on, until 6 s of the model's time: the key comes later.
    band = [f for f in frames if 2000000 <= int(f["model_us"]) < 6000000]
    sizes = sorted(int(f["bytes"]) for f in band)
    wall = int(band[-1]["wall_us"]) - int(band[0]["wall_us"])
    cpu = int(band[-1]["cpu_us"]) - int(band[0]["cpu_us"])
    return first_ms, sizes, 100.0 * cpu / wall, len(band) / (wall / 1e6)


def measure():
    """The console and the text output, one after the other on tty1 of one boot, on each
    kind of console."""
    rows = []
    for framebuffer in (True, False):
        guest, work = boot(framebuffer)
        try:
            guest.shell("vt-probe load /dev/tty1 /TextFont.f16 %d" % (9 if framebuffer else 8))
            for args in ("--graphics=console", "--graphics=text"):
                start = len(guest.probe_lines()) - 1
                run = Run(guest, args)
                run.frames(10)
                time.sleep(7)
                guest.monitor_command("sendkey spc")
                assert run.exit_code() == 0
                lines = guest.probe_lines()[start:]
                rows.append(("fbcon" if framebuffer else "vgacon", args) + band_figures(lines))
        finally:
            guest.close()
    print("glowbug on a Linux console in QEMU (software emulation), the band from 2 s to 6 s")
    print("of the model's time; CPU is the guest's emulated processor:")
    print("%-7s %-19s %14s %13s %11s %7s %9s" % ("console", "output", "first frame ms",
                                              "bytes median", "bytes mean", "CPU %", "frames/s"))
    for console, args, first, sizes, cpu, rate in rows:
        print("%-7s %-19s %14.0f %13d %11.0f %7.1f %9.1f" % (
            console, args, first, sizes[len(sizes) // 2], sum(sizes) / len(sizes), cpu, rate))
    return 0


def main():
    what = sys.argv[1] if len(sys.argv) > 1 else ""
    if what == "prepare":
        prepare()
        return 0
    if what == "measure":
        return measure()
    if what in ("framebuffer", "vga"):
        return console_test(what == "framebuffer")
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
