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
  Layout      at 1280x800 and 390x844: the preview first and the downloads in sight without
              scrolling, the page's words (plain ones, the sizes said), the logo template
              downloaded and read by glowbug-render and glowbug-make, and a refused part said
              under the preview (the last good show still playing, no download)
  BadInput    every bad input of glowbug-make's that the page can be given: its message
              beside the input concerned, as glowbug-make says it, and no download offered
  Reading     each part's file read once when it changes: typing credits, the rows, the look
              read no file again (the reads counted by the kit's reader); --columns and the
              same file chosen again read it once more; a download asked for while a change
              is read follows it; in a frame and a sandboxed frame from file://, read and
              downloaded there; while two parts of 4 MiB are read
              the page draws frames (counted) and says it is reading, the downloads hidden
  Look        the look's choices (--ice or --blink, --cells) over drawings whose SAUCE asks
              for iCE colours, 8 or 9 dots, or nothing: NAME.COM and NAME.html equal
              glowbug-make's with the same options, glowbug-make's lines beside the logo, the
              page's words for what the drawing asked, the preview against glowbug-render
  Choices     the show options' choices (--logo-at, --banner-at, --columns) and the drawings
              they are for, cropped, padded or as SAUCE leaves them: glowbug-make's lines
              beside the part each concerns, each once on the page, the download offered or
              not as glowbug-make makes the show or refuses it; the preview of a chosen window
              against glowbug-render --screen of the same show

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


def large_ans(width, rows, size=4 << 20):
    """An .ans of `rows` lines of `width` cells (each line wrapping into the next) of `size`
    bytes (to 3), the readers' 4 MiB: each cell in colours of its own, set again and again,
    and colours reset to fill it."""
    per_cell = (size - 256) // (width * rows)
    out = bytearray()
    for row in range(rows):
        for column in range(width):
            colour = b"\x1b[0;%s3%d;4%dm" % (b"1;" if column % 2 else b"", (row + column) % 8,
                                           (row * 3 + column) % 8)
            out += colour * ((per_cell - 1) // len(colour)) + bytes([0xB0 + column % 4])
    record = sauce(width, rows)
    return bytes(out) + b"\x1b[0m" * ((size - len(out) - len(record)) // 4) + record


def glyphs(salt):
    """256 glyphs of 8x16, each its own."""
    return bytes((code * 7 + line * 13 + salt) & 0xFF ^ (code >> (line % 4))
                 for code in range(256) for line in range(16))


def psf2(font, height=16):
    return struct.pack("<4sIIIIIII", b"\x72\xb5\x4a\x86", 0, 32, 0, 256, height, height, 8) + font


def psf1(font):
    return bytes([0x36, 0x04, 0, 16]) + font


def tdf_block_font(letters, spacing=1):
    """A TheDraw block font of `letters` {character: rows of cell bytes}."""
    block, table = bytearray(), [0xFFFF] * 94
    for character, rows in letters.items():
        table[ord(character) - 0x21] = len(block)
        block += bytes([max(len(r) for r in rows), len(rows)]) + b"\r".join(rows) + b"\0"
    return (b"\x13TheDraw FONTS file\x1a\x55\xaa\x00\xff" + bytes([4]) + b"TEST".ljust(12, b"\0") +
            bytes(4) + bytes([1, spacing]) + struct.pack("<H94H", len(block), *table) + bytes(block))


def xbin(width, rows, font, salt):
    cells = bytes(b for i in range(width * rows) for b in ((i * 5 + salt) & 0xFF, (i + salt) & 0x7F))
    return b"XBIN\x1a" + struct.pack("<HHBB", width, rows, 16, 0x02) + font + cells


def bin_cells(width, rows, salt):
    return bytes(b for i in range(width * rows) for b in (0xB0 + (i + salt) % 4, 0x1F + (i % 7) * 16))


def sauced_bin(cells, width, file_size=None, font=b"", flags=0):
    """A .bin with the record an editor leaves: its width, a FileSize (None: the cells'
    length), a font name and TFlags (bit 0 iCE colours, bits 1-2 letter spacing: 01 8 dots,
    10 9 dots)."""
    return (cells + b"\x1aSAUCE00" + b"kit page fixture".ljust(35) + b"glowbug".ljust(20) +
            b"tests".ljust(20) + b"20261226" +
            struct.pack("<IBBHHHHBB", len(cells) if file_size is None else file_size, 5,
                        width // 2, 0, 0, 0, 0, 0, flags) + font.ljust(22, b"\0"))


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

    def set_choices(self, choices):
        """choices: {input id: its text}, as a person types it."""
        for name, value in choices.items():
            self.page.evaluate(
                "(() => { const e = document.getElementById(%r); e.value = %r;"
                " e.dispatchEvent(new Event('change')); })()" % (name, value))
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

    def glowbug_make(self, options, output):
        return subprocess.run([MAKE, "--page", os.path.join(PAGE_DIR, "glowbug.html")] + options +
                              ["-o", output], cwd=self.folder, capture_output=True, text=True)

    def expect_downloads_as_glowbug_make(self, options):
        """The page's .COM and .html downloads against glowbug-make's with `options`; the last
        run of glowbug-make, for its lines."""
        # In a folder of their own: the .COM keeps a name DOS runs.
        os.makedirs(os.path.join(self.folder, "expected"), exist_ok=True)
        for button, name in (("com", "MYSHOW.COM"), ("page", "myshow.html")):
            expected = os.path.join(self.folder, "expected", name)
            made = self.glowbug_make(options, expected)
            self.assertEqual(made.returncode, 0, made.stderr)
            with open(expected, "rb") as out:
                self.assertTrue(self.download(button, name) == out.read(),
                                "%s differs from glowbug-make's" % name)
        return made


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
                self.expect_downloads_as_glowbug_make(options)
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

    def test_a_typed_scroller_is_glowbug_makes(self):
        self.page.call("Page.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        font = self.write("letters.tdf", tdf_block_font({"H": [b"\xdb\xdb", b"\xdf"],
                                                         "I": [b"\xdc", b"\xdb"]}))
        # (what, text, font file or None, colour option's value or None, glowbug-make's options)
        cases = [
            ("the shipped font", "Glowbug 2027!", None, None, []),
            ("a font of the artist's, in yellow", "hi hi", font, "14",
             ["--banner-font", "letters.tdf", "--banner-colour", "14"]),
        ]
        for what, text, tdf, colour, options in cases:
            with self.subTest(what):
                self.open_kit()
                root = self.page.call("DOM.getDocument")["root"]["nodeId"]
                if tdf:
                    node = self.page.call("DOM.querySelector", nodeId=root,
                                          selector="#banner-font")["nodeId"]
                    self.page.call("DOM.setFileInputFiles", nodeId=node, files=[tdf])
                self.page.evaluate(
                    "(() => { const c = document.getElementById('banner-colour'); c.value = %s;"
                    " c.dispatchEvent(new Event('change')); const t ="
                    " document.getElementById('banner-text'); t.value = %s;"
                    " t.dispatchEvent(new Event('input')); })()"
                    % (repr(colour or "-1"), repr(text)))
                self.settled()
                self.assertEqual(self.page.evaluate("glowbugKit.kit"), "good",
                                 self.page.evaluate("JSON.stringify(glowbugKit.messages)"))
                expected = os.path.join(self.folder, "expected.COM")
                made = self.glowbug_make(["--banner-text", text, "--rows", "3"] + options,
                                         expected)
                self.assertEqual(made.returncode, 0, made.stderr)
                # What the font lacks is said beside the scroller as glowbug-make says it.
                said = made.stderr.strip()[len("glowbug-make: "):] if made.stderr else ""
                self.assertEqual(self.page.evaluate("glowbugKit.messages.banner"), said)
                with open(expected, "rb") as out:
                    self.assertTrue(self.download("com", "MYSHOW.COM") == out.read(),
                                    "%s: MYSHOW.COM differs from glowbug-make's" % what)

    def test_a_file_dropped_on_a_part_is_that_part(self):
        self.page.call("Page.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        example = os.path.join(SOURCE_DIR, "examples", "show")
        logo, banner = (os.path.join(example, name) for name in ("logo.ans", "banner.ans"))
        self.open_kit()
        # The banner where the logo goes: the logo's message, beside the logo alone.
        self.drop("logo", banner)
        self.assertEqual(
            self.page.evaluate("[glowbugKit.messages.logo, glowbugKit.messages.banner]"),
            ["banner.ans: the logo takes columns 0-79 of 127 and rows 0-2 of 3 (--logo-at "
             "COLUMN,ROW chooses); blank cells fill the screen's rows 3-24", ""])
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
                # Judged by the kit's reader, which answers in a moment.
                self.page.wait_for("glowbugKit.judged === %r" % typed)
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
        # The reader's answer, in a moment.
        self.assertIn("absolute http:// or https://", self.page.wait_for(
            "document.getElementById('card-message').textContent"))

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
        for _ in range(28):
            self.page.key("Tab", "rawKeyDown")
            self.page.key("Tab", "keyUp")
            order.append(self.page.evaluate(
                "(document.activeElement.id || document.activeElement.dataset.for || '') + ' ' +"
                " getComputedStyle(document.activeElement).outlineStyle"))
        self.assertEqual([o.split()[0] for o in order],
                         ["screen", "again", "com", "page", "template-xb", "template-ans", "logo",
                          "logo", "logo-at", "banner", "banner", "banner-text", "banner-font",
                          "banner-font", "banner-colour", "banner-at", "columns", "font",
                          "font", "rows", "backgrounds", "cells", "credits", "stand-ins", "name",
                          "title",
                          "description", "card-image"])
        self.assertTrue(all(o.split()[1] != "none" for o in order), order)


class Layout(KitCase):
    def box(self, selector):
        return self.page.evaluate(
            "(() => { const r = document.querySelector(%s).getBoundingClientRect();"
            " return {left: r.left, top: r.top, right: r.right, bottom: r.bottom}; })()"
            % repr(selector))

    def test_the_preview_first_and_the_downloads_in_sight(self):
        for width, height in ((1280, 800), (390, 844)):
            with self.subTest("%dx%d" % (width, height)):
                self.page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                               deviceScaleFactor=1, mobile=width < 600)
                self.open_kit()
                self.assertEqual(self.page.evaluate("window.scrollY"), 0)
                screen, logo = self.box("#screen"), self.box(".part[data-part=logo]")
                # Nothing of the parts comes before the picture: above it, or beside it.
                if width >= 900:
                    self.assertGreaterEqual(logo["left"], screen["right"])
                    self.assertLess(screen["top"], 200)
                else:
                    self.assertLessEqual(screen["bottom"], logo["top"])
                    self.assertLessEqual(screen["right"], width)
                for button in ("com", "page", "template-xb", "template-ans"):
                    box = self.box("#" + button)
                    self.assertGreater(box["bottom"], screen["bottom"], button)
                    self.assertLessEqual(box["bottom"], height, "%s below the fold" % button)
                    if width < 900:
                        self.assertLessEqual(box["bottom"], logo["top"], button)

    def test_plain_words_and_the_sizes_said(self):
        self.open_kit()
        text = self.page.evaluate("document.body.innerText")
        options = self.page.evaluate(
            "[...document.querySelectorAll('option')].map(o => o.textContent).join('\\n')")
        words = text + "\n" + options
        for ours in ("band", "title character set", "a cycle of", "frames",
                     "Name of the downloads"):
            self.assertNotIn(ours.lower(), words.lower())
        for plain in ("scroller", "Font for the logo and scroller", "Rows of scroller",
                      "80 \u00d7 25", "rows 23\u201325", "up to 320 cells", "480", "960",
                      "TheDraw font"):
            self.assertIn(plain, words)

    def test_the_template_downloads_as_a_logo_of_80_by_25(self):
        self.page.call("Page.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        self.open_kit()
        made = {}
        for button, name in (("template-xb", "logo-template.xb"),
                             ("template-ans", "logo-template.ans")):
            made[name] = self.download(button, name)
        xb = made["logo-template.xb"]
        self.assertEqual(xb[:9], b"XBIN\x1a" + struct.pack("<HH", 80, 25))
        pictures = []
        for name in made:
            path = os.path.join(self.downloads, name)
            # Each is a logo glowbug-make takes, and both draw the same picture.
            result = self.glowbug_make(["--logo", path], os.path.join(self.folder, "T.COM"))
            self.assertEqual(result.returncode, 0, result.stderr)
            png = os.path.join(self.folder, name + ".png")
            drawn = subprocess.run([browser_test.RENDER, path, "-o", png], capture_output=True,
                                   text=True)
            self.assertEqual(drawn.returncode, 0, drawn.stderr)
            with open(png, "rb") as picture:
                pictures.append(picture.read())
        self.assertEqual(pictures[0], pictures[1])
        # The template shows in the preview like any logo: the page takes it.
        self.set_inputs({"logo": os.path.join(self.downloads, "logo-template.ans")})
        self.assertEqual(self.page.evaluate("glowbugKit.kit"), "good")

    def test_a_refused_part_is_said_under_the_preview(self):
        self.open_kit()
        self.page.wait_for("glowbugKit.state === 'running'")
        plays = self.page.evaluate("glowbugKit.plays")
        root = self.page.call("DOM.getDocument")["root"]["nodeId"]
        node = self.page.call("DOM.querySelector", nodeId=root, selector="#logo")["nodeId"]
        self.page.call("DOM.setFileInputFiles", nodeId=node,
                       files=[self.write("ragged.bin", bin_cells(80, 25, 0)[:-1])])
        self.settled()
        self.assertEqual(self.page.evaluate("glowbugKit.kit"), "bad")
        note = self.page.evaluate("document.getElementById('preview-note').textContent")
        self.assertIn("still plays the last good show", note)
        self.assertIn("no download", note)
        self.assertIn("the logo", note)
        # The note stands under the picture, and the last good show plays on.
        self.assertGreaterEqual(self.box("#preview-note")["top"], self.box("#screen")["bottom"])
        self.assertEqual(self.page.evaluate("glowbugKit.plays"), plays)
        self.assertIn(self.page.evaluate("glowbugKit.state"), ("running", "stopped"))
        self.assertTrue(self.page.evaluate(
            "document.getElementById('com').hidden && document.getElementById('page').hidden"))
        # Two parts refused are both named; mended, the note goes and the downloads come back.
        self.set_inputs({"font": self.write("short.f16", glyphs(0)[:4000])})
        note = self.page.evaluate("document.getElementById('preview-note').textContent")
        self.assertIn("the logo, the font", note)
        self.page.evaluate("document.querySelector('button[data-for=logo]').click();"
                           "document.querySelector('button[data-for=font]').click()")
        self.settled()
        self.assertEqual(self.page.evaluate("glowbugKit.kit"), "good")
        self.assertEqual(self.page.evaluate("document.getElementById('preview-note').textContent"), "")
        self.assertFalse(self.page.evaluate("document.getElementById('com').hidden"))


class BadInput(KitCase):
    def test_each_bad_input_has_glowbug_makes_message_beside_it_and_no_download(self):
        long_line = "x" * 80 + "\n"
        # (what, part, file name, bytes or credit text, rows, what the message says)
        cases = [
            ("a banner whose rows are blank", "banner", "blank-banner.ans",
             b" " * 300 + sauce(100, 3), 3, "blank: the band would show nothing"),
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

    def test_a_file_of_gigabytes_is_refused_by_its_size_and_the_next_good_file_works(self):
        self.open_kit()
        logo = self.write("logo.ans", ans_drawing(80, 25, 3))
        for size in (1536 << 20, 2560 << 20):
            with self.subTest(size=size):
                huge = os.path.join(self.folder, "huge-%d.ans" % size)
                with open(huge, "wb") as out:
                    out.truncate(size)  # sparse: nothing of it is on the disk
                self.set_inputs({"logo": huge})
                self.settled()
                self.assertEqual(self.page.evaluate("glowbugKit.kit"), "bad")
                made = self.glowbug_make(self.make_options({"logo": huge}, None, 3),
                                         os.path.join(self.folder, "huge.COM"))
                self.assertEqual(made.returncode, 1, made.stderr)
                line = made.stderr.strip()
                self.assertIn("%d bytes is more than" % size, line)
                self.assertEqual(
                    self.page.evaluate("document.getElementById('logo-message').textContent"),
                    line[len("glowbug-make: "):])
                self.assertTrue(self.page.evaluate(
                    "document.getElementById('com').hidden && document.getElementById('page').hidden"))
                self.set_inputs({"logo": logo})
                self.settled()
                self.assertEqual(self.page.evaluate("glowbugKit.kit"), "good")
                good = self.glowbug_make(self.make_options({"logo": logo}, None, 3),
                                         os.path.join(self.folder, "good.COM"))
                self.assertEqual(good.returncode, 0, good.stderr)
                said = "\n".join(l[len("glowbug-make: "):] for l in good.stderr.splitlines())
                self.assertEqual(
                    self.page.evaluate("document.getElementById('logo-message').textContent"), said)
                self.assertFalse(self.page.evaluate("document.getElementById('com').hidden"))

    def test_a_gzipped_psf_is_refused_in_one_line(self):
        self.open_kit()
        self.set_inputs({"font": self.write("title.psf.gz", b"\x1f\x8b" + bytes(30))})
        self.assertEqual(self.page.evaluate("glowbugKit.kit"), "bad")
        self.assertEqual(self.page.evaluate("document.getElementById('font-message').textContent"),
                         "title.psf.gz: a .psf.gz is not unpacked in the page; give the .psf "
                         "inside it")


class Choices(KitCase):
    def fixtures(self):
        def placed(width, rows, blank_rows=0):
            return bytes(b for row in range(rows) for column in range(width)
                         for b in ((0x20, 0x07) if row < blank_rows else
                                   (0x21 + column % 200, 0x10 + row % 0x60)))
        return {
            "tall.bin": sauced_bin(placed(160, 59), 160),
            "narrow.ans": ans_drawing(40, 25, 4),
            "bare.bin": placed(80, 59),
            "stale.bin": sauced_bin(placed(80, 25), 80, file_size=1234),
            "topaz.bin": sauced_bin(placed(80, 25), 80, font=b"Amiga Topaz 2+"),
            "canvas.bin": sauced_bin(placed(100, 10, blank_rows=5), 100),
        }

    # (what, files {part: fixture}, choices {input: text}, rows, the element beside which
    # glowbug-make's lines stand, glowbug-make's exit code)
    CASES = [
        ("a logo larger than the screen, its window chosen", {"logo": "tall.bin"},
         {"logo-at": "80,34"}, 3, "logo", 0),
        ("a narrow logo padded", {"logo": "narrow.ans"}, {}, 3, "logo", 0),
        ("the built-in logo moved", {}, {"logo-at": "2,1"}, 3, "logo", 0),
        ("a .bin without SAUCE, its width given", {"logo": "bare.bin"}, {"columns": "80"}, 3,
         "logo", 0),
        ("a SAUCE FileSize that no longer holds", {"logo": "stale.bin"}, {}, 3, "logo", 0),
        ("a SAUCE font the show does not have", {"logo": "topaz.bin"}, {}, 3, "logo", 0),
        ("a banner low on its canvas, its first row chosen", {"banner": "canvas.bin"},
         {"banner-at": "5"}, 2, "banner", 0),
        ("the built-in banner in one row", {}, {}, 1, "banner", 0),
        ("a window outside the logo", {"logo": "narrow.ans"}, {"logo-at": "40,0"}, 3, "logo", 1),
        ("a banner's rows all blank", {"banner": "canvas.bin"}, {}, 3, "banner", 1),
        ("a banner's first row too low for its rows", {"banner": "canvas.bin"},
         {"banner-at": "8"}, 3, "banner", 1),
        ("a width that is no number", {}, {"columns": "wide"}, 3, "columns", 2),
        ("a window of one number", {}, {"logo-at": "3"}, 3, "logo", 2),
    ]

    def test_each_choice_has_glowbug_makes_lines_beside_its_part(self):
        paths = {name: self.write(name, data) for name, data in self.fixtures().items()}
        for what, files, choices, rows, beside, code in self.CASES:
            with self.subTest(what):
                self.open_kit()
                chosen = {part: paths[name] for part, name in files.items()}
                self.set_inputs(chosen, None, rows)
                self.set_choices(choices)
                options = self.make_options(chosen, None, rows)
                for name, value in choices.items():
                    options += ["--" + name, value]
                made = self.glowbug_make(options, os.path.join(self.folder, "chosen.COM"))
                self.assertEqual(made.returncode, code, made.stderr)
                lines = [line[len("glowbug-make: "):] for line in made.stderr.splitlines()
                         if line.startswith("glowbug-make: ")]
                self.assertTrue(lines, made.stderr)
                messages = self.page.evaluate(
                    "Object.fromEntries(['logo', 'banner', 'font', 'credits', 'columns', 'rows',"
                    " 'show'].map(p => [p, document.getElementById(p + '-message').textContent]))")
                self.assertEqual(messages[beside], "\n".join(lines), messages)
                # Each line once on the page.
                for part, text in messages.items():
                    if part != beside:
                        self.assertEqual(text, "", messages)
                self.assertEqual(self.page.evaluate("glowbugKit.kit"), "good" if code == 0 else "bad")
                self.assertEqual(self.page.evaluate("document.getElementById('com').hidden"),
                                 code != 0)

    def test_the_preview_shows_the_window_and_rows_chosen(self):
        paths = {name: self.write(name, data) for name, data in self.fixtures().items()}
        moment = 70 * FRAME_MS
        self.open_kit(browser_test.moment_url(KIT, moment))
        files = {"logo": paths["tall.bin"], "banner": paths["canvas.bin"]}
        self.set_inputs(files, None, 3)
        self.set_choices({"logo-at": "70,30", "banner-at": "6"})
        self.assertEqual(self.page.evaluate("glowbugKit.kit"), "good",
                         self.page.evaluate("JSON.stringify(glowbugKit.messages)"))
        self.page.wait_for("glowbugKit.state === 'stopped'", timeout=20)
        browser_test.wait_drawn(self.page)
        shown = tuple(self.make_options(files, None, 3, whole_paths=True) +
                      ["--logo-at", "70,30", "--banner-at", "6"])
        count, box = browser_test.differing_dots(self.page.canvas_rgb(),
                                                 browser_test.reference(moment, (), shown))
        self.assertEqual(count, 0, "%d dots differ within %s" % (count, box))


class Frame:
    """The kit's page in a frame of a page of the test's: spoken to in its execution context
    when it shares the page's process, or through a session of its own when it has its own
    (a sandboxed frame)."""

    def __init__(self, page, sandboxed):
        self.page, self.session, self.context = page, None, None
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and self.session is None and self.context is None:
            if sandboxed:
                frames = [t for t in page.call("Target.getTargets")["targetInfos"]
                          if t["type"] == "iframe" and t["url"] == KIT]
                if frames:
                    self.session = page.call("Target.attachToTarget", targetId=frames[0]["targetId"],
                                             flatten=True)["sessionId"]
                    self.call("Runtime.enable")
                    self.call("DOM.enable")
            else:
                for event in page.events:
                    context = event["params"].get("context", {}) if event.get(
                        "method") == "Runtime.executionContextCreated" else {}
                    if context.get("origin") == "file://" and context.get("name") == "" and \
                            self.evaluate_in(context["id"], "location.href") == KIT:
                        self.context = context["id"]
                page.call("DOM.enable")
            time.sleep(0.1)

    def call(self, method, **params):
        return self.page.call(method, in_session=self.session, **params)

    def evaluate_in(self, context, expression):
        try:
            result = self.page.call("Runtime.evaluate", expression=expression,
                                    returnByValue=True, contextId=context)
        except devtools.DevToolsError:
            return None  # gone with a page navigated away
        return result["result"].get("value")

    def evaluate(self, expression):
        if self.context is not None:
            return self.evaluate_in(self.context, expression)
        return self.call("Runtime.evaluate", expression=expression,
                         returnByValue=True)["result"].get("value")

    def wait_for(self, expression, timeout=20):
        deadline = time.monotonic() + timeout
        while not self.evaluate(expression):
            if time.monotonic() > deadline:
                raise devtools.DevToolsError("still false after %d s: %s" % (timeout, expression))
            time.sleep(0.05)

    def choose(self, part, path):
        if self.session is not None:
            root = self.call("DOM.getDocument")["root"]["nodeId"]
        else:
            top = self.page.call("DOM.getDocument", depth=-1, pierce=True)["root"]
            root = None
            pending = [top]
            while pending and root is None:
                node = pending.pop()
                if node.get("nodeName") == "IFRAME" and "contentDocument" in node:
                    root = node["contentDocument"]["nodeId"]
                pending += node.get("children", [])
        node = self.call("DOM.querySelector", nodeId=root, selector="#" + part)["nodeId"]
        self.call("DOM.setFileInputFiles", nodeId=node, files=[path])


class Reading(KitCase):
    def changed(self, how):
        """Makes a change and waits until the page has read it."""
        before = self.page.evaluate("glowbugKit.changedAt")
        how()
        self.settled()
        self.assertGreater(self.page.evaluate("glowbugKit.changedAt"), before, "nothing was read")

    def choose(self, part, path):
        root = self.page.call("DOM.getDocument")["root"]["nodeId"]
        node = self.page.call("DOM.querySelector", nodeId=root, selector="#" + part)["nodeId"]
        self.page.call("DOM.setFileInputFiles", nodeId=node, files=[path])

    def set_value(self, element, value, event):
        self.page.evaluate(
            "(() => { const e = document.getElementById(%r); e.value = %r;"
            " e.dispatchEvent(new Event(%r)); })()" % (element, value, event))

    def test_a_part_is_read_once_when_it_changes(self):
        logo = self.write("logo.ans", ans_drawing(80, 25, 3))
        ragged = self.write("ragged.bin", bin_cells(80, 25, 0)[:-1])
        font = self.write("title.f16", glyphs(11))
        self.open_kit()
        self.changed(lambda: self.choose("logo", logo))
        # The logo's own check and the whole show share one reading.
        self.assertEqual(self.page.evaluate("glowbugKit.reads"), {"logo": 1})
        typed = ""
        # (what changes, how, the reads by part after it): the credits a letter at a time first
        steps = []
        for letter in "Glow\nbug":
            typed += letter
            steps.append(("credits %r" % typed,
                          lambda text=typed: self.set_value("credits", text, "input"),
                          {"logo": 1}))
        steps += [
            ("the rows", lambda: self.set_value("rows", "2", "change"), {"logo": 1}),
            ("the typed scroller", lambda: self.set_value("banner-text", "hi", "input"),
             {"logo": 1}),
            ("bright backgrounds", lambda: self.set_value("backgrounds", "ice", "change"),
             {"logo": 1}),
            ("8-dot letters", lambda: self.set_value("cells", "8", "change"), {"logo": 1}),
            ("the logo's window", lambda: self.set_value("logo-at", "0,0", "change"),
             {"logo": 1}),
            # Its width is the reading's own: read again, once.
            ("the width of a drawing", lambda: self.set_value("columns", "80", "change"),
             {"logo": 2}),
            ("the credits again", lambda: self.set_value("credits", "again", "input"),
             {"logo": 2}),
            ("the logo cleared and chosen again", lambda: (self.page.evaluate(
                "document.querySelector('button[data-for=logo]').click()"),
                self.choose("logo", logo)), {"logo": 3}),
            ("a font", lambda: self.choose("font", font), {"logo": 3, "font": 1}),
            # A refused part is not read again either.
            ("a ragged logo", lambda: self.choose("logo", ragged), {"logo": 1, "font": 1}),
            ("the credits with a ragged logo", lambda: self.set_value("credits", "x", "input"),
             {"logo": 1, "font": 1}),
            ("the font cleared",
             lambda: self.page.evaluate("document.querySelector('button[data-for=font]').click()"),
             {"logo": 1}),
        ]
        for what, how, reads in steps:
            with self.subTest(what):
                self.changed(how)
                self.assertEqual(self.page.evaluate("glowbugKit.reads"), reads)
        self.assertEqual(self.page.evaluate("glowbugKit.kit"), "bad")
        self.assertIn("ragged.bin", self.page.evaluate("glowbugKit.messages.logo"))

    # The credits typed and the download asked for at once, before the typing's pause is
    # over: the .COM has the new credits.
    def test_a_download_asked_for_while_a_change_is_read_follows_it(self):
        self.page.call("Page.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        self.open_kit()
        credits = "typed just now\n"
        expected = os.path.join(self.folder, "expected", "MYSHOW.COM")
        os.makedirs(os.path.dirname(expected))
        made = self.glowbug_make(self.make_options({}, credits, 3), expected)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.set_value("credits", credits, "input")
        with open(expected, "rb") as out:
            self.assertTrue(self.download("com", "MYSHOW.COM") == out.read(),
                            "MYSHOW.COM is not of the credits just typed")

    # From file:// in a frame, sandboxed too (an origin of its own): the reader starts in its
    # worker, reads what is chosen there, and the download is glowbug-make's.
    def test_in_a_frame(self):
        self.page.call("Page.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        logo = self.write("logo.ans", ans_drawing(80, 25, 3))
        expected = os.path.join(self.folder, "expected", "MYSHOW.COM")
        os.makedirs(os.path.dirname(expected))
        made = self.glowbug_make(["--logo", "logo.ans"], expected)
        self.assertEqual(made.returncode, 0, made.stderr)
        for sandbox in ("", ' sandbox="allow-scripts allow-downloads"'):
            with self.subTest(sandbox=sandbox):
                outer = self.write("outer.html", '<!DOCTYPE html><iframe src="%s"%s width="1200"'
                                   ' height="900"></iframe>' % (KIT, sandbox))
                self.page.navigate("file://" + outer)
                frame = Frame(self.page, bool(sandbox))
                frame.wait_for("window.glowbugKit && glowbugKit.kit === 'good'")
                frame.choose("logo", logo)
                frame.wait_for("glowbugKit.kit === 'good' && glowbugKit.reads.logo === 1")
                if os.path.exists(os.path.join(self.downloads, "MYSHOW.COM")):
                    os.unlink(os.path.join(self.downloads, "MYSHOW.COM"))
                frame.evaluate("document.getElementById('com').click()")
                got = os.path.join(self.downloads, "MYSHOW.COM")
                deadline = time.monotonic() + 20
                while not os.path.exists(got) and time.monotonic() < deadline:
                    time.sleep(0.05)
                time.sleep(0.2)
                with open(got, "rb") as a, open(expected, "rb") as b:
                    self.assertTrue(a.read() == b.read(), "the frame's MYSHOW.COM differs")

    # While parts of 4 MiB (the readers' bound) are read the page's thread is free: frames
    # keep coming (a reading on the page's thread would hold them all until it is done), and
    # the page says what it reads, the downloads hidden.
    def test_frames_keep_coming_while_parts_of_4_mib_are_read(self):
        logo = self.write("large-logo.ans", large_ans(80, 4000))
        banner = self.write("large-banner.ans", large_ans(160, 3))
        self.open_kit()
        self.page.evaluate("""(() => {
          window.seen = {frames: [], reading: []};
          const tick = (at) => { seen.frames.push(at); requestAnimationFrame(tick); };
          requestAnimationFrame(tick);
          const note = document.getElementById('reading');
          new MutationObserver(() => seen.reading.push([note.hidden ? '' : note.textContent,
              document.getElementById('com').hidden && document.getElementById('page').hidden]))
            .observe(note, {childList: true, characterData: true, subtree: true,
                            attributes: true});
        })()""")
        self.choose("logo", logo)
        self.choose("banner", banner)
        self.settled()
        self.assertEqual(self.page.evaluate("glowbugKit.kit"), "good",
                         self.page.evaluate("JSON.stringify(glowbugKit.messages)"))
        self.assertEqual(self.page.evaluate("glowbugKit.reads"), {"logo": 1, "banner": 1})
        frames = self.page.evaluate(
            "seen.frames.filter((t) => t > glowbugKit.readSince && t < glowbugKit.changedAt)"
            ".length")
        # Here about 12 frames come in the reading's 200 ms.
        self.assertGreaterEqual(frames, 3)
        said = self.page.evaluate("seen.reading")
        self.assertIn(["Reading large-logo.ans and large-banner.ans\u2026", True], said)
        self.assertEqual(said[-1], ["", False])
        self.assertEqual(self.page.evaluate("document.getElementById('reading').hidden"), True)


class Look(KitCase):
    # (what, the logo's SAUCE TFlags or None for the built-in logo, the bright backgrounds'
    # choice, the letter spacing's, the page's words for what the drawings asked)
    CASES = [
        ("an iCE logo in 8-dot letters as drawn", 0x03, "", "",
         "As drawn: bright backgrounds, 8-dot letters."),
        ("the same logo blinking in 9-dot letters", 0x03, "blink", "9", ""),
        ("a logo that asks nothing, in iCE colours and 8-dot letters", 0x00, "ice", "8", ""),
        ("a logo asking for 9 dots, in iCE colours", 0x04, "ice", "", "As drawn: 9-dot letters."),
        ("the built-in show in 8-dot letters", None, "", "8", "As drawn: blinking."),
    ]

    def test_the_look_chosen_is_glowbug_makes(self):
        self.page.call("Page.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        # Bright backgrounds (attribute bit 7) in half the cells, shades and blocks that meet
        # in 8-dot letters.
        cells = bytes(b for i in range(80 * 25)
                      for b in (0xB0 + i % 4 if i % 3 else 0xDB, (0x80 if i % 2 else 0) | i % 0x70))
        moment = 70 * FRAME_MS
        for what, flags, backgrounds, spacing, words in self.CASES:
            with self.subTest(what):
                self.open_kit(browser_test.moment_url(KIT, moment))
                files = {}
                if flags is not None:
                    files["logo"] = self.write("look-%d.bin" % flags,
                                               sauced_bin(cells, 80, flags=flags))
                self.set_inputs(files)
                self.set_choices({"backgrounds": backgrounds, "cells": spacing})
                self.assertEqual(self.page.evaluate("glowbugKit.kit"), "good",
                                 self.page.evaluate("JSON.stringify(glowbugKit.messages)"))
                look = (["--" + backgrounds] if backgrounds else []) + (
                    ["--cells", spacing] if spacing else [])
                options = self.make_options(files, None, 3) + look
                made = self.expect_downloads_as_glowbug_make(options)
                lines = [line[len("glowbug-make: "):] for line in made.stderr.splitlines()]
                self.assertEqual(self.page.evaluate("glowbugKit.messages.logo"), "\n".join(lines))
                self.assertEqual(self.page.evaluate(
                    "document.getElementById('look-message').textContent"), words)
                self.page.wait_for("glowbugKit.state === 'stopped'", timeout=20)
                browser_test.wait_drawn(self.page)
                shown = self.make_options(files, None, 3, whole_paths=True) + look
                count, box = browser_test.differing_dots(
                    self.page.canvas_rgb(), browser_test.reference(moment, (), tuple(shown)))
                self.assertEqual(count, 0, "%d dots differ within %s" % (count, box))


if __name__ == "__main__":
    unittest.main()
