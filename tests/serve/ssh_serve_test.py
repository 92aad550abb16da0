"""glowbug-serve over SSH on loopback, with OpenSSH's client in a pty: the show to the
credits, every request other than a session's shell refused with the show unharmed, the
handshake's time limit, SIGTERM. Every wait bounded; the host key in a scratch folder."""

import os
import pty
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

import served

RESET = b"\x1b[0m\x1b[?25h"
CREDITS = b"Greets to"
SSH = ["-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null",
       "-o", "LogLevel=ERROR", "-o", "BatchMode=yes", "-F", "/dev/null"]


class Server(served.Server):
    def __init__(self, state, *options):
        super().__init__("ssh", "--state", state, *options)


class SshInPty:
    """ssh -tt in a pty of 80x25, as a person's terminal runs it."""

    def __init__(self, port, *extra, env=None):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ["TERM"] = "xterm-256color"
            os.environ.update(env or {})
            os.execvp("ssh", ["ssh", "-tt", "-p", str(port), *SSH, *extra, "127.0.0.1"])
        self.got = b""
        self.status = None

    def read(self, seconds):
        """Reads for `seconds` or until the pty closes; True once it has."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.fd], [], [], 0.1)
            if ready:
                try:
                    more = os.read(self.fd, 65536)
                except OSError:
                    more = b""
                if not more:
                    return True
                self.got += more
        return False

    def wait(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
                return self.status
            time.sleep(0.05)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        return None

    def close(self):
        if self.status is None:
            self.wait(0)
        os.close(self.fd)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class ServeSsh(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="glowbug-serve-")
        self.state = os.path.join(self.scratch, "state")
        self.servers = []

    def tearDown(self):
        for server in self.servers:
            server.stop()
        shutil.rmtree(self.scratch)

    def server(self, *options):
        server = Server(self.state, *options)
        self.servers.append(server)
        return server

    def see_to_the_end(self, server, *extra, env=None):
        viewer = SshInPty(server.port, *extra, env=env)
        self.assertFalse(viewer.read(3), viewer.got[-200:])
        self.assertIn(b"\x1b[c", viewer.got)
        self.assertRegex(viewer.got, rb"\x1b\[[0-9;]*48;5;\d+m")
        os.write(viewer.fd, b" ")
        # The ending after that band frame is made by a child of the server the first time a
        # viewer needs it: a run of the software PC that a loaded machine can stretch, so the
        # read goes on until the connection closes, within a bound of a minute.
        self.assertTrue(viewer.read(60), viewer.got[-200:])
        self.assertEqual(viewer.wait(10), 0)
        self.assertIn(CREDITS, viewer.got)
        self.assertIn(RESET, viewer.got)
        viewer.close()
        return viewer.got

    def test_a_viewer_sees_the_show_and_a_key_ends_it(self):
        server = self.server()
        self.see_to_the_end(server)
        self.assertTrue(server.wait_log(rb"127\.0\.0\.1:\d+ ssh text [\d.]+ s credits", 5))
        # The host key is kept, private, and the same one serves the next start.
        key = os.path.join(self.state, "ssh_host_ed25519_key")
        self.assertEqual(os.stat(key).st_mode & 0o777, 0o600)
        with open(key, "rb") as f:
            first = f.read()
        self.assertNotIn(first[:40], server.read_log())
        server.stop()
        again = self.server()
        self.see_to_the_end(again)
        with open(key, "rb") as f:
            self.assertEqual(f.read(), first)

    def test_every_other_request_is_refused(self):
        server = self.server()
        port = str(server.port)
        cases = (
            ("a command", ["ssh", "-p", port, *SSH, "127.0.0.1", "true"]),
            ("sftp", ["sftp", "-P", port, *SSH, "-b", "/dev/null", "127.0.0.1"]),
            ("a remote forward", ["ssh", "-p", port, *SSH, "-N", "-o",
                                  "ExitOnForwardFailure=yes", "-R", "0:127.0.0.1:9",
                                  "127.0.0.1"]),
        )
        for name, argv in cases:
            with self.subTest(name=name):
                run = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True,
                                     timeout=20)
                self.assertNotEqual(run.returncode, 0, run)
                self.assertNotIn(CREDITS, run.stdout)
        with self.subTest(name="a local forward"):
            local = free_port()
            forward = subprocess.Popen(
                ["ssh", "-p", port, *SSH, "-N", "-L", "%d:127.0.0.1:%s" % (local, port),
                 "127.0.0.1"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.PIPE)
            try:
                deadline = time.monotonic() + 10
                while True:
                    try:
                        s = socket.create_connection(("127.0.0.1", local), timeout=5)
                        break
                    except ConnectionRefusedError:
                        self.assertLess(time.monotonic(), deadline)
                        time.sleep(0.1)
                s.settimeout(5)
                # The channel is refused: the forwarded connection closes with nothing on it.
                self.assertEqual(s.recv(100), b"")
                s.close()
            finally:
                forward.kill()
                forward.wait(timeout=10)
                forward.stderr.close()
        # None of them reached a show; the show is unharmed for the next viewer.
        self.assertNotRegex(server.read_log(), rb"ssh \w+ [\d.]+ s credits")
        self.see_to_the_end(server)
        with self.subTest(name="agent and X11 forwarding asked beside the shell"):
            agent_socket = os.path.join(self.scratch, "agent")
            agent = subprocess.Popen(["ssh-agent", "-D", "-a", agent_socket],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            try:
                deadline = time.monotonic() + 10
                while not os.path.exists(agent_socket) and time.monotonic() < deadline:
                    time.sleep(0.05)
                # The requests are refused and the show goes on as if they had not come (-Y:
                # with no xauth an untrusted -X would not ask at all).
                got = self.see_to_the_end(server, "-A", "-Y",
                                          env={"SSH_AUTH_SOCK": agent_socket,
                                               "DISPLAY": "127.0.0.1:9"})
                self.assertIn(b"X11 forwarding request failed", got)
            finally:
                agent.terminate()
                agent.wait(timeout=10)

    def test_connections_that_never_speak_are_let_go(self):
        server = self.server("--handshake-seconds", "1", "--per-address", "300",
                             "--viewers", "300")
        silent = [socket.create_connection(("127.0.0.1", server.port)) for _ in range(200)]
        self.assertTrue(server.wait_log(rb"ssh - [\d.]+ s timeout", 10, count=200))
        for s in silent:
            s.settimeout(5)
            try:
                while s.recv(4096):
                    pass
            except ConnectionResetError:
                pass
            s.close()
        self.see_to_the_end(server)

    def test_sigterm_puts_every_terminal_back(self):
        server = self.server()
        viewers = [SshInPty(server.port) for _ in range(3)]
        for viewer in viewers:
            self.assertFalse(viewer.read(2))
        server.process.send_signal(signal.SIGTERM)
        self.assertEqual(server.process.wait(timeout=3), 0)
        for viewer in viewers:
            viewer.read(5)
            self.assertIsNotNone(viewer.wait(5))
            self.assertIn(RESET, viewer.got[-200:])
            viewer.close()
        self.assertEqual(server.read_log().count(b"server-stopped"), 3)


if __name__ == "__main__":
    unittest.main()
