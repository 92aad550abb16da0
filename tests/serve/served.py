"""glowbug-serve started for a test on a free loopback port: the port taken from its log's
listening line, the log read as it comes, and the server killed at the end."""

import os
import re
import subprocess
import time


class Server:
    def __init__(self, protocol, *options):
        self.process = subprocess.Popen(
            [os.environ["GLOWBUG_SERVE"], "--" + protocol, "127.0.0.1:0", *options],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        os.set_blocking(self.process.stderr.fileno(), False)
        self.log = b""
        self.port = None
        listening = re.compile(protocol.encode() + rb" on 127\.0\.0\.1:(\d+)")
        deadline = time.monotonic() + 30
        while self.port is None and time.monotonic() < deadline:
            found = listening.search(self.read_log())
            if found:
                self.port = int(found.group(1))
            time.sleep(0.05)
        if self.port is None:
            self.stop()
            raise AssertionError("no listening line: %r" % self.log)

    def read_log(self):
        try:
            more = self.process.stderr.read()
        except BlockingIOError:
            more = None
        if more:
            self.log += more
        return self.log

    def wait_log(self, pattern, seconds, count=1):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if len(re.findall(pattern, self.read_log())) >= count:
                return True
            time.sleep(0.05)
        return False

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(timeout=10)
        self.read_log()
