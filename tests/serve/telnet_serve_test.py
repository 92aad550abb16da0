"""glowbug-serve over telnet on loopback: clients that negotiate by hand as a terminal's
telnet does (or not at all), against one server each, every wait bounded."""

import os
import re
import resource
import signal
import socket
import subprocess
import time
import unittest

import served

IAC, WILL, WONT, DO, DONT, SB, SE = 255, 251, 252, 253, 254, 250, 240
NAWS, TTYPE = 31, 24
RESET = b"\x1b[0m\x1b[?25h"
CREDITS = b"Greets to"


def naws(columns, rows):
    body = bytes([columns >> 8, columns & 255, rows >> 8, rows & 255])
    # A 255 in the size is doubled, as in any subnegotiation.
    return bytes([IAC, WILL, NAWS, IAC, SB, NAWS]) + body.replace(b"\xff", b"\xff\xff") + \
        bytes([IAC, SE])


def ttype(name):
    return bytes([IAC, WILL, TTYPE, IAC, SB, TTYPE, 0]) + name + bytes([IAC, SE])


class Server(served.Server):
    def __init__(self, *options):
        super().__init__("telnet", *options)

    def connect(self, rcvbuf=None):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if rcvbuf:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
        s.settimeout(5)
        s.connect(("127.0.0.1", self.port))
        return s


def read_for(s, seconds, until=None):
    """What comes in `seconds` (less if the server closes, or `until` shows); closed or not."""
    got = b""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        s.settimeout(max(0.01, min(0.2, deadline - time.monotonic())))
        try:
            more = s.recv(65536)
        except socket.timeout:
            continue
        except ConnectionResetError:
            return got, True
        if not more:
            return got, True
        got += more
        if until is not None and until in got:
            break
    return got, False


def viewer(server, columns=80, rows=25, name=b"XTERM-256COLOR"):
    s = server.connect()
    s.sendall(naws(columns, rows) + ttype(name))
    return s


class Serve(unittest.TestCase):
    def setUp(self):
        self.servers = []

    def tearDown(self):
        for server in self.servers:
            server.stop()

    def server(self, *options):
        server = Server(*options)
        self.servers.append(server)
        return server

    def see_to_the_end(self, server, s, key_after=3.0, fresh=True):
        shown, closed = read_for(s, key_after)
        self.assertFalse(closed, shown[-200:])
        if fresh:
            # The questions went first, then the show in text cells: the logo's colours.
            self.assertIn(b"\x1b[c", shown)
            self.assertRegex(shown, rb"\x1b\[[0-9;]*(4[0-7]|48;5;\d+)m")
        s.sendall(b" ")
        rest, closed = read_for(s, 20)
        self.assertTrue(closed, "the connection stayed open after the credits")
        self.assertIn(CREDITS, rest)
        self.assertTrue(rest.endswith(RESET), rest[-60:])
        return shown + rest

    def test_a_viewer_sees_the_show_and_a_key_ends_it(self):
        server = self.server()
        for name in (b"XTERM-256COLOR", b"xterm", b"VT100"):
            with self.subTest(name=name):
                s = viewer(server, name=name)
                self.see_to_the_end(server, s)
                s.close()
        self.assertTrue(server.wait_log(rb"127\.0\.0\.1:\d+ telnet text [\d.]+ s credits", 5))
        # One line a connection, with no keystroke in it.
        lines = [l for l in server.read_log().splitlines() if b" telnet " in l and b"telnet on" not in l]
        self.assertEqual(len(lines), 3, lines)

    def test_past_the_caps_one_line_busy(self):
        for options, connections in ((["--viewers", "2"], 2), (["--per-address", "1"], 1)):
            with self.subTest(options=options):
                server = self.server(*options)
                held = [viewer(server) for _ in range(connections)]
                time.sleep(0.3)
                extra = server.connect()
                got, closed = read_for(extra, 5)
                self.assertTrue(closed)
                self.assertEqual(got, b"busy\r\n")
                # Those within the cap are unharmed; one gone leaves room for another.
                for s in held:
                    self.assertFalse(read_for(s, 0.2)[1])
                held.pop().close()
                self.assertTrue(server.wait_log(rb"\d+ telnet \S+ [\d.]+ s left", 5))
                self.see_to_the_end(server, viewer(server))
                for s in held:
                    s.close()

    def test_connections_that_never_speak_leave_room_for_a_viewer(self):
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        count = max(10, min(300, soft - 64))
        server = self.server("--per-address", str(count + 10), "--viewers", str(count + 10))
        silent = [server.connect() for _ in range(count)]
        start = time.monotonic()
        s = viewer(server)
        first, _ = read_for(s, 2, until=b"\x1b[c")
        self.assertIn(b"\x1b[c", first)
        self.assertLess(time.monotonic() - start, 2)
        self.see_to_the_end(server, s, fresh=False)
        # Those that never said a word got the show on the defaults all the same.
        got, closed = read_for(silent[0], 2)
        self.assertFalse(closed)
        self.assertIn(b"\x1b[c", got)
        for c in silent:
            c.close()

    def test_a_viewer_that_never_reads_is_dropped(self):
        server = self.server("--queue-bytes", "4096")
        lazy = viewer(server)
        lazy.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        reader = viewer(server)
        deadline = time.monotonic() + 60
        got = b""
        while time.monotonic() < deadline and not re.search(rb"slow-reader", server.read_log()):
            got += read_for(reader, 0.5)[0]
        self.assertRegex(server.read_log(), rb"telnet text [\d.]+ s slow-reader")
        # The other viewer went on meanwhile and ends as the show does.
        self.see_to_the_end(server, reader, key_after=0.5, fresh=False)
        lazy.close()

    def test_a_flood_of_keys_is_read_and_dropped(self):
        server = self.server()
        s = viewer(server)
        read_for(s, 2)
        flood = b"x" * 65536 + b"\x1b[A" * 20000
        sent = 0
        shown = b""
        deadline = time.monotonic() + 20
        closed = False
        while sent < 8 * len(flood) and time.monotonic() < deadline and not closed:
            try:
                s.settimeout(0.05)
                sent += s.send(flood)
            except (socket.timeout, BrokenPipeError, ConnectionResetError):
                pass
            more, closed = read_for(s, 0.01)
            shown += more
        more, closed = read_for(s, 20)
        shown += more
        self.assertTrue(closed)
        self.assertIn(CREDITS, shown)
        self.assertTrue(shown.endswith(RESET))
        # The server is as it was for the next viewer.
        self.see_to_the_end(server, viewer(server))

    def test_odd_sizes_and_terminal_types(self):
        server = self.server()
        cases = (
            ("the largest size telnet can tell", naws(65535, 65535) + ttype(b"XTERM"), True),
            ("a size of nothing at all", naws(0, 0) + ttype(b"xterm"), True),
            ("a type of a hundred kilobytes", naws(80, 25) + ttype(b"A" * 100000), False),
            ("a type with a path in it", naws(80, 25) + ttype(b"../../../tmp/x"), True),
        )
        for name, hello, served in cases:
            with self.subTest(name=name):
                s = server.connect()
                s.sendall(hello)
                if served:
                    self.see_to_the_end(server, s)
                else:
                    got, closed = read_for(s, 5)
                    self.assertTrue(closed)
                    self.assertTrue(server.wait_log(rb"protocol-fault", 5))
                s.close()

    def test_a_small_terminal_gets_the_notice_until_it_grows(self):
        server = self.server()
        s = viewer(server, columns=40, rows=10)
        got, closed = read_for(s, 2)
        self.assertFalse(closed)
        # The notice cut to the terminal's width, and nothing of the show.
        self.assertIn(b"glowbug needs 80x25 cells; this termina", got)
        self.assertNotRegex(got, rb"\x1b\[[0-9;]*48;5;\d+m")
        s.sendall(bytes([IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE]))
        grown, closed = read_for(s, 2)
        self.assertFalse(closed)
        self.assertRegex(grown, rb"\x1b\[[0-9;]*48;5;\d+m")
        self.see_to_the_end(server, s, key_after=0.5, fresh=False)

    def test_sigterm_puts_every_terminal_back(self):
        server = self.server()
        viewers = [viewer(server) for _ in range(5)]
        for s in viewers:
            read_for(s, 0.5)
        time.sleep(2)
        server.process.send_signal(signal.SIGTERM)
        start = time.monotonic()
        for s in viewers:
            got, closed = read_for(s, 3)
            self.assertTrue(closed)
            # The modes reset, the cursor shown below the show.
            self.assertIn(RESET, got[-40:])
        self.assertEqual(server.process.wait(timeout=3), 0)
        self.assertLess(time.monotonic() - start, 3)
        self.assertEqual(server.read_log().count(b"server-stopped"), 5)

    def test_command_line(self):
        serve = os.environ["GLOWBUG_SERVE"]
        for args, code in ((["--help"], 0), (["--telnet", "2323"], 2),
                           (["--telnet", "::1:2323"], 2), (["--viewers", "0"], 2)):
            with self.subTest(args=args):
                run = subprocess.run([serve, *args], capture_output=True, timeout=30)
                self.assertEqual(run.returncode, code, run.stderr)


if __name__ == "__main__":
    unittest.main()
