"""glowbug-record's MP4 (H.264) and WebM (VP9) against its APNG of the same run, read back by
ffprobe and ffmpeg: as long as the show to the millisecond, every frame at the APNG frame's
start, and a band frame's picture the APNG's within the codec's loss (the mean stays small,
and a wrong frame or a shifted picture is far off); the colour kept at every dot (4:4:4), and
the index in front of the pictures, so that a player starts on the file's first bytes.

Needs GLOWBUG_RECORD (glowbug-record), ffprobe and ffmpeg on the path, and Pillow."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import read_apng  # noqa: E402

RECORD = os.environ.get("GLOWBUG_RECORD", "")


def run(command):
    return subprocess.run(command, check=True, capture_output=True, timeout=300)


def probe(path, entries):
    out = run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", entries,
               "-of", "default=noprint_wrappers=1:nokey=1", path]).stdout.decode()
    return [line for line in out.split() if line]


def ms(text):
    return round(float(text) * 1000)


def mp4_boxes(data):
    """The top-level boxes of an MP4 file, their four-letter types in order."""
    at, types = 0, []
    while at + 8 <= len(data):
        size = int.from_bytes(data[at:at + 4], "big")
        if size == 1:
            size = int.from_bytes(data[at + 8:at + 16], "big")
        types.append(data[at + 4:at + 8].decode("latin-1"))
        if size < 8:
            break
        at += size
    return types


def ebml_number(data, at, keep_marker):
    """An EBML variable-length number at `at`: (value, length). IDs keep their marker bit."""
    first = data[at]
    length = next(n for n in range(1, 9) if first & (0x80 >> (n - 1)))
    value = first if keep_marker else first & (0xFF >> length)
    for byte in data[at + 1:at + length]:
        value = value << 8 | byte
    return value, length


def webm_segment_children(data):
    """The IDs of the WebM Segment's top-level children, in order."""
    at, children = 0, []
    while at < len(data):
        element, n = ebml_number(data, at, True)
        size, m = ebml_number(data, at + n, False)
        at += n + m
        if element == 0x18538067:  # Segment: its children follow
            continue
        children.append(element)
        if element == 0x1F43B675:  # the first Cluster: the pictures begin
            break
        at += size
    return children


def decoded_frame(path, index, width, height):
    """The frame at `index` in decoding order as RGB bytes."""
    out = run(["ffmpeg", "-v", "error", "-i", path, "-vf", "select=eq(n\\,%d)" % index,
               "-fps_mode", "passthrough", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
               "rgb24", "-"]).stdout
    assert len(out) == width * height * 3, len(out)
    return out


@unittest.skipUnless(RECORD and shutil.which("ffprobe") and shutil.which("ffmpeg"),
                     "needs GLOWBUG_RECORD, ffprobe and ffmpeg")
class Video(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="glowbug-video-")
        cls.apng = os.path.join(cls.folder, "show.png")
        run([RECORD, "--key-at", "3000", "-o", cls.apng])
        cls.size, cls.starts, cls.total = read_apng.timeline(cls.apng)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def band_frame(self):
        """The APNG's frame a second into the show, composited, as RGB bytes."""
        index = next(i for i, start in enumerate(self.starts) if start >= 1000)
        with Image.open(self.apng) as image:
            image.seek(index)
            return index, image.convert("RGB").tobytes()

    def test_every_frame_at_its_time_and_the_length_of_the_show(self):
        for name, codec in (("show.mp4", "h264"), ("show.webm", "vp9")):
            with self.subTest(name=name):
                path = os.path.join(self.folder, name)
                run([RECORD, "--key-at", "3000", "-o", path])
                self.assertEqual(probe(path, "stream=codec_name"), [codec])
                self.assertEqual(probe(path, "stream=width,height"),
                                 [str(self.size[0]), str(self.size[1])])
                self.assertEqual(ms(probe(path, "format=duration")[0]), self.total)
                times = [ms(t) for t in probe(path, "frame=best_effort_timestamp_time")]
                self.assertEqual(times, self.starts)
                index, want = self.band_frame()
                got = decoded_frame(path, index, *self.size)
                error = sum(abs(a - b) for a, b in zip(got, want)) / len(want)
                self.assertLess(error, 4.0, "mean error per colour byte at frame %d" % index)
                # The frame before the band moves on differs from this one far more than the
                # codec's loss: the check sees a wrong frame.
                other = decoded_frame(path, index - 1, *self.size)
                moved = sum(abs(a - b) for a, b in zip(other, want)) / len(want)
                self.assertGreater(moved, error)

    def test_colour_at_every_dot_and_the_index_in_front(self):
        cues, cluster = 0x1C53BB6B, 0x1F43B675
        for name in ("front.mp4", "front.webm"):
            with self.subTest(name=name):
                path = os.path.join(self.folder, name)
                run([RECORD, "--key-at", "500", "-o", path])
                self.assertEqual(probe(path, "stream=pix_fmt"), ["yuv444p"])
                with open(path, "rb") as f:
                    data = f.read()
                if name.endswith(".mp4"):
                    boxes = mp4_boxes(data)
                    self.assertLess(boxes.index("moov"), boxes.index("mdat"), boxes)
                else:
                    children = webm_segment_children(data)
                    self.assertIn(cues, children)
                    self.assertLess(children.index(cues), children.index(cluster))

    def test_dots_and_scale_set_the_size(self):
        path = os.path.join(self.folder, "dots.mp4")
        run([RECORD, "--key-at", "500", "--aspect", "dots", "--scale", "2", "-o", path])
        self.assertEqual(probe(path, "stream=width,height"), ["1440", "800"])


if __name__ == "__main__":
    unittest.main()
