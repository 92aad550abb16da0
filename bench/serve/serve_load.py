"""glowbug-serve under load on loopback: N telnet viewers at once (a load generator of its
own, one epoll loop, the negotiation by hand), then a few SSH viewers (OpenSSH's client in
ptys). For each count: the server's CPU and resident memory per viewer while every viewer is
in the band, the lateness of its frames against each viewer's 28 ms moments (the server's
own report), and the bytes a viewer gets per band frame. Bounded: each step runs a fixed
time and the server is stopped with SIGTERM at its end.

usage: serve_load.py GLOWBUG_SERVE [--telnet 10,100,1000] [--ssh 10,50] [--seconds S]"""

import argparse
import os
import pty
import re
import resource
import select
import signal
import subprocess
import sys
import time

IAC, WILL, SB, SE = 255, 251, 250, 240
HELLO = bytes([IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 25, IAC, SE, IAC, WILL, 24,
               IAC, SB, 24, 0]) + b"XTERM-256COLOR" + bytes([IAC, SE])
BAND_FRAME_S = 0.028
TICKS = os.sysconf("SC_CLK_TCK")
PAGE = os.sysconf("SC_PAGE_SIZE")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def rss_bytes(pid):
    with open("/proc/%d/statm" % pid) as f:
        return int(f.read().split()[1]) * PAGE


class Server:
    def __init__(self, binary, protocol, count, state):
        args = [binary, "--%s" % protocol, "127.0.0.1:0", "--viewers", str(count + 10),
                "--per-address", str(count + 10), "--report-lateness"]
        if protocol == "ssh":
            args += ["--state", state]
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        preexec_fn=raise_files)
        os.set_blocking(self.process.stderr.fileno(), False)
        self.log = b""
        deadline = time.monotonic() + 60
        self.port = None
        while self.port is None and time.monotonic() < deadline:
            self.read_log()
            found = re.search(rb"on 127\.0\.0\.1:(\d+)", self.log)
            if found:
                self.port = int(found.group(1))
            time.sleep(0.05)
        if self.port is None:
            raise SystemExit("the server did not start: %r" % self.log)

    def read_log(self):
        try:
            more = self.process.stderr.read()
        except BlockingIOError:
            more = None
        if more:
            self.log += more
        return self.log

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.read_log()
        found = re.search(rb"late p50 (\d+) us, p99 (\d+) us, max (\d+) us", self.log)
        return tuple(int(x) for x in found.groups()) if found else None


def raise_files():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def ssh_viewers(port, count):
    children = []
    for _ in range(count):
        pid, fd = pty.fork()
        if pid == 0:
            os.environ["TERM"] = "xterm-256color"
            os.execvp("ssh", ["ssh", "-tt", "-p", str(port), "-F", "/dev/null",
                              "-o", "StrictHostKeyChecking=no",
                              "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR",
                              "-o", "BatchMode=yes", "127.0.0.1"])
        os.set_blocking(fd, False)
        children.append((pid, fd))
    return children


def drain_ptys(children, until, counting):
    got = 0
    fds = [fd for _, fd in children]
    while time.monotonic() < until:
        ready, _, _ = select.select(fds, [], [], 0.01)
        for fd in ready:
            try:
                data = os.read(fd, 1 << 16)
            except OSError:
                continue
            if counting:
                got += len(data)
    return got


def step(binary, protocol, count, seconds, state):
    server = Server(binary, protocol, count, state)
    pid = server.process.pid
    idle_rss = rss_bytes(pid)
    settle = 3.0 if protocol == "telnet" else 5.0
    if protocol == "telnet":
        # Into the band first, then the window measured.
        socks, _ = run_telnet(server.port, count, settle, 0.0)
        cpu0, t0, rss = cpu_seconds(pid), time.monotonic(), rss_bytes(pid)
        got = read_telnet(socks, seconds)
    else:
        children = ssh_viewers(server.port, count)
        drain_ptys(children, time.monotonic() + settle, False)
        cpu0, t0, rss = cpu_seconds(pid), time.monotonic(), rss_bytes(pid)
        got = drain_ptys(children, t0 + seconds, True)
    cpu = cpu_seconds(pid) - cpu0
    wall = time.monotonic() - t0
    late = server.stop()
    if protocol == "telnet":
        for s in socks:
            s.close()
    else:
        for child, fd in children:
            os.close(fd)
            try:
                os.kill(child, signal.SIGKILL)
            except ProcessLookupError:
                pass
            os.waitpid(child, 0)
    frames = wall / BAND_FRAME_S
    print("%-6s %5d viewers: CPU %5.1f%% of a core (%6.3f ms a viewer-second), RSS %6.1f MB "
          "(%5.1f KB a viewer over idle), late p50/p99/max %s us, %6.0f bytes a viewer a band "
          "frame" % (protocol, count, 100 * cpu / wall, 1000 * cpu / wall / count,
                     rss / 1e6, (rss - idle_rss) / 1024 / count,
                     "/".join(str(x) for x in late) if late else "?",
                     got / count / frames), flush=True)


def run_telnet(port, count, settle, _unused):
    import socket
    socks = []
    for _i in range(count):
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(HELLO)
        s.setblocking(False)
        socks.append(s)
    read_telnet(socks, settle)
    return socks, 0


def read_telnet(socks, seconds):
    import selectors
    sel = selectors.DefaultSelector()
    for s in socks:
        sel.register(s, selectors.EVENT_READ)
    got = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for key, _ in sel.select(timeout=0.01):
            try:
                got += len(key.fileobj.recv(1 << 16))
            except (BlockingIOError, ConnectionResetError):
                pass
    sel.close()
    return got


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--telnet", default="10,100,1000")
    parser.add_argument("--ssh", default="10,50")
    parser.add_argument("--seconds", type=float, default=5.0)
    args = parser.parse_args()
    raise_files()
    import tempfile
    with tempfile.TemporaryDirectory(prefix="glowbug-serve-bench-") as scratch:
        for count in [int(x) for x in args.telnet.split(",") if x]:
            step(args.binary, "telnet", count, args.seconds, scratch)
        for count in [int(x) for x in args.ssh.split(",") if x]:
            step(args.binary, "ssh", count, args.seconds, os.path.join(scratch, "state"))


if __name__ == "__main__":
    sys.exit(main())
