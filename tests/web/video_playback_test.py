#!/usr/bin/env python3
"""glowbug-record's MP4 (H.264) and WebM (VP9) played by Debian's headless Chromium from a
page on file://: the <video>'s duration is the show's, it plays to its end through frames
stamped at the show's frame starts, and a band frame it draws (the page's screenshot, as a
person sees it) is glowbug-render's picture of that moment within the codec's loss.

Needs GLOWBUG_RECORD (glowbug-record) and GLOWBUG_RENDER (glowbug-render), and Pillow.
"""
import base64
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "record"))
import read_apng  # noqa: E402

from PIL import Image  # noqa: E402

RECORD = os.environ.get("GLOWBUG_RECORD", "")
RENDER = os.environ.get("GLOWBUG_RENDER", "")

KEY_MS = 1000
# The shortest frame of the show, the wipe's step: what "within a frame" allows.
SHORTEST_FRAME_MS = 10
# A band frame some way into the band, and the one before it.
BAND_FRAME_MS = 980
FRAME_MS = 28

PAGE = """<!doctype html>
<meta charset="utf-8">
<style>html, body { margin: 0; background: #fff; }
video { position: absolute; left: 0; top: 0; width: %dpx; height: %dpx; }</style>
<video id="video" muted preload="auto" src="%s"></video>
"""


def run(command):
    return subprocess.run(command, check=True, capture_output=True, timeout=120)


def mean_error(a, b):
    """The mean absolute difference per colour byte of two RGB pictures of one size."""
    x, y = a.tobytes(), b.tobytes()
    assert len(x) == len(y)
    return sum(abs(p - q) for p, q in zip(x, y)) / len(x)


def setUpModule():
    for path, what in ((RECORD, "glowbug-record"), (RENDER, "glowbug-render")):
        if not os.path.isfile(path):
            raise RuntimeError("%s is missing: %s" % (what, path or "(not given)"))


class Videos(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="glowbug-video-page-")
        apng = os.path.join(cls.folder, "show.png")
        run([RECORD, "--key-at", str(KEY_MS), "-o", apng])
        cls.size, cls.starts, cls.total_ms = read_apng.timeline(apng)
        assert BAND_FRAME_MS in cls.starts and BAND_FRAME_MS < KEY_MS

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def rendered(self, screen_ms):
        out = os.path.join(self.folder, "screen-%d.png" % screen_ms)
        run([RENDER, "--screen", str(screen_ms), "--key", "%d:39" % KEY_MS, "-o", out])
        with Image.open(out) as image:
            return image.convert("RGB")

    def test_plays_from_file_as_long_as_the_show_and_draws_its_frames(self):
        width, height = self.size
        band = self.rendered(BAND_FRAME_MS)
        before = self.rendered(BAND_FRAME_MS - FRAME_MS)
        self.assertEqual(band.size, self.size)
        with devtools.Browser() as browser:
            page = browser.page
            for name in ("show.mp4", "show.webm"):
                with self.subTest(name=name):
                    video = os.path.join(self.folder, name)
                    run([RECORD, "--key-at", str(KEY_MS), "-o", video])
                    html = os.path.join(self.folder, name + ".html")
                    with open(html, "w") as f:
                        f.write(PAGE % (width, height, name))
                    page.navigate("file://" + html)
                    meta = page.evaluate("""new Promise(done => {
                        const v = document.getElementById('video');
                        const report = () => done({duration: v.duration, width: v.videoWidth,
                                                   height: v.videoHeight,
                                                   error: v.error && v.error.code});
                        if (v.readyState >= 1 || v.error) report();
                        v.onloadedmetadata = report;
                        v.onerror = report;
                    })""", await_promise=True)
                    self.assertIsNone(meta["error"], "the browser refused the file")
                    self.assertEqual((meta["width"], meta["height"]), self.size)
                    self.assertLessEqual(abs(meta["duration"] * 1000 - self.total_ms),
                                         SHORTEST_FRAME_MS, meta)

                    # A moment in the middle of a band frame: the frame drawn on the page,
                    # once the seek is done and its frame has gone to the compositor.
                    page.evaluate("""new Promise(done => {
                        const v = document.getElementById('video');
                        let seeked = false, presented = false;
                        const drawn = () => {
                          if (seeked && presented)
                            requestAnimationFrame(() => requestAnimationFrame(done));
                        };
                        v.requestVideoFrameCallback(() => { presented = true; drawn(); });
                        v.onseeked = () => { seeked = true; drawn(); };
                        v.currentTime = %f;
                    })""" % ((BAND_FRAME_MS + FRAME_MS / 2) / 1000), await_promise=True)
                    shot = page.call("Page.captureScreenshot", format="png",
                                     clip={"x": 0, "y": 0, "width": width, "height": height,
                                           "scale": 1})
                    drawn = Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")
                    self.assertEqual(drawn.size, self.size)
                    error = mean_error(drawn, band)
                    # The codec's loss blurs the text's edges a little; the
                    # mean stays small, and the band one frame on is far off.
                    self.assertLess(error, 2.0, "mean error per colour byte at %d ms"
                                    % BAND_FRAME_MS)
                    self.assertGreater(mean_error(drawn, before), 4 * error + 1.0,
                                       "the drawn frame is no nearer its own moment")

                    # Played from the start to its end, at its pace: the presented frames
                    # are the show's frames, in order, from the band to the last.
                    played = page.evaluate("""new Promise(done => {
                        const v = document.getElementById('video');
                        const media = [];
                        const frame = (now, m) => {
                          media.push(Math.round(m.mediaTime * 1000));
                          v.requestVideoFrameCallback(frame);
                        };
                        v.requestVideoFrameCallback(frame);
                        v.onended = () => done({media, end: v.currentTime});
                        v.onerror = () => done({error: v.error.code});
                        v.currentTime = 0;
                        v.play().catch(e => done({error: String(e)}));
                        setTimeout(() => done({media, timedOut: true}), %d);
                    })""" % (2 * self.total_ms + 10000), await_promise=True)
                    self.assertNotIn("error", played)
                    self.assertNotIn("timedOut", played, "the video never ended")
                    media = played["media"]
                    self.assertTrue(media, "no frame was presented")
                    self.assertEqual(sorted(set(media)), media, "frames out of order")
                    self.assertEqual([t for t in media if t not in self.starts], [],
                                     "frames at no frame start of the show")
                    self.assertLess(media[0], KEY_MS, "no band frame presented")
                    self.assertEqual(media[-1], self.starts[-1], "the last frame not presented")
                    self.assertLessEqual(abs(played["end"] * 1000 - self.total_ms),
                                         SHORTEST_FRAME_MS)


if __name__ == "__main__":
    unittest.main()
