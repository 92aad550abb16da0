"""A QEMU guest (software emulation) booting a Debian kernel into a busybox initramfs with a
static glowbug, driven over its first serial line; the second serial line carries glowbug's
probe (GLOWBUG_PROBE), the monitor gives the screen (screendump)."""

import glob
import os
import re
import shutil
import socket
import subprocess
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))


def run(command, **kwargs):
    return subprocess.run(command, check=True, **kwargs)


def kernel(cache):
    """The kernel of Debian's linux-image-amd64, fetched once with apt and only unpacked."""
    os.makedirs(cache, exist_ok=True)
    found = glob.glob(os.path.join(cache, "boot", "vmlinuz-*"))
    if found:
        return found[0]
    for deb in glob.glob(os.path.join(cache, "*.deb")):
        os.remove(deb)
    # Package lists that are missing or older than the archive name a kernel that is no longer
    # there: read them anew once and ask again.
    for attempt in range(2):
        depends = subprocess.run(["apt-cache", "depends", "linux-image-amd64"],
                                 capture_output=True, text=True).stdout
        found = re.search(r"Depends: (linux-image-\S+)", depends)
        if found and subprocess.run(["apt-get", "download", "-q", found.group(1)],
                                    cwd=cache).returncode == 0:
            break
        if attempt == 0:
            run(["apt-get", "update", "-qq"])
    else:
        raise RuntimeError("no Debian kernel package could be fetched with apt-get download")
    deb = glob.glob(os.path.join(cache, "*.deb"))[0]
    tar = subprocess.Popen(["dpkg-deb", "--fsys-tarfile", deb], stdout=subprocess.PIPE)
    run(["tar", "-x", "-C", cache, "--wildcards", "./boot/vmlinuz-*"], stdin=tar.stdout)
    tar.wait()
    os.remove(deb)
    return glob.glob(os.path.join(cache, "boot", "vmlinuz-*"))[0]


INIT = """#!/bin/busybox sh
/bin/busybox --install -s /bin
mkdir -p /proc /sys /dev /tmp
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
stty -F /dev/ttyS1 raw -echo
stty -F /dev/ttyS0 -echo
echo GUEST-READY >/dev/ttyS0
# Commands from the serial line, one a line, without job control: a background job stays
# in this process group. init stays.
sh -c 'while read -r line; do eval "$line"; done' </dev/ttyS0 >/dev/ttyS0 2>&1 &
while :; do sleep 3600; done
"""


def initramfs(folder, glowbug, probe):
    """A gzip'd cpio of busybox, glowbug, vt-probe and TextFont.f16."""
    root = os.path.join(folder, "root")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "bin"))
    shutil.copy("/bin/busybox", os.path.join(root, "bin", "busybox"))
    shutil.copy(glowbug, os.path.join(root, "bin", "glowbug"))
    shutil.copy(probe, os.path.join(root, "bin", "vt-probe"))
    shutil.copy(os.path.join(SOURCE, "assets", "fonts", "TextFont.f16"), root)
    with open(os.path.join(root, "init"), "w") as f:
        f.write(INIT)
    os.chmod(os.path.join(root, "init"), 0o755)
    out = os.path.join(folder, "initramfs.cpio.gz")
    names = subprocess.run("find . | sort", shell=True, cwd=root, check=True,
                           capture_output=True).stdout
    cpio = subprocess.run(["cpio", "-o", "-H", "newc", "--quiet"], cwd=root, input=names,
                          check=True, capture_output=True).stdout
    with open(out, "wb") as f:
        f.write(subprocess.run(["gzip", "-1"], input=cpio, check=True,
                               capture_output=True).stdout)
    return out


class Guest:
    """One boot. `framebuffer`: a VESA mode (vga=0x315, 800x600) and fbcon; else vgacon."""

    def __init__(self, folder, kernel_path, initrd, framebuffer):
        self.folder = folder
        self.probe_path = os.path.join(folder, "probe.log")
        monitor = os.path.join(folder, "monitor.sock")
        for path in (self.probe_path, monitor):
            if os.path.exists(path):
                os.remove(path)
        append = "console=ttyS0 quiet consoleblank=0 panic=-1"
        if framebuffer:
            append += " vga=0x315"
        self.qemu = subprocess.Popen(
            ["qemu-system-x86_64", "-accel", "tcg", "-m", "256", "-no-reboot",
             "-display", "none", "-vga", "std", "-kernel", kernel_path, "-initrd", initrd,
             "-append", append, "-serial", "stdio", "-serial", "file:" + self.probe_path,
             "-monitor", "unix:" + monitor + ",server=on,wait=off"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.output = b""
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        self.started = time.monotonic()
        self.wait_output(b"GUEST-READY", 120)
        self.boot_seconds = time.monotonic() - self.started
        deadline = time.monotonic() + 10
        while True:
            try:
                self.monitor = socket.socket(socket.AF_UNIX)
                self.monitor.connect(monitor)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        self._monitor_reply()
        self.count = 0

    def _read(self):
        while True:
            data = self.qemu.stdout.read1(4096)
            if not data:
                return
            with self.lock:
                self.output += data

    def wait_output(self, pattern, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                m = re.search(pattern, self.output)
                if m:
                    return m
            if self.qemu.poll() is not None:
                break
            time.sleep(0.05)
        raise AssertionError("no %r from the guest; it said: %r" % (pattern, self.output[-2000:]))

    def shell(self, command, timeout=60):
        """Runs `command` in the guest's shell; its output and exit status."""
        self.count += 1
        with self.lock:
            start = len(self.output)
        self.qemu.stdin.write(("%s\necho \"@@\"$?\"@@%d\"\n" % (command, self.count)).encode())
        self.qemu.stdin.flush()
        m = self.wait_output(rb"@@(\d+)@@%d\b" % self.count, timeout)
        with self.lock:
            text = self.output[start:m.start()]
        return text.decode(errors="replace").replace("\r", ""), int(m.group(1))

    def _monitor_reply(self):
        data = b""
        while not data.endswith(b"(qemu) "):
            data += self.monitor.recv(4096)
        return data

    def monitor_command(self, command):
        self.monitor.sendall(command.encode() + b"\n")
        return self._monitor_reply()

    def screendump(self, path):
        self.monitor_command("screendump " + path)
        return path

    def probe_lines(self):
        with open(self.probe_path, "rb") as f:
            return f.read().replace(b"\r", b"").split(b"\n")

    def wait_probe(self, predicate, timeout, since=0):
        """The first probe line from index `since` for which `predicate` holds, and its index."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            lines = self.probe_lines()
            # The last piece may be a line still being written.
            for i in range(since, len(lines) - 1):
                if predicate(lines[i]):
                    return lines[i], i
            time.sleep(0.05)
        raise AssertionError("the probe did not show it in %s s" % timeout)

    def close(self):
        try:
            # No prompt follows a quit.
            self.monitor.sendall(b"quit\n")
        except OSError:
            pass
        try:
            self.qemu.wait(10)
        except subprocess.TimeoutExpired:
            self.qemu.kill()
            self.qemu.wait()
