"""glowbug-record's MP4 (H.264) and WebM (VP9) against its APNG of the same run, read back by
ffprobe and ffmpeg: as long as the show to the millisecond, every frame at the APNG frame's
start, and a band frame's picture the APNG's within the codec's loss (the mean stays small,
and a wrong frame or a shifted picture is far off); the colour kept at every dot (4:4:4), the
decoded one-dot columns of colour beside black the rasterizer's colours (a 4:2:0 copy, which
smears them, seen to fail), and the index in front of the pictures, so that a player starts on
the file's first bytes.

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


def write_edge_show(folder):
    """A logo of one-dot columns in ten colours on black, and the title set that draws them:
    every glyph blank but I, one dot wide (the fourth of the cell's nine) and 16 lines high."""
    font = bytearray(4096)
    font[ord("I") * 16:ord("I") * 16 + 16] = b"\x10" * 16
    colours = ["1;31", "1;32", "1;34", "1;33", "1;35", "1;36", "31", "32", "34", "35"]
    row = "".join("\x1b[0;%sm   I" % colour for colour in colours) + "\x1b[0m"
    rows = [""] * 6 + [row] + [""] * 18
    paths = os.path.join(folder, "edges.f16"), os.path.join(folder, "edges.ans")
    with open(paths[0], "wb") as f:
        f.write(font)
    with open(paths[1], "wb") as f:
        f.write("\r\n".join(rows).encode())
    return ["--font", paths[0], "--logo", paths[1]]


def one_dot_columns(rgb, width, height):
    """The dots of a picture that lie inside a one-dot column of colour between black
    neighbours: (x, y, colour), the colour far from grey and the same above and below."""
    def at(x, y):
        i = (y * width + x) * 3
        return tuple(rgb[i:i + 3])
    black = (0, 0, 0)
    dots = []
    for y in range(1, height - 1):
        for x in range(1, width - 1):
            colour = at(x, y)
            if (max(colour) - min(colour) >= 64 and at(x - 1, y) == black == at(x + 1, y)
                    and at(x, y - 1) == colour == at(x, y + 1)):
                dots.append((x, y, colour))
    return dots


def smeared_dots(rgb, width, dots, tolerance):
    """The dots of `dots` whose decoded colour, or either black neighbour's, is off by more
    than `tolerance` in a channel."""
    def at(x, y):
        i = (y * width + x) * 3
        return rgb[i:i + 3]
    bad = []
    for x, y, colour in dots:
        off = max(abs(a - b) for a, b in zip(at(x, y), colour))
        bleed = max(max(at(x - 1, y)), max(at(x + 1, y)))
        if max(off, bleed) > tolerance:
            bad.append((x, y, off, bleed))
    return bad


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

    def test_one_dot_colour_edges_keep_their_colour(self):
        # Measured: 4:4:4 is off by at most 11 in a channel at the columns and their
        # neighbours, H.264 and VP9 alike; 4:2:0 (the recorder's own encoders set to it, or the
        # copy below) puts every one of the 190 dots beyond 24, by up to 90: each column's
        # chroma is shared with a black neighbour, the column greyed and the neighbour tinted.
        tolerance = 24
        still_ms = 1000
        show = write_edge_show(self.folder)
        still = os.path.join(self.folder, "edges.png")
        mp4, webm = (os.path.join(self.folder, "edges." + e) for e in ("mp4", "webm"))
        run([RECORD, "--key-at", "3000", "--still", str(still_ms)] + show
            + ["-o", still, "-o", mp4, "-o", webm])
        with Image.open(still) as image:
            width, height = image.size
            want = image.convert("RGB").tobytes()
        dots = one_dot_columns(want, width, height)
        self.assertEqual(len({x for x, _, _ in dots}), 10, "the ten columns in the still")
        subsampled = os.path.join(self.folder, "edges-420.mp4")
        for name, path, made_by, keeps in (
                ("MP4", mp4, None, True),
                ("WebM", webm, None, True),
                # The recorder's MP4 with its chroma halved and nothing else lost.
                ("MP4 at 4:2:0", subsampled, ["ffmpeg", "-v", "error", "-y", "-i", mp4, "-c:v",
                                              "libx264", "-qp", "0", "-pix_fmt", "yuv420p",
                                              subsampled], False)):
            with self.subTest(name=name):
                if made_by:
                    run(made_by)
                times = [ms(t) for t in probe(path, "frame=best_effort_timestamp_time")]
                index = max(i for i, start in enumerate(times) if start <= still_ms)
                got = decoded_frame(path, index, width, height)
                bad = smeared_dots(got, width, dots, tolerance)
                if keeps:
                    self.assertEqual(bad[:4], [], "%d of %d dots beyond %d (x, y, off, bleed)"
                                     % (len(bad), len(dots), tolerance))
                else:
                    self.assertGreater(len(bad), len(dots) // 2, "4:2:0 not seen smearing")

    def test_dots_and_scale_set_the_size(self):
        path = os.path.join(self.folder, "dots.mp4")
        run([RECORD, "--key-at", "500", "--aspect", "dots", "--scale", "2", "-o", path])
        self.assertEqual(probe(path, "stream=width,height"), ["1440", "800"])


if __name__ == "__main__":
    unittest.main()
