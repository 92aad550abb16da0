"""Two glowbug-serve instances behind HAProxy in TCP mode on loopback, with the
configuration packaging/ ships (its addresses moved to free loopback ports): viewers
connected through HAProxy see the show to the credits, both instances serve some of them,
and the SSH frontend reaches an instance's SSH side. Exits with 77 (skipped) without
haproxy. Every wait bounded; HAProxy and the instances are killed at the end."""

import os
import re
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import served
from telnet_serve_test import CREDITS, RESET, naws, ttype

CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                      "glowbug-serve-haproxy.cfg")
VIEWERS = 4


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def configured(text, replacements):
    """The packaged configuration with each address in it replaced, each found exactly once."""
    for old, new in replacements:
        if text.count(old) != 1:
            raise AssertionError("%r is in the configuration %d times" % (old, text.count(old)))
        text = text.replace(old, new)
    return text


def connect(port, seconds=10):
    deadline = time.monotonic() + seconds
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=5)
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.1)


class ServeBehindHaproxy(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="glowbug-haproxy-")
        self.instances = []
        self.haproxy = None

    def tearDown(self):
        if self.haproxy is not None:
            self.haproxy.kill()
            self.haproxy.wait(timeout=10)
        for instance in self.instances:
            instance.stop()
        self.scratch.cleanup()

    def test_two_instances_share_the_viewers(self):
        ports = []
        for i in range(2):
            # Every connection comes from HAProxy's address: the cap per address is its.
            instance = served.Server("telnet", "--ssh", "127.0.0.1:0", "--per-address", "100",
                                     "--state", os.path.join(self.scratch.name, "state%d" % i))
            self.instances.append(instance)
            self.assertTrue(instance.wait_log(rb"ssh on 127\.0\.0\.1:\d+", 30), instance.log)
            ssh = int(re.search(rb"ssh on 127\.0\.0\.1:(\d+)", instance.log).group(1))
            ports.append((instance.port, ssh))
        telnet_front, ssh_front = free_port(), free_port()
        with open(CONFIG) as f:
            text = configured(f.read(), [
                ("bind :2323", "bind 127.0.0.1:%d" % telnet_front),
                ("bind :2222", "bind 127.0.0.1:%d" % ssh_front),
                ("server one 127.0.0.1:2401", "server one 127.0.0.1:%d" % ports[0][0]),
                ("server two 127.0.0.1:2402", "server two 127.0.0.1:%d" % ports[1][0]),
                ("server one 127.0.0.1:2501", "server one 127.0.0.1:%d" % ports[0][1]),
                ("server two 127.0.0.1:2502", "server two 127.0.0.1:%d" % ports[1][1])])
        path = os.path.join(self.scratch.name, "haproxy.cfg")
        with open(path, "w") as f:
            f.write(text)
        check = subprocess.run(["haproxy", "-c", "-f", path], capture_output=True, timeout=30)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.haproxy = subprocess.Popen(["haproxy", "-db", "-f", path], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

        # The viewers at once, so that HAProxy's least-connections rule gives each instance some.
        viewers = []
        for _ in range(VIEWERS):
            s = connect(telnet_front)
            s.sendall(naws(80, 25) + ttype(b"XTERM-256COLOR"))
            viewers.append(s)
            time.sleep(0.1)
        got = {s: b"" for s in viewers}
        keyed = set()
        open_ = set(viewers)
        deadline = time.monotonic() + 40
        started = time.monotonic()
        while open_ and time.monotonic() < deadline:
            ready, _, _ = select.select(list(open_), [], [], 0.2)
            for s in ready:
                try:
                    more = s.recv(65536)
                except ConnectionResetError:
                    more = b""
                if not more:
                    open_.discard(s)
                got[s] += more
            if time.monotonic() - started > 3:
                for s in open_ - keyed:
                    s.sendall(b" ")
                    keyed.add(s)
        self.assertFalse(open_, "viewers still connected after the credits' time")
        for s, shown in got.items():
            self.assertRegex(shown, rb"\x1b\[[0-9;]*(4[0-7]|48;5;\d+)m")
            self.assertIn(CREDITS, shown)
            self.assertTrue(shown.endswith(RESET), shown[-60:])
            s.close()
        # Each instance logged some of those viewers, to the credits.
        served_by = []
        for instance in self.instances:
            instance.wait_log(rb"telnet text [\d.]+ s credits", 5)
            served_by.append(len(re.findall(rb"telnet text [\d.]+ s credits",
                                            instance.read_log())))
        self.assertEqual(sum(served_by), VIEWERS, served_by)
        self.assertTrue(all(n > 0 for n in served_by), served_by)

        # The SSH frontend reaches an SSH side: its version line, for a client's.
        s = connect(ssh_front)
        s.settimeout(10)
        s.sendall(b"SSH-2.0-check\r\n")
        banner = b""
        while b"\n" not in banner:
            more = s.recv(256)
            if not more:
                break
            banner += more
        s.close()
        self.assertTrue(banner.startswith(b"SSH-2.0-"), banner)


if __name__ == "__main__":
    if shutil.which("haproxy") is None:
        print("haproxy is not installed: skipped")
        sys.exit(77)
    unittest.main()
