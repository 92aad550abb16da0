"""glowbug-serve given its listening sockets as systemd's socket activation gives them:
descriptors from 3 on, LISTEN_PID its own, LISTEN_FDS their count, LISTEN_FDNAMES their
protocols. The passed sockets are served (the show over the telnet one, an SSH version line
over the ssh one) and its own addresses are not listened on; sockets it cannot serve stop it
with a reason; variables meant for another process are no concern of its. Bounded waits."""

import os
import re
import socket
import subprocess
import tempfile
import time
import unittest

from telnet_serve_test import naws, read_for, ttype

BINARY = os.environ["GLOWBUG_SERVE"]


def listener():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(16)
    return s


def start(sockets, names, *options, pid="own", count=None):
    """glowbug-serve with `sockets` at descriptors 3, 4, ... and the variables set."""
    fds = [s.fileno() for s in sockets]

    def place():
        # Out of the way first, so that one already at 3 or 4 is not lost.
        high = [os.dup2(fd, 100 + i) for i, fd in enumerate(fds)]
        for i, fd in enumerate(high):
            os.dup2(fd, 3 + i)
        os.environ["LISTEN_PID"] = str(os.getpid() if pid == "own" else pid)
        os.environ["LISTEN_FDS"] = str(len(fds) if count is None else count)
        os.environ["LISTEN_FDNAMES"] = names
    return subprocess.Popen([BINARY, *options], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            preexec_fn=place, pass_fds=tuple(range(3, 3 + len(fds))))


def log_until(process, pattern, seconds):
    os.set_blocking(process.stderr.fileno(), False)
    log = b""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            more = process.stderr.read()
        except BlockingIOError:
            more = None
        if more:
            log += more
        if re.search(pattern, log) or (process.poll() is not None and not more):
            break
        time.sleep(0.05)
    return log


class SocketActivation(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="glowbug-activation-")
        self.processes = []

    def tearDown(self):
        for p in self.processes:
            if p.poll() is None:
                p.kill()
            p.wait(timeout=10)
            p.stderr.close()
        self.scratch.cleanup()

    def run_server(self, *args, **kwargs):
        p = start(*args, **kwargs)
        self.processes.append(p)
        return p

    def test_the_passed_sockets_are_served(self):
        telnet, ssh = listener(), listener()
        # Its own addresses are named too: the passed sockets take their place.
        p = self.run_server([telnet, ssh], "telnet:ssh", "--telnet", "127.0.0.1:0", "--ssh",
                            "127.0.0.1:0", "--state", os.path.join(self.scratch.name, "state"))
        telnet_port, ssh_port = telnet.getsockname()[1], ssh.getsockname()[1]
        telnet.close()
        ssh.close()
        log = log_until(p, rb"ssh on .*\n", 30)
        self.assertIn(b"telnet on 127.0.0.1:%d (a passed socket)" % telnet_port, log)
        self.assertIn(b"ssh on 127.0.0.1:%d (a passed socket)" % ssh_port, log)
        self.assertEqual(len(re.findall(rb" on 127\.0\.0\.1:\d+", log)), 2, log)
        viewer = socket.create_connection(("127.0.0.1", telnet_port), timeout=5)
        viewer.sendall(naws(80, 25) + ttype(b"XTERM-256COLOR"))
        shown, closed = read_for(viewer, 3)
        viewer.close()
        self.assertFalse(closed)
        self.assertRegex(shown, rb"\x1b\[[0-9;]*(4[0-7]|48;5;\d+)m")
        s = socket.create_connection(("127.0.0.1", ssh_port), timeout=5)
        s.sendall(b"SSH-2.0-check\r\n")
        banner, _ = read_for(s, 5, until=b"\n")
        s.close()
        self.assertTrue(banner.startswith(b"SSH-2.0-"), banner)

    def test_sockets_it_cannot_serve_stop_it(self):
        cases = [
            ("a name that is no protocol", "gopher", lambda: [listener()], {}),
            ("one protocol twice", "telnet:telnet", lambda: [listener(), listener()], {}),
            ("not listening", "telnet", lambda: [socket.socket()], {}),
            ("more than two", "telnet:ssh:telnet",
             lambda: [listener(), listener(), listener()], {}),
        ]
        for what, names, make, extra in cases:
            with self.subTest(what):
                sockets = make()
                p = self.run_server(sockets, names, "--telnet", "127.0.0.1:0", **extra)
                for s in sockets:
                    s.close()
                p.wait(timeout=30)
                log = log_until(p, rb".", 1)
                self.assertEqual(p.returncode, 1, log)
                self.assertRegex(log, rb"passed socket|LISTEN_FDS|two passed sockets")

    def test_variables_for_another_process_are_left_alone(self):
        passed = listener()
        p = self.run_server([passed], "telnet", "--telnet", "127.0.0.1:0", pid=1)
        port = passed.getsockname()[1]
        passed.close()
        log = log_until(p, rb"telnet on .*\n", 30)
        # Its own address, not the socket meant for process 1.
        self.assertRegex(log, rb"telnet on 127\.0\.0\.1:\d+\n")
        self.assertNotIn(b"passed socket", log)
        self.assertNotIn(b":%d\n" % port, log)


if __name__ == "__main__":
    unittest.main()
