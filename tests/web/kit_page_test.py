#!/usr/bin/env python3
"""The kit's page (glowbug-make.html) in headless Chromium over the DevTools protocol.

  Downloads   a table of shows set through the page's file inputs (DOM.setFileInputFiles),
              its credit lines and its rows: NAME.COM and NAME.html equal what glowbug-make
              writes for the same files, and the preview's canvas at a band moment equals
              glowbug-render --screen of that show; nothing is requested from file://; a file
              dropped on a part is that part; a key on the picture or a tap ends the band;
              nothing logs an error
  Narrow      at 390 CSS pixels: every control labelled and within the width, the focus
              order, the focused control outlined
  BadInput    every bad input of glowbug-make's that the page can be given: its message
              beside the input concerned, as glowbug-make says it, and no download offered

Needs GLOWBUG_PAGE_DIR (the web preset's page folder), GLOWBUG_RENDER, GLOWBUG_MAKE and
GLOWBUG_SOURCE_DIR (the example show).
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test  # noqa: E402
import devtools  # noqa: E402

PAGE_DIR = browser_test.PAGE_DIR
MAKE = browser_test.MAKE
SOURCE_DIR = browser_test.SOURCE_DIR
KIT = "file://" + os.path.join(PAGE_DIR, "glowbug-make.html")
FRAME_MS = browser_test.FRAME_MS


def setUpModule():
    for path, what in ((os.path.join(PAGE_DIR, "glowbug-make.html"), "the kit's page (preset web)"),
                       (MAKE, "glowbug-make"), (browser_test.RENDER, "glowbug-render")):
        if not os.path.isfile(path):
            raise RuntimeError("%s is missing: %s" % (what, path or "(not given)"))


# --- fixtures: small art files as the scene's editors write them ---

def sauce(width, lines, data_type=1, file_type=1, flags=0):
    """A SAUCE record, after the Ctrl-Z that ends the drawing."""
    return (b"\x1aSAUCE00" + b"kit page fixture".ljust(35) + b"glowbug".ljust(20) +
            b"tests".ljust(20) + b"20261226" + struct.pack("<IBBHHHHBB", 0, data_type, file_type,
                                                           width, lines, 0, 0, 0, flags) +
            b"\0" * 22)


def ans_drawing(width, rows, salt):
    """`rows` lines of `width` cells in SGR colours and shades, with its SAUCE."""
    out = bytearray()
    for row in range(rows):
        for column in range(0, width, 8):
            fg, bg = (row + column // 8 + salt) % 8, (row * 3 + salt) % 8
            out += b"\x1b[0;%s3%d;4%dm" % (b"1;" if column % 16 else b"", fg, bg)
            out += bytes([0xB0 + (row + column + salt) % 3, 0xDB, ord("A") + (row + salt) % 26,
                          0xDC, 0x20, 0xDF, ord("0") + column % 10, 0xB2])[:width - column]
        # No line break after the last row: the cursor's line below would be a row more.
        out += b"\x1b[0m" + (b"\r\n" if row + 1 < rows else b"")
    return bytes(out) + sauce(width, rows)


def glyphs(salt):
    """256 glyphs of 8x16, each its own."""
    return bytes((code * 7 + line * 13 + salt) & 0xFF ^ (code >> (line % 4))
                 for code in range(256) for line in range(16))


def psf2(font, height=16):
    return struct.pack("<4sIIIIIII", b"\x72\xb5\x4a\x86", 0, 32, 0, 256, height, height, 8) + font


def psf1(font):
    return bytes([0x36, 0x04, 0, 16]) + font


def xbin(width, rows, font, salt):
    cells = bytes(b for i in range(width * rows) for b in ((i * 5 + salt) & 0xFF, (i + salt) & 0x7F))
    return b"XBIN\x1a" + struct.pack("<HHBB", width, rows, 16, 0x02) + font + cells


def bin_cells(width, rows, salt):
    return bytes(b for i in range(width * rows) for b in (0xB0 + (i + salt) % 4, 0x1F + (i % 7) * 16))


class KitCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="glowbug-kit-page-")
        self.downloads = os.path.join(self.folder, "downloads")
        os.mkdir(self.downloads)
        self.browser = devtools.Browser()
        self.page = self.browser.page

    def tearDown(self):
        self.browser.close()
        shutil.rmtree(self.folder)

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as out:
            out.write(data.encode() if isinstance(data, str) else data)
        return path

    def open_kit(self, url=KIT):
        self.page.navigate(url)
        self.page.wait_for("window.glowbugKit && glowbugKit.kit === 'good' && glowbugKit.plays > 0")

    def settled(self):
        """Until the page has read the last change and its preview runs or has stopped."""
        time.sleep(0.3)
        self.page.wait_for("performance.now() - glowbugKit.changedAt > 250 && "
                           "['good', 'bad'].includes(glowbugKit.kit)", timeout=20)

    def set_inputs(self, files, credits=None, rows=3):
        """files: {part: path}; credits: the text area's text (None: left empty)."""
        root = self.page.call("DOM.getDocument")["root"]["nodeId"]
        for part, path in files.items():
            node = self.page.call("DOM.querySelector", nodeId=root, selector="#" + part)["nodeId"]
            self.page.call("DOM.setFileInputFiles", nodeId=node, files=[path])
        self.page.evaluate(
            "(() => { const c = document.getElementById('credits'); c.value = %s;"
            " c.dispatchEvent(new Event('input')); const r = document.getElementById('rows');"
            " r.value = '%d'; r.dispatchEvent(new Event('change')); })()"
            % (repr(credits or ""), rows))
        self.settled()

    def make_options(self, files, credits, rows, whole_paths=False):
        """The options for the same show, files named as the page names them (relative to
        the fixtures' folder) or by their whole paths."""
        name = (lambda path: path) if whole_paths else os.path.basename
        options = []
        for part, path in files.items():
            options += ["--" + part, name(path)]
        if credits:
            options += ["--credits", name(self.write("credits.txt", credits))]
        return options + ["--rows", str(rows)]

    def glowbug_make(self, options, output):
        return subprocess.run([MAKE, "--page", os.path.join(PAGE_DIR, "glowbug.html")] + options +
                              ["-o", output], cwd=self.folder, capture_output=True, text=True)


class Downloads(KitCase):
    def cases(self):
        example = os.path.join(SOURCE_DIR, "examples", "show")
        for name in ("logo.ans", "banner.ans", "credits.txt"):
            shutil.copy(os.path.join(example, name), os.path.join(self.folder, name))
        with open(os.path.join(example, "credits.txt"), encoding="utf-8") as text:
            example_credits = text.read()
        logo_ans = self.write("fixture-logo.ans", ans_drawing(80, 25, 3))
        logo_xb = self.write("font-logo.xb", xbin(80, 25, glyphs(5), 9))
        banner_bin = self.write("banner.bin", bin_cells(160, 3, 2))
        banner_ans = self.write("short-banner.ans", ans_drawing(40, 1, 7))
        wide_banner = self.write("wide-banner.ans", ans_drawing(300, 2, 1))
        font_f16 = self.write("title.f16", glyphs(11))
        font_psf = self.write("title.psf", psf2(glyphs(13)))
        font_psf1 = self.write("title1.psf", psf1(glyphs(17)))
        at = lambda name: os.path.join(self.folder, name)
        # (what, files, credits, rows)
        return [
            ("the example show", {"logo": at("logo.ans"), "banner": at("banner.ans")},
             example_credits, 3),
            ("an .xb logo with its font, a .bin banner, one credit line",
             {"logo": logo_xb, "banner": banner_bin}, "one line\n", 3),
            ("an .ans logo, a .f16 set, a short banner in one row, four lines",
             {"logo": logo_ans, "font": font_f16, "banner": banner_ans},
             "first\n  second \u2591\u2592\u2593\nthird\nfourth\n", 1),
            ("a PSF set over an .xb's own font, a banner of 300 cells in two rows, two lines",
             {"logo": logo_xb, "font": font_psf, "banner": wide_banner}, "two\nlines", 2),
            ("the built-in art in two rows, no credits given", {}, None, 2),
            ("a PSF1 set alone, the band in one row", {"font": font_psf1}, None, 1),
        ]

    def download(self, button, name):
        path = os.path.join(self.downloads, name)
        if os.path.exists(path):
            os.unlink(path)
        self.page.evaluate("document.getElementById('%s').click()" % button)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if os.path.exists(path) and not any(n.endswith(".crdownload")
                                                for n in os.listdir(self.downloads)):
                with open(path, "rb") as made:
                    return made.read()
            time.sleep(0.05)
        self.fail("no %s was downloaded" % name)

    def test_each_download_is_glowbug_makes_and_the_preview_its_picture(self):
        self.page.call("Page.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        self.page.call("Network.enable")
        moment = 70 * FRAME_MS
        url = browser_test.moment_url(KIT, moment)
        for what, files, credits, rows in self.cases():
            with self.subTest(what):
                self.open_kit(url)
                self.set_inputs(files, credits, rows)
                self.assertEqual(self.page.evaluate("glowbugKit.kit"), "good",
                                 self.page.evaluate("JSON.stringify(glowbugKit.messages)"))
                options = self.make_options(files, credits, rows)
                for button, name in (("com", "MYSHOW.COM"), ("page", "myshow.html")):
                    # In a folder of their own: the .COM keeps a name DOS runs.
                    os.makedirs(os.path.join(self.folder, "expected"), exist_ok=True)
                    expected = os.path.join(self.folder, "expected", name)
                    made = self.glowbug_make(options, expected)
                    self.assertEqual(made.returncode, 0, made.stderr)
                    with open(expected, "rb") as out:
                        self.assertTrue(self.download(button, name) == out.read(),
                                        "%s differs from glowbug-make's" % name)
                self.page.wait_for("glowbugKit.state === 'stopped'", timeout=20)
                browser_test.wait_drawn(self.page)
                shown = tuple(self.make_options(files, credits, rows, whole_paths=True))
                expected = browser_test.reference(moment, (), shown)
                got = self.page.canvas_rgb()
                count, box = browser_test.differing_dots(got, expected)
                self.assertEqual(count, 0, "%s: %d dots differ within %s" % (what, count, box))
        requested = {e["params"]["request"]["url"] for e in self.page.events
                     if e.get("method") == "Network.requestWillBeSent"}
        foreign = [u for u in requested if not u.startswith(KIT) and
                   not u.startswith(("data:", "blob:"))]
        self.assertEqual(foreign, [])

    def drop(self, part, path):
        """A file dragged from the desktop onto the part's box and let go there."""
        x, y = self.page.evaluate(
            "(() => { const r = document.getElementById('%s').closest('.part')"
            ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()" % part)
        data = {"items": [], "files": [path], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.page.call("Input.dispatchDragEvent", type=kind, x=x, y=y, data=data)
        self.settled()

    def test_a_file_dropped_on_a_part_is_that_part(self):
        self.page.call("Page.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        example = os.path.join(SOURCE_DIR, "examples", "show")
        logo, banner = (os.path.join(example, name) for name in ("logo.ans", "banner.ans"))
        self.open_kit()
        # The banner where the logo goes: the logo's message, beside the logo alone.
        self.drop("logo", banner)
        self.assertEqual(self.page.evaluate("glowbugKit.kit"), "bad")
        self.assertEqual(
            self.page.evaluate("[glowbugKit.messages.logo, glowbugKit.messages.banner]"),
            ["banner.ans: the logo is 127 columns wide; the screen it fills is 80", ""])
        self.drop("logo", logo)
        self.drop("banner", banner)
        self.assertEqual(self.page.evaluate("glowbugKit.kit"), "good",
                         self.page.evaluate("JSON.stringify(glowbugKit.messages)"))
        expected = os.path.join(self.folder, "expected.COM")
        made = self.glowbug_make(["--logo", logo, "--banner", banner], expected)
        self.assertEqual(made.returncode, 0, made.stderr)
        with open(expected, "rb") as out:
            self.assertTrue(self.download("com", "MYSHOW.COM") == out.read(),
                            "the dropped show's MYSHOW.COM differs from glowbug-make's")

    def type_into(self, element, text):
        self.page.evaluate(
            "(() => { const e = document.getElementById('%s'); e.value = %s;"
            " e.dispatchEvent(new Event('input')); })()" % (element, repr(text)))

    def test_the_name_said_before_the_download_and_the_page_words_glowbug_makes(self):
        self.page.call("Page.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        self.open_kit()
        # (typed, what the page says, the .COM offered)
        names = [
            ("Intro", "The downloads: INTRO.COM and intro.html", True),
            ("", "The downloads: MYSHOW.COM and myshow.html", True),
            ("my-art-pack-2026", "'my-art-pack-2026.COM' is not a name DOS runs: it has 16 "
             "characters before .COM; DOS runs a name of at most 8; MY-ART-P.COM would do", False),
            ("con", "'con.COM' is not a name DOS runs: it is the name of the DOS device CON, "
             "which DOS opens in place of any file of that name; CON_.COM would do", False),
            ("LPT1", "the DOS device LPT1", False),
            ("my show", "holds ' '", False),
        ]
        for typed, said, offered in names:
            with self.subTest(typed):
                self.type_into("name", typed)
                message = self.page.evaluate("document.getElementById('name-message').textContent")
                self.assertIn(said, message)
                self.assertEqual(self.page.evaluate("glowbugKit.messages.name"), message)
                self.assertEqual(self.page.evaluate("document.getElementById('com').hidden"),
                                 not offered)
                self.assertFalse(self.page.evaluate("document.getElementById('page').hidden"))
        # The page's words, as glowbug-make writes them.
        self.type_into("name", "worded")
        title, description = "Glow <&> \"bug\"", "An art pack's loader"
        card = "https://example.org/card.png"
        for element, text in (("title", title), ("description", description),
                              ("card-image", card)):
            self.type_into(element, text)
        expected = os.path.join(self.folder, "expected.html")
        made = self.glowbug_make(["--title", title, "--description", description,
                                  "--card-image", card], expected)
        self.assertEqual(made.returncode, 0, made.stderr)
        with open(expected, "rb") as out:
            self.assertTrue(self.download("page", "worded.html") == out.read(),
                            "the worded page differs from glowbug-make's")
        # A card that is not an address: refused beside it, as glowbug-make refuses it.
        self.type_into("card-image", "card.png")
        self.page.evaluate("document.getElementById('page').click()")
        self.assertIn("absolute http:// or https://",
                      self.page.evaluate("document.getElementById('card-message').textContent"))

    def test_credits_with_stand_ins_refused_then_taken_as_glowbug_make_takes_them(self):
        self.page.call("Page.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        self.open_kit()
        credits = "Art \u00a9 2026 \u201cGl\u00f8w\u201d\nby \u00d8ystein \u2014 ok\n"
        self.set_inputs({}, credits)
        self.assertEqual(self.page.evaluate("glowbugKit.kit"), "bad")
        said = self.page.evaluate("glowbugKit.messages.credits")
        for part in ("6 characters are not of code page 437", "line 1, column 5 U+00A9 "
                     "(stand-in \"(c)\")", "line 2, column 4 U+00D8 (stand-in \"0\")",
                     "line 2, column 12 U+2014 (stand-in \"-\")"):
            self.assertIn(part, said)
        self.page.evaluate("(() => { const c = document.getElementById('stand-ins');"
                           " c.checked = true; c.dispatchEvent(new Event('change')); })()")
        self.settled()
        self.assertEqual(self.page.evaluate("glowbugKit.kit"), "good",
                         self.page.evaluate("JSON.stringify(glowbugKit.messages)"))
        self.assertIn("6 characters outside code page 437 shown by their stand-ins",
                      self.page.evaluate("glowbugKit.messages.credits"))
        os.makedirs(os.path.join(self.folder, "expected"), exist_ok=True)
        expected = os.path.join(self.folder, "expected", "MYSHOW.COM")
        made = self.glowbug_make(self.make_options({}, credits, 3) + ["--transliterate"], expected)
        self.assertEqual(made.returncode, 0, made.stderr)
        with open(expected, "rb") as out:
            self.assertTrue(self.download("com", "MYSHOW.COM") == out.read(),
                            "MYSHOW.COM with the stand-ins differs from glowbug-make's")

    def test_a_key_on_the_picture_or_a_tap_ends_the_band_and_nothing_logs_an_error(self):
        self.page.call("Log.enable")
        for what in ("key", "tap"):
            with self.subTest(what):
                self.open_kit()
                self.page.wait_for("glowbugKit.state === 'running'")
                time.sleep(0.3)
                if what == "key":
                    self.page.evaluate("document.getElementById('screen').focus()")
                    browser_test.hold(self.page, "Space")
                else:
                    # A tap lands only on what the window shows.
                    box = self.page.evaluate(
                        "(() => { const s = document.getElementById('screen');"
                        " s.scrollIntoView({block: 'center'}); const r = s.getBoundingClientRect();"
                        " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
                    self.page.click(*box)
                self.page.wait_for("glowbugKit.state === 'ended'", timeout=15)
                self.assertEqual(self.page.evaluate("glowbugKit.exitCode"), 0)
        # A policy refusing one of the page's scripts would log it here.
        self.assertEqual(self.page.errors(), [])


class Narrow(KitCase):
    # A phone's width: every control labelled and within the page's width, Tab going through
    # them in the page's order, the focused one outlined.
    def test_labelled_controls_in_order_within_390_pixels(self):
        self.page.call("Emulation.setDeviceMetricsOverride", width=390, height=844,
                       deviceScaleFactor=1, mobile=True)
        self.open_kit()
        self.assertEqual(self.page.evaluate("window.innerWidth"), 390)
        self.assertLessEqual(self.page.evaluate("document.documentElement.scrollWidth"), 390)
        unlabelled = self.page.evaluate(
            "[...document.querySelectorAll('input, select, textarea')]"
            ".filter(e => e.labels.length === 0).map(e => e.id)")
        self.assertEqual(unlabelled, [])
        wide = self.page.evaluate(
            "[...document.querySelectorAll('input, select, textarea, button, canvas')]"
            ".filter(e => !e.hidden && e.getBoundingClientRect().right > 390).map(e => e.id)")
        self.assertEqual(wide, [])
        order = []
        for _ in range(17):
            self.page.key("Tab", "rawKeyDown")
            self.page.key("Tab", "keyUp")
            order.append(self.page.evaluate(
                "(document.activeElement.id || document.activeElement.dataset.for || '') + ' ' +"
                " getComputedStyle(document.activeElement).outlineStyle"))
        self.assertEqual([o.split()[0] for o in order],
                         ["logo", "logo", "banner", "banner", "font", "font", "credits",
                          "stand-ins", "rows", "name", "title", "description", "card-image",
                          "screen", "again", "com", "page"])
        self.assertTrue(all(o.split()[1] != "none" for o in order), order)


class BadInput(KitCase):
    def test_each_bad_input_has_glowbug_makes_message_beside_it_and_no_download(self):
        long_line = "x" * 80 + "\n"
        # (what, part, file name, bytes or credit text, rows, what the message says)
        cases = [
            ("a logo not 80 columns", "logo", "wide-logo.bin", bin_cells(160, 25, 0), 3,
             "wide; the screen it fills is 80"),
            ("a banner longer than a row", "banner", "long-banner.ans", ans_drawing(321, 3, 0), 3,
             "long-banner.ans"),
            ("a banner with fewer rows than asked", "banner", "low-banner.ans",
             ans_drawing(100, 1, 0), 3, "low-banner.ans"),
            ("a .f16 of the wrong size", "font", "short.f16", glyphs(0)[:4000], 3, "short.f16"),
            ("a PSF of 14-line glyphs", "font", "eight-by-fourteen.psf",
             psf2(bytes(256 * 14), 14), 3, "eight-by-fourteen.psf"),
            ("an .xb without a font as the set", "font", "plain.xb",
             b"XBIN\x1a" + struct.pack("<HHBB", 2, 1, 16, 0) + bytes(4), 3, "plain.xb"),
            ("a drawing of a format not read", "logo", "logo.txt", b"text", 3, "logo.txt"),
            ("a credit line too long", "credits", None, long_line, 3, "line 1"),
            ("a character outside code page 437", "credits", None, "fine\nnot \u20ac\n", 3,
             "line 2, column 5: U+20AC"),
            ("five credit lines", "credits", None, "a\nb\nc\nd\ne\n", 3, "more than 4 lines"),
        ]
        for what, part, name, data, rows, says in cases:
            with self.subTest(what):
                self.open_kit()
                if part == "credits":
                    self.set_inputs({}, data, rows)
                    options = self.make_options({}, data, rows)
                else:
                    path = self.write(name, data)
                    self.set_inputs({part: path}, None, rows)
                    options = self.make_options({part: path}, None, rows)
                self.assertEqual(self.page.evaluate("glowbugKit.kit"), "bad")
                made = self.glowbug_make(options, os.path.join(self.folder, "bad.COM"))
                self.assertEqual(made.returncode, 1, made.stderr)
                line = made.stderr.strip()
                self.assertIn(says, line)
                self.assertTrue(line.startswith("glowbug-make: "), line)
                beside = self.page.evaluate(
                    "document.getElementById('%s-message').textContent" % part)
                self.assertEqual(beside, line[len("glowbug-make: "):])
                self.assertTrue(self.page.evaluate(
                    "document.getElementById('com').hidden && document.getElementById('page').hidden"))

    def test_a_gzipped_psf_is_refused_in_one_line(self):
        self.open_kit()
        self.set_inputs({"font": self.write("title.psf.gz", b"\x1f\x8b" + bytes(30))})
        self.assertEqual(self.page.evaluate("glowbugKit.kit"), "bad")
        self.assertEqual(self.page.evaluate("document.getElementById('font-message').textContent"),
                         "title.psf.gz: a .psf.gz is not unpacked in the page; give the .psf "
                         "inside it")


if __name__ == "__main__":
    unittest.main()
