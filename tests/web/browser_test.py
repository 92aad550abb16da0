#!/usr/bin/env python3
"""The page in a real browser: Debian's headless Chromium over the DevTools protocol.

  Moments     on the virtual clock (?glowbug-test-screen=MS&glowbug-test-key=MS:CODE), the canvas against
              glowbug-render's picture of the same moment, from the single file on file://
  RealTime    a trusted key ends the band, the wipe's length, the final picture, the exit code,
              playing again
  Keys        a key held as the page opens, a tap quicker than a frame, a click on the picture,
              keys kept from the browser, fullscreen
  Visibility  a hidden tab stops the show and it goes on where it stood; after a stall the
              show goes on at its pace
  Address     parameters a shared link carries are ignored, the test-only ones bounded; a
              load logs no error
  Layout      the picture's place and size by window size and device pixel ratio
  Hosted      index.html with glowbug.js and glowbug.wasm from a local web server: nothing else
              fetched, no cookies, nothing stored
  KitPage     a page glowbug-make wrote for a show of other art, its canvas against
              glowbug-render's picture of that show at the same moments

Needs GLOWBUG_PAGE_DIR (the web preset's page folder) and GLOWBUG_RENDER (glowbug-render);
KitPage GLOWBUG_MAKE (glowbug-make) and GLOWBUG_SOURCE_DIR (for art of the project's own).
"""
import base64
import functools
import http.server
import io
import math
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

from PIL import Image, ImageChops  # noqa: E402

PAGE_DIR = os.environ.get("GLOWBUG_PAGE_DIR", "")
RENDER = os.environ.get("GLOWBUG_RENDER", "")
MAKE = os.environ.get("GLOWBUG_MAKE", "")
SOURCE_DIR = os.environ.get("GLOWBUG_SOURCE_DIR", "")
SINGLE = "file://" + os.path.join(PAGE_DIR, "glowbug.html")

FRAME_MS = 28
WIPE_MS = 3250
# A wait ends on the first timer after its deadline: the page's clock is that late at most.
TIMER_SLACK_MS = 15
# The key a test presses, held as a finger holds it: the band reads the port once a frame.
HOLD_S = 0.1


def setUpModule():
    for path, what in ((os.path.join(PAGE_DIR, "glowbug.html"), "the page (preset web)"),
                       (RENDER, "glowbug-render")):
        if not os.path.isfile(path):
            raise RuntimeError("%s is missing: %s" % (what, path or "(not given)"))


@functools.lru_cache(maxsize=None)
def reference(screen_ms, keys=(), show=()):
    """glowbug-render's picture of the program's screen at a moment, as RGB."""
    out = tempfile.NamedTemporaryFile(suffix=".png", delete=False)
    out.close()
    try:
        command = [RENDER, "--screen", str(screen_ms), "--aspect", "dots", "-o", out.name] + list(show)
        for at, code in keys:
            command += ["--key", "%d:%x" % (at, code)]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with Image.open(out.name) as image:
            return image.convert("RGB")
    finally:
        os.unlink(out.name)


def moment_url(base, screen_ms, keys=()):
    query = "glowbug-test-screen=%d" % screen_ms + "".join(
        "&glowbug-test-key=%d:%x" % k for k in keys)
    return base + "?" + query


def differing_dots(a, b):
    box = ImageChops.difference(a, b).getbbox()
    if box is None:
        return 0, None
    diff = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v else 0)
    return sum(1 for v in diff.getdata() if v), box


def bilinear_rows(picture, width, height, rows):
    """The top `rows` lines of `picture` scaled to `width` x `height` as a browser draws an
    image smaller than itself with image-rendering auto: each pixel from the 2 x 2 source dots
    around its centre, weighted by distance (Chromium's bilinear), as grey levels."""
    grey = picture.convert("L")
    src_w, src_h = grey.size
    dots = list(grey.getdata())
    out = []
    for y in range(rows):
        sy = (y + 0.5) * src_h / height - 0.5
        y0 = min(src_h - 1, max(0, math.floor(sy)))
        y1 = min(src_h - 1, y0 + 1)
        fy = min(1.0, max(0.0, sy - math.floor(sy)))
        for x in range(width):
            sx = (x + 0.5) * src_w / width - 0.5
            x0 = min(src_w - 1, max(0, math.floor(sx)))
            x1 = min(src_w - 1, x0 + 1)
            fx = min(1.0, max(0.0, sx - math.floor(sx)))
            top = dots[y0 * src_w + x0] * (1 - fx) + dots[y0 * src_w + x1] * fx
            bottom = dots[y1 * src_w + x0] * (1 - fx) + dots[y1 * src_w + x1] * fx
            out.append(top * (1 - fy) + bottom * fy)
    return out


def status(page, field):
    return page.evaluate("glowbugStatus.%s" % field)


def wait_drawn(page):
    """Until the picture shows the machine's latest screen."""
    page.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))",
                  await_promise=True)


def hold(page, code, seconds=HOLD_S):
    page.key(code, "rawKeyDown")
    time.sleep(seconds)
    page.key(code, "keyUp")


def band_frames(page):
    """The band's waits so far: [page ms, machine us]."""
    return [f[:2] for f in status(page, "frames") if f[2] == FRAME_MS * 1000]


class BrowserCase(unittest.TestCase):
    def setUp(self):
        self.browser = devtools.Browser()
        self.page = self.browser.page

    def tearDown(self):
        self.browser.close()

    def assertCanvasEquals(self, expected, what):
        got = self.page.canvas_rgb()
        self.assertEqual(got.size, expected.size, what)
        count, box = differing_dots(got, expected)
        self.assertEqual(count, 0, "%s: %d dots differ within %s" % (what, count, box))

    def start_show(self, url=SINGLE):
        self.page.navigate(url)
        self.page.wait_for("glowbugStatus.state === 'running' && glowbugStatus.draws > 0")


class Moments(BrowserCase):
    # (what, screen ms, keys): the band's frames n at (n - 1) * 28 ms, the wipe after a key
    # at 1 s, and the credits after the end with the cursor in either phase.
    KEY = ((1000, 0x39),)
    CREDITS_ON = ((1000, 0x39),)
    CREDITS_OFF = ((1100, 0x39),)
    CASES = [
        ("first band frame", 0, ()),
        ("frame 81", 80 * FRAME_MS, ()),
        ("frame 321", 320 * FRAME_MS, ()),
        ("frame 322", 321 * FRAME_MS, ()),
        ("frame 400", 399 * FRAME_MS, ()),
        ("first wipe steps", 1150, KEY),
        ("mid-wipe", 2500, KEY),
        ("last wipe steps", 4300, KEY),
        ("credits, cursor in one phase", 10000, CREDITS_ON),
        ("credits, cursor in the other", 10000, CREDITS_OFF),
    ]

    def test_canvas_equals_the_rasterizer_at_each_moment(self):
        self.page.call("Network.enable")
        for what, screen_ms, keys in self.CASES:
            with self.subTest(what):
                self.page.navigate(moment_url(SINGLE, screen_ms, keys))
                self.page.wait_for("['stopped', 'ended'].includes(glowbugStatus.state)")
                self.assertEqual(status(self.page, "fault"), "")
                wait_drawn(self.page)
                self.assertCanvasEquals(reference(screen_ms, keys), what)
        # Both cursor phases were shown: the two credit pictures differ.
        self.assertGreater(differing_dots(reference(10000, self.CREDITS_ON),
                                          reference(10000, self.CREDITS_OFF))[0], 0)
        # The single file fetched nothing but itself.
        requested = {e["params"]["request"]["url"] for e in self.page.events
                     if e.get("method") == "Network.requestWillBeSent"}
        foreign = [u for u in requested if not u.startswith(SINGLE) and not u.startswith("data:")]
        self.assertEqual(foreign, [])


class RealTime(BrowserCase):
    def test_a_key_ends_the_band_the_wipe_takes_its_time_and_the_credits_stay(self):
        self.start_show()
        time.sleep(1.0)
        hold(self.page, "Space")
        self.page.wait_for("glowbugStatus.state === 'ended'", timeout=15)
        self.assertEqual(status(self.page, "exitCode"), 0)
        self.assertEqual(self.page.evaluate("document.documentElement.dataset.exitCode"), "0")

        # The wipe: from its first step's wait to the end, on the page's clock.
        frames = status(self.page, "frames")
        wipe = [f for f in frames if f[2] == 10000]
        self.assertEqual(len(wipe), 325)
        length = status(self.page, "endedAt") - wipe[0][0]
        self.assertAlmostEqual(length, WIPE_MS, delta=TIMER_SLACK_MS)

        # The final screen, as the software PC leaves it: the credits, the cursor in one of
        # its two phases.
        wait_drawn(self.page)
        got = self.page.canvas_rgb()
        phases = [reference(10000, Moments.CREDITS_ON), reference(10000, Moments.CREDITS_OFF)]
        self.assertIn(0, [differing_dots(got, p)[0] for p in phases])
        # The cursor goes on blinking: both phases within a blink period.
        seen = set()
        for _ in range(30):
            shot = self.page.canvas_rgb()
            seen.add(min(range(2), key=lambda i: differing_dots(shot, phases[i])[0]))
            if len(seen) == 2:
                break
            time.sleep(0.02)
        self.assertEqual(seen, {0, 1})

        # Play again: a new run from the logo.
        self.assertFalse(self.page.evaluate("document.getElementById('again').hidden"))
        button = self.page.evaluate(
            "(r => [r.x + r.width / 2, r.y + r.height / 2])"
            "(document.getElementById('again').getBoundingClientRect())")
        self.page.click(*button)
        self.page.wait_for("glowbugStatus.state === 'running' && glowbugStatus.frames.length > 2")
        self.assertEqual(status(self.page, "frames")[0][1], 0)
        wait_drawn(self.page)
        self.assertTrue(self.page.evaluate("document.getElementById('again').hidden"))


class Keys(BrowserCase):
    def test_a_key_held_as_the_page_opens_ends_nothing_until_another_goes_down(self):
        # Down on the page before, repeating on the show's page as the keyboard repeats it.
        self.page.key("Enter", "rawKeyDown")
        self.page.navigate(SINGLE)
        for _ in range(20):
            self.page.key("Enter", "rawKeyDown", auto_repeat=True)
            time.sleep(0.033)
        self.page.key("Enter", "keyUp")
        time.sleep(0.3)
        self.assertEqual(status(self.page, "state"), "running")
        hold(self.page, "KeyA")
        self.page.wait_for("glowbugStatus.state === 'ended'", timeout=15)

    def test_a_click_on_the_picture_ends_the_band(self):
        self.start_show()
        rect = self.page.evaluate(
            "(r => [r.x + r.width / 2, r.y + r.height / 2])"
            "(document.getElementById('screen').getBoundingClientRect())")
        self.page.click(*rect)
        self.page.wait_for("glowbugStatus.frames.some(f => f[2] === 10000)", timeout=5)

    def test_a_tap_quicker_than_a_frame_ends_the_band(self):
        # Down and up in one go, as a DevTools tap, a remote desktop or a script sends them.
        self.start_show()
        self.page.key("Space", "rawKeyDown")
        self.page.key("Space", "keyUp")
        self.page.wait_for("glowbugStatus.frames.some(f => f[2] === 10000)", timeout=5)

    def test_f11_and_a_double_click_toggle_fullscreen(self):
        self.start_show()
        self.page.press("F11")
        self.page.wait_for("!!document.fullscreenElement", timeout=5)
        centre = self.page.evaluate(
            "(r => [r.x + r.width / 2, r.y + r.height / 2])"
            "(document.getElementById('screen').getBoundingClientRect())")
        self.page.click(*centre)
        self.page.click(*centre, count=2)
        self.page.wait_for("!document.fullscreenElement", timeout=5)

    def test_the_page_keeps_its_keys_from_the_browser_but_not_the_shortcuts(self):
        self.start_show()
        self.page.evaluate("window.kept = {}; addEventListener('keydown', "
                           "e => kept[e.code + (e.ctrlKey ? '+ctrl' : '')] = e.defaultPrevented)")
        for code in ("Space", "KeyA", "F11"):
            self.page.key(code, "rawKeyDown")
            self.page.key(code, "keyUp")
        self.page.call("Input.dispatchKeyEvent", type="rawKeyDown", code="KeyR", key="r",
                       windowsVirtualKeyCode=0x52, modifiers=2)
        self.page.call("Input.dispatchKeyEvent", type="keyUp", code="KeyR", key="r",
                       windowsVirtualKeyCode=0x52, modifiers=2)
        kept = self.page.evaluate("kept")
        self.assertEqual(kept, {"Space": True, "KeyA": True, "F11": True, "KeyR+ctrl": False})
        # F11 is the page's (fullscreen), never the machine's: the band goes on.
        time.sleep(0.2)
        self.assertEqual(status(self.page, "state"), "running")


class Visibility(BrowserCase):
    def test_a_hidden_tab_stops_the_show_and_it_goes_on_where_it_stood(self):
        self.start_show()
        time.sleep(1.0)
        other = self.page.call("Target.createTarget", url="about:blank")["targetId"]
        try:
            self.page.wait_for("document.visibilityState === 'hidden'", timeout=5)
            at_hiding = len(band_frames(self.page))
            time.sleep(2.0)
            while_hidden = len(band_frames(self.page))
            self.page.call("Target.activateTarget", targetId=self.own_target(other))
            self.page.wait_for("document.visibilityState === 'visible'", timeout=5)
        finally:
            self.page.call("Target.closeTarget", targetId=other)
        time.sleep(1.0)
        frames = band_frames(self.page)
        # At most the frame in progress went on while hidden.
        self.assertLessEqual(while_hidden - at_hiding, 1)
        # Virtual time went on frame by frame, and the page did not catch up in a burst.
        start = at_hiding - 1
        for (t0, v0), (t1, v1) in zip(frames[start:], frames[start + 1:]):
            self.assertEqual(v1 - v0, FRAME_MS * 1000)
            self.assertGreater(t1 - t0, FRAME_MS / 2, "frames in a burst at %.0f ms" % t1)
        self.assertGreater(len(frames) - while_hidden, 20)

    def test_a_stalled_page_goes_on_without_a_burst_of_frames(self):
        self.start_show()
        time.sleep(0.5)
        # The page's thread busy for half a second, as under a long task or a slow machine.
        stalled_at = self.page.evaluate(
            "(() => { const t = performance.now(); while (performance.now() - t < 500); "
            "return t; })()")
        # A second of frames after the stall, however long a loaded machine takes to show it.
        self.page.wait_for("glowbugStatus.frames.filter(f => f[0] > %f).length > 36"
                           % (stalled_at + 500))
        after = [f for f in band_frames(self.page) if f[0] > stalled_at + 500]
        # What a person would see of a catch-up: the half second's 18 frames in a rush. On
        # pace, five frames span 112 ms; a timer late on a busy machine moves one frame, not
        # four, so five within 56 ms is a burst and nothing else is.
        for i in range(len(after) - 4):
            self.assertGreater(after[i + 4][0] - after[i][0], 2 * FRAME_MS,
                               "five frames in a burst at %.0f ms" % after[i][0])
        # And the show's clock kept to the page's: no more frames than the time allows.
        span_ms = after[-1][0] - after[0][0]
        self.assertLessEqual(len(after) - 1, span_ms / FRAME_MS + 2)

    def own_target(self, other):
        infos = self.page.call("Target.getTargets")["targetInfos"]
        return next(t["targetId"] for t in infos if t["type"] == "page" and t["targetId"] != other)


class Address(BrowserCase):
    # (what, query, the state it comes to, exit code): what a shared link carries is nothing
    # to the show; the test-only parameters keep to glowbug-render's bounds.
    CASES = [
        ("a plain address", "", "running", None),
        ("Facebook's click id", "?fbclid=IwAR0abc-DEF_123", "running", None),
        ("campaign tags", "?utm_source=news&utm_medium=email&utm_campaign=x", "running", None),
        ("a bare word", "?autoplay", "running", None),
        # Names a site or a person may well put into a link are nothing to the page either.
        ("the old test names", "?screen=1000&key=1000:1c", "running", None),
        ("a moment among other parameters", "?fbclid=x&glowbug-test-screen=1000&ref=y",
         "stopped", 0),
        ("a moment past it", "?glowbug-test-screen=600001", "failed", 64),
        ("a key past it", "?glowbug-test-screen=1000&glowbug-test-key=600001:1c", "failed", 64),
        ("a key without a moment", "?glowbug-test-key=1000:1c", "failed", 64),
    ]

    def test_unknown_parameters_are_ignored_and_test_ones_bounded(self):
        for what, query, state, code in self.CASES:
            with self.subTest(what):
                self.page.navigate(SINGLE + query)
                if state == "running":
                    self.page.wait_for("glowbugStatus.state === 'running' && "
                                       "glowbugStatus.draws > 0")
                else:
                    self.page.wait_for("glowbugStatus.state === %r" % state, timeout=60)
                self.assertEqual(status(self.page, "exitCode"), code)

    def test_a_load_logs_no_error(self):
        self.page.call("Log.enable")
        self.start_show()
        time.sleep(0.5)
        self.assertEqual(self.page.errors(), [])


class Layout(BrowserCase):
    # (CSS width, height, device pixel ratio) -> the picture's CSS rectangle.
    CASES = [
        (1440, 1080, 1, (0, 0, 1440, 1080)),  # two whole steps
        (1000, 700, 1, (140, 80, 720, 540)),  # one step, centred
        (600, 400, 1, (33, 0, 533, 400)),  # not one step: the largest 4:3 rectangle
        (720, 540, 2, (0, 0, 720, 540)),  # two steps of device pixels
        (1000, 700, 1.5, (260, 170, 480, 360)),  # 1500x1050 device pixels: one step
    ]

    def test_whole_steps_centred_letterboxed_at_the_device_pixel_ratio(self):
        self.start_show()
        self.assertEqual(self.page.evaluate(
            "getComputedStyle(document.getElementById('screen')).imageRendering"), "pixelated")
        for width, height, ratio, expected in self.CASES:
            with self.subTest(size=(width, height, ratio)):
                self.page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                               deviceScaleFactor=ratio, mobile=False)
                self.page.wait_for("innerWidth === %d && innerHeight === %d" % (width, height))
                wait_drawn(self.page)
                rect = self.page.evaluate(
                    "(r => [r.x, r.y, r.width, r.height])"
                    "(document.getElementById('screen').getBoundingClientRect())")
                for got, want in zip(rect, expected):
                    self.assertAlmostEqual(got, want, delta=1, msg=str(rect))
                # Device pixels: whole multiples of 720 x 540 where one fits.
                if width * ratio >= 720 and height * ratio >= 540:
                    self.assertAlmostEqual((rect[2] * ratio) % 720, 0, delta=0.01)


class Narrow(BrowserCase):
    """Below one whole step the picture is scaled smoothly, so the credits keep their letters
    (dropping dot columns reads "GLOWBUG" as "GLDNBUG"): the page's pixels are the
    rasterizer's picture scaled bilinearly to the same rectangle, and far from the same
    picture scaled by nearest neighbour."""
    # (CSS width, height) at a device pixel ratio of 1: phones held upright.
    SIZES = [(390, 844), (360, 640), (320, 568)]
    CREDITS = ((1000, 0x39),)

    def screenshot(self):
        shot = self.page.call("Page.captureScreenshot", format="png")
        return Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")

    def test_credits_scaled_smoothly_below_one_step(self):
        reference_picture = reference(10000, self.CREDITS)
        for width, height in self.SIZES:
            with self.subTest(size=(width, height)):
                self.page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                               deviceScaleFactor=1, mobile=False)
                self.page.navigate(moment_url(SINGLE, 10000, self.CREDITS))
                self.page.wait_for("['stopped', 'ended'].includes(glowbugStatus.state)")
                self.page.wait_for("innerWidth === %d && innerHeight === %d" % (width, height))
                wait_drawn(self.page)
                self.assertEqual(self.page.evaluate(
                    "getComputedStyle(document.getElementById('screen')).imageRendering"),
                    "auto")
                x, y, w, h = [round(v) for v in self.page.evaluate(
                    "(r => [r.x, r.y, r.width, r.height])"
                    "(document.getElementById('screen').getBoundingClientRect())")]
                self.assertEqual((x, w), (0, width))
                # The credits: the top five text rows of 25.
                rows = h * 5 // 25
                shown = list(self.screenshot().crop((x, y, x + w, y + rows)).convert("L")
                             .getdata())
                smooth = bilinear_rows(reference_picture, w, h, rows)
                nearest = list(reference_picture.resize((w, h), Image.NEAREST)
                               .crop((0, 0, w, rows)).convert("L").getdata())
                to_smooth = sum(abs(a - b) for a, b in zip(shown, smooth)) / len(shown)
                to_nearest = sum(abs(a - b) for a, b in zip(shown, nearest)) / len(shown)
                self.assertLess(to_smooth, 1.5, "mean error %.2f against the smooth scale"
                                % to_smooth)
                self.assertGreater(to_nearest, 2 * to_smooth,
                                   "smooth %.2f, nearest %.2f" % (to_smooth, to_nearest))
        # At one step or more, nearest neighbour as before.
        self.page.call("Emulation.setDeviceMetricsOverride", width=1000, height=700,
                       deviceScaleFactor=1, mobile=False)
        self.page.wait_for("innerWidth === 1000")
        wait_drawn(self.page)
        self.assertEqual(self.page.evaluate(
            "getComputedStyle(document.getElementById('screen')).imageRendering"), "pixelated")


class Hosted(BrowserCase):
    def test_index_html_with_its_script_and_wasm_from_a_web_server(self):
        handler = functools.partial(QuietHandler, directory=PAGE_DIR)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            origin = "http://127.0.0.1:%d/" % server.server_address[1]
            self.page.call("Network.enable")
            self.page.navigate(moment_url(origin + "index.html", 80 * FRAME_MS))
            self.page.wait_for("glowbugStatus.state === 'stopped'")
            wait_drawn(self.page)
            self.assertCanvasEquals(reference(80 * FRAME_MS), "frame 81 from index.html")
            # Its own three files and nothing else; no cookies, nothing stored.
            requested = {e["params"]["request"]["url"].split("?")[0] for e in self.page.events
                         if e.get("method") == "Network.requestWillBeSent"}
            requested = {u for u in requested if not u.startswith("data:")}
            self.assertEqual(requested, {origin + f for f in
                                         ("index.html", "glowbug.js", "glowbug.wasm")})
            kept = self.page.evaluate(
                "indexedDB.databases().then(d => [document.cookie, localStorage.length, "
                "sessionStorage.length, d.length])", await_promise=True)
            self.assertEqual(kept, ["", 0, 0, 0])
        finally:
            server.shutdown()
            server.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


class KitPage(BrowserCase):
    # The logo the scroll text's block (80 columns of the project's own art), the built-in
    # banner laid out for one band row (its 1040-frame cycle), credits of two lines.
    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp(prefix="glowbug-kit-page")
        credits = os.path.join(self.folder, "credits.txt")
        with open(credits, "w", encoding="utf-8") as out:
            out.write("a page of its own\n   \u2591\u2592\u2593 made by glowbug-make\n")
        self.show = ("--logo", os.path.join(SOURCE_DIR, "assets", "ScrollTextBlock.xb"),
                     "--rows", "1", "--credits", credits)
        self.made = os.path.join(self.folder, "kit.html")
        subprocess.run([MAKE, "--page", os.path.join(PAGE_DIR, "glowbug.html")] +
                       list(self.show) + ["-o", self.made], check=True)

    def tearDown(self):
        super().tearDown()
        for name in os.listdir(self.folder):
            os.unlink(os.path.join(self.folder, name))
        os.rmdir(self.folder)

    def test_canvas_equals_the_rasterizer_for_the_show(self):
        key = ((1000, 0x39),)
        cases = [("band frame 1", 0, ()), ("band frame 500", 499 * FRAME_MS, ()),
                 ("band frame 1000", 999 * FRAME_MS, ()), ("mid-wipe", 2500, key),
                 ("credits", 10000, key)]
        for what, screen_ms, keys in cases:
            with self.subTest(what):
                self.page.navigate(moment_url("file://" + self.made, screen_ms, keys))
                self.page.wait_for("['stopped', 'ended'].includes(glowbugStatus.state)")
                self.assertEqual(status(self.page, "fault"), "")
                wait_drawn(self.page)
                self.assertCanvasEquals(reference(screen_ms, keys, self.show), what)
        # The show is not the built-in one: its band frame differs from the built-in's.
        self.assertGreater(differing_dots(reference(999 * FRAME_MS, (), self.show),
                                          reference(999 * FRAME_MS))[0], 0)


if __name__ == "__main__":
    unittest.main()
