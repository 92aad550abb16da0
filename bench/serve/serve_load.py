"""glowbug-serve under load on loopback: N telnet viewers at once (a load generator of its
own: worker processes, each one epoll loop over its share of the connections, the
negotiation by hand), then N SSH viewers (OpenSSH's client in ptys, read by the same
workers). The server runs on one core; the load on others. For each count: the server's
CPU and resident memory per viewer while every viewer is in the band, the lateness of its
frames against each viewer's 28 ms moments (the server's own report, for the measured window
alone: SIGUSR1 at its start and its end), the bytes a viewer gets per band frame, and the
viewers the server dropped or closed meanwhile. Bounded: each step runs a fixed time, every
client is killed and the server stopped with SIGTERM at its end.

usage: serve_load.py GLOWBUG_SERVE [--telnet 10,100,1000,10000] [--ssh 10,100,1000]
                     [--seconds S] [--core N] [--load-cores A-B] [--reader-low-water BYTES]"""

import argparse
import multiprocessing
import os
import pty
import re
import resource
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time

IAC, WILL, SB, SE = 255, 251, 250, 240
HELLO = bytes([IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 25, IAC, SE, IAC, WILL, 24,
               IAC, SB, 24, 0]) + b"XTERM-256COLOR" + bytes([IAC, SE])
BAND_FRAME_S = 0.028
TICKS = os.sysconf("SC_CLK_TCK")
PAGE = os.sysconf("SC_PAGE_SIZE")
# Viewers a worker of the load generator serves.
PER_WORKER = {"telnet": 800, "ssh": 60}
LATE = re.compile(rb"frames (\d+), late p50 (\d+) us, p99 (\d+) us, max (\d+) us")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def rss_bytes(pid):
    with open("/proc/%d/statm" % pid) as f:
        return int(f.read().split()[1]) * PAGE


def raise_files():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def cores(text):
    a, _, b = text.partition("-")
    return set(range(int(a), int(b or a) + 1))


class Server:
    def __init__(self, binary, protocol, count, state, core):
        args = [binary, "--%s" % protocol, "127.0.0.1:0", "--viewers", str(count + 10),
                "--per-address", str(count + 10), "--report-lateness"]
        if protocol == "ssh":
            args += ["--state", state, "--handshake-seconds", "120"]

        def start():
            raise_files()
            os.sched_setaffinity(0, {core})
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        preexec_fn=start)
        os.set_blocking(self.process.stderr.fileno(), False)
        self.log = b""
        deadline = time.monotonic() + 60
        self.port = None
        while self.port is None and time.monotonic() < deadline:
            found = re.search(rb"on 127\.0\.0\.1:(\d+)", self.read_log())
            if found:
                self.port = int(found.group(1))
            time.sleep(0.05)
        if self.port is None:
            self.process.kill()
            raise SystemExit("the server did not start: %r" % self.log)

    def read_log(self):
        while True:
            try:
                more = self.process.stderr.read()
            except BlockingIOError:
                more = None
            if not more:
                return self.log
            self.log += more

    def window_lateness(self):
        """The lateness since the last SIGUSR1, from the report SIGUSR1 prints."""
        before = len(LATE.findall(self.read_log()))
        self.process.send_signal(signal.SIGUSR1)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            found = LATE.findall(self.read_log())
            if len(found) > before:
                return tuple(int(x) for x in found[-1])
            time.sleep(0.02)
        return None

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.read_log()


def open_telnet(port, count, low_water):
    conns = []
    for _ in range(count):
        s = socket.create_connection(("127.0.0.1", port), timeout=30)
        if low_water > 1:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVLOWAT, low_water)
        s.sendall(HELLO)
        s.setblocking(False)
        conns.append((s.fileno(), s))
    return conns


def open_ssh(port, count):
    conns = []
    for _ in range(count):
        pid, fd = pty.fork()
        if pid == 0:
            os.environ["TERM"] = "xterm-256color"
            os.execvp("ssh", ["ssh", "-tt", "-p", str(port), "-F", "/dev/null",
                              "-o", "StrictHostKeyChecking=no",
                              "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR",
                              "-o", "BatchMode=yes", "-o", "ConnectTimeout=60", "127.0.0.1"])
        os.set_blocking(fd, False)
        conns.append((fd, pid))
    return conns


def worker(protocol, port, count, load_cores, low_water, pipe):
    """Opens `count` viewers, reads them all until the window's end; sends back the bytes
    read within the window and how many connections ended before it closed."""
    os.sched_setaffinity(0, load_cores)
    raise_files()
    conns = open_telnet(port, count, low_water) if protocol == "telnet" else open_ssh(port, count)
    pipe.send("open")
    # Read from the start, so that no viewer falls behind while the others open.
    start = end = float("inf")
    poll = select.epoll()
    poll.register(pipe.fileno(), select.EPOLLIN)
    for fd, _ in conns:
        poll.register(fd, select.EPOLLIN)
    got = 0
    ended = 0
    while time.monotonic() < end:
        for fd, _ in poll.poll(0.01):
            if fd == pipe.fileno():
                poll.unregister(fd)
                start, end = pipe.recv()
                continue
            try:
                data = os.read(fd, 1 << 16)
            except BlockingIOError:
                continue
            except OSError:
                data = b""
            if not data:
                poll.unregister(fd)
                ended += 1
            elif time.monotonic() >= start:
                got += len(data)
    pipe.send((got, ended))
    for fd, other in conns:
        if protocol == "telnet":
            other.close()
        else:
            os.close(fd)
            try:
                os.kill(other, signal.SIGKILL)
            except ProcessLookupError:
                pass
            os.waitpid(other, 0)


def step(binary, protocol, count, seconds, state, core, load_cores, low_water):
    server = Server(binary, protocol, count, state, core)
    pid = server.process.pid
    idle_rss = rss_bytes(pid)
    per = PER_WORKER[protocol]
    shares = [per] * (count // per) + ([count % per] if count % per else [])
    context = multiprocessing.get_context("fork")
    workers = []
    begun = time.monotonic()
    for share in shares:
        ours, theirs = context.Pipe()
        p = context.Process(target=worker, args=(protocol, server.port, share, load_cores,
                                                 low_water, theirs))
        p.start()
        workers.append((p, ours))
    for _, pipe in workers:
        if not pipe.poll(600) or pipe.recv() != "open":
            raise SystemExit("a worker could not open its viewers")
    opened = time.monotonic() - begun
    # Every viewer past its questions and the logo, in the band, before the window opens;
    # an SSH client's key exchange takes longer.
    settle = 6.0 if protocol == "telnet" else 10.0
    start = time.monotonic() + settle
    end = start + seconds
    for _, pipe in workers:
        pipe.send((start, end))
    time.sleep(max(0.0, start - time.monotonic()))
    server.window_lateness()
    cpu0, t0, rss = cpu_seconds(pid), time.monotonic(), rss_bytes(pid)
    time.sleep(max(0.0, end - time.monotonic()))
    cpu = cpu_seconds(pid) - cpu0
    wall = time.monotonic() - t0
    late = server.window_lateness()
    got = ended = 0
    for p, pipe in workers:
        if pipe.poll(60):
            g, e = pipe.recv()
            got += g
            ended += e
    for p, _ in workers:
        p.join(60)
        if p.is_alive():
            p.kill()
            p.join()
    server.stop()
    slow = server.log.count(b" slow-reader")
    frames = wall / BAND_FRAME_S
    print("%-6s %5d viewers (opened in %4.1f s): CPU %5.1f%% of a core (%6.3f ms a viewer-second), "
          "RSS %7.1f MB (%5.1f KB a viewer over idle %.1f MB), late p50/p99/max %s us over %s frames, "
          "%5.0f bytes a viewer a band frame, %d ended early (%d slow readers)"
          % (protocol, count, opened, 100 * cpu / wall, 1000 * cpu / wall / count,
             rss / 1e6, (rss - idle_rss) / 1024 / count, idle_rss / 1e6,
             "/".join(str(x) for x in late[1:]) if late else "?",
             late[0] if late else "?", got / count / frames, ended, slow), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--telnet", default="10,100,1000")
    parser.add_argument("--ssh", default="10,100")
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--core", type=int, default=2)
    parser.add_argument("--load-cores", default="3-14")
    # On loopback the kernel delivers each write to the reader, and wakes it, on the writer's
    # core: a low-water mark on the telnet readers wakes them once for many frames, leaving
    # the server's figures nearer what a network's clients would cost it.
    parser.add_argument("--reader-low-water", type=int, default=1)
    args = parser.parse_args()
    raise_files()
    load_cores = cores(args.load_cores) & os.sched_getaffinity(0)
    print("RLIMIT_NOFILE %d; server on core %d, load on cores %s"
          % (resource.getrlimit(resource.RLIMIT_NOFILE)[1], args.core,
             ",".join(str(c) for c in sorted(load_cores))), flush=True)
    with tempfile.TemporaryDirectory(prefix="glowbug-serve-bench-") as scratch:
        for count in [int(x) for x in args.telnet.split(",") if x]:
            step(args.binary, "telnet", count, args.seconds, scratch, args.core, load_cores,
                 args.reader_low_water)
        for count in [int(x) for x in args.ssh.split(",") if x]:
            step(args.binary, "ssh", count, args.seconds, os.path.join(scratch, "state"),
                 args.core, load_cores, 1)


if __name__ == "__main__":
    sys.exit(main())
