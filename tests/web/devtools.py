"""A headless Chromium driven over the DevTools protocol, for the page's tests and figures.

Debian's chromium, started with a profile of its own in a temporary folder and nothing that
reaches the network; one page, spoken to over its websocket (python3-websocket).
"""
import base64
import io
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser") or "chromium"

QUIET_FLAGS = [
    "--headless=new",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-default-apps",
    "--disable-extensions",
    "--disable-domain-reliability",
    "--no-pings",
    "--metrics-recording-only",
    "--password-store=basic",
    "--use-mock-keychain",
    "--mute-audio",
    "--hide-scrollbars",
]


class DevToolsError(Exception):
    pass


class Browser:
    """One Chromium process and its first page."""

    def __init__(self, width=1440, height=1080, extra_flags=()):
        # A Unix socket's path holds at most 107 bytes, and Chromium puts its singleton socket
        # at TMPDIR/org.chromium.Chromium.XXXXXX/SingletonSocket: below a deep TMPDIR it aborts
        # at start ("Socket path too long"), so the profile then goes in /tmp.
        room = 107 - len("/org.chromium.Chromium.XXXXXX/SingletonSocket")
        deep = len(os.path.join(tempfile.gettempdir(), "glowbug-chromium-XXXXXXXX", "tmp")) > room
        self.profile = tempfile.mkdtemp(prefix="glowbug-chromium-", dir="/tmp" if deep else None)
        flags = QUIET_FLAGS + ["--remote-debugging-port=0", "--user-data-dir=" + self.profile,
                               "--window-size=%d,%d" % (width, height)]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        # Chromium's own temporary files go inside the profile, removed with it.
        scratch = os.path.join(self.profile, "tmp")
        os.mkdir(scratch)
        self.process = subprocess.Popen([CHROMIUM, *flags, *extra_flags, "about:blank"],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL,
                                        env={**os.environ, "TMPDIR": scratch})
        try:
            port = self._port()
            self.page = Page(self._page_socket(port))
        except BaseException:
            self.close()
            raise

    def _port(self):
        active = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise DevToolsError("chromium ended at start (exit %d)" % self.process.returncode)
            try:
                with open(active) as f:
                    lines = f.read().split()
                if lines:
                    return int(lines[0])
            except (OSError, ValueError):
                pass
            time.sleep(0.05)
        raise DevToolsError("chromium did not open its DevTools port")

    def _page_socket(self, port):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=5) as r:
                targets = json.load(r)
            pages = [t for t in targets if t.get("type") == "page"]
            if pages:
                return pages[0]["webSocketDebuggerUrl"]
            time.sleep(0.05)
        raise DevToolsError("chromium has no page")

    def pids(self):
        """The browser's process and its descendants, by the --type= of each ("browser" for
        the first): {kind: [pid, ...]}."""
        parents = {}
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % pid) as f:
                    parents[int(pid)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
        family = {self.process.pid}
        grew = True
        while grew:
            grew = False
            for pid, parent in parents.items():
                if parent in family and pid not in family:
                    family.add(pid)
                    grew = True
        out = {}
        for pid in sorted(family):
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    command = f.read()
            except OSError:
                continue
            # Chromium's children rewrite their command line into one string.
            kind = re.search(rb"--type=([\w-]+)", command)
            kind = kind.group(1).decode() if kind else "browser"
            if pid != self.process.pid and kind == "browser":
                kind = "helper"
            out.setdefault(kind, []).append(pid)
        return out

    def close(self):
        if getattr(self, "page", None):
            self.page.close()
        # Its helpers outlive the browser's process for a moment, writing into the profile: the
        # profile goes once they are all gone.
        family = [pid for pids in self.pids().values() for pid in pids]
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and any(os.path.exists("/proc/%d" % pid) for pid in family):
            time.sleep(0.05)
        for _ in range(20):
            shutil.rmtree(self.profile, ignore_errors=True)
            if not os.path.exists(self.profile):
                break
            time.sleep(0.05)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Page:
    def __init__(self, url):
        self.socket = websocket.create_connection(url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.call("Page.enable")
        self.call("Runtime.enable")

    def close(self):
        try:
            self.socket.close()
        except Exception:
            pass

    def call(self, method, in_session=None, **params):
        """A command to the page, or with `in_session` to a target attached to it
        (Target.attachToTarget with flatten: a frame in a process of its own)."""
        self.next_id += 1
        ident = self.next_id
        command = {"id": ident, "method": method, "params": params}
        if in_session is not None:
            command["sessionId"] = in_session
        self.socket.send(json.dumps(command))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise DevToolsError("%s: %s" % (method, message["error"].get("message")))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise DevToolsError("in the page: %s" % text)
        return result["result"].get("value")

    def navigate(self, url):
        self.events = [e for e in self.events if e.get("method") != "Page.loadEventFired"]
        self.call("Page.navigate", url=url)
        self.wait_for_event("Page.loadEventFired")

    def wait_for_event(self, method, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for e in self.events:
                if e.get("method") == method:
                    self.events.remove(e)
                    return e
            self.socket.settimeout(max(0.01, deadline - time.monotonic()))
            try:
                message = json.loads(self.socket.recv())
            except websocket.WebSocketTimeoutException:
                break
            finally:
                self.socket.settimeout(60)
            if "method" in message:
                self.events.append(message)
        raise DevToolsError("no %s within %d s" % (method, timeout))

    def errors(self):
        """What the page logged as an error so far: a console error, an exception thrown, or
        a refusal the browser logs (a script or a request the policy refused)."""
        return [e["params"] for e in self.events
                if (e.get("method") == "Log.entryAdded" and e["params"]["entry"]["level"] == "error")
                or (e.get("method") == "Runtime.consoleAPICalled" and e["params"]["type"] == "error")
                or e.get("method") == "Runtime.exceptionThrown"]

    def wait_for(self, expression, timeout=30, interval=0.02):
        """Polls until the page's expression is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise DevToolsError("still false after %d s: %s" % (timeout, expression))
            time.sleep(interval)

    # Trusted input: events the browser itself delivers, as a person's keys and clicks.
    def key(self, code, kind, auto_repeat=False):
        """kind: keyDown (with the key's text), rawKeyDown or keyUp."""
        params = {"type": kind, "code": code, "key": KEYS.get(code, (code, 0))[0],
                  "windowsVirtualKeyCode": KEYS.get(code, (code, 0))[1]}
        if auto_repeat:
            params["autoRepeat"] = True
        self.call("Input.dispatchKeyEvent", **params)

    def press(self, code):
        self.key(code, "rawKeyDown")
        self.key(code, "keyUp")

    def click(self, x, y, count=1):
        """A click, or the last click of a double-click (count=2)."""
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                      clickCount=count)

    def canvas_rgb(self):
        """The canvas's own 720x400 dots, as RGB bytes."""
        data = self.evaluate("document.getElementById('screen').toDataURL('image/png')")
        from PIL import Image
        image = Image.open(io.BytesIO(base64.b64decode(data.split(",", 1)[1])))
        return image.convert("RGB")

    def set_hidden(self, hidden):
        """The tab goes into the background or comes back (visibilitychange)."""
        self.call("Emulation.setFocusEmulationEnabled", enabled=False)
        self.call("Page.setWebLifecycleState", state="frozen" if hidden else "active")


# The key name and Windows virtual key code DevTools wants next to each code.
KEYS = {
    "Space": (" ", 0x20),
    "Enter": ("Enter", 0x0D),
    "KeyA": ("a", 0x41),
    "KeyX": ("x", 0x58),
    "ShiftLeft": ("Shift", 0x10),
    "ControlLeft": ("Control", 0x11),
    "F11": ("F11", 0x7A),
    "Tab": ("Tab", 0x09),
}
