"""cmake --install into a temporary DESTDIR: every file where the install rules say, the
installed executables working from there, every manual page rendering without a warning,
and the install prefix taken from --prefix or from the configuration."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from built_page import skip_without_the_page

ENV = os.environ
BUILD = ENV["GLOWBUG_BUILD_DIR"]
VERSION = ENV["GLOWBUG_VERSION"]
BINDIR, DATADIR, MANDIR, DOCDIR = (ENV["GLOWBUG_INSTALL_" + d] for d in ("BINDIR", "DATADIR", "MANDIR", "DOCDIR"))
EXECUTABLES = ["glowbug", "glowbug-window", "glowbug-record", "glowbug-trace", "glowbug-render", "glowbug-art",
               "glowbug-serve"]
SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES"]
# Enter at 15 s: the band, the wipe and the credits, to the program's own end.
WHOLE_SHOW = ["--key", "15000:1c"]


def install(destdir, prefix=None):
    """Installs the build under `destdir` and returns the folder of the prefix in it."""
    command = [ENV["CMAKE_COMMAND"], "--install", BUILD]
    if prefix is not None:
        command += ["--prefix", prefix]
    run = subprocess.run(command, env=dict(ENV, DESTDIR=destdir), capture_output=True, text=True)
    if run.returncode != 0:
        raise AssertionError("cmake --install failed:\n" + run.stdout + run.stderr)
    return os.path.join(destdir, (prefix or ENV["GLOWBUG_CONFIGURED_PREFIX"]).lstrip("/"))


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def expected_files():
    files = {os.path.join(BINDIR, e) for e in EXECUTABLES}
    files |= {os.path.join(MANDIR, "man1", e + ".1.gz") for e in EXECUTABLES}
    files |= {os.path.join(DATADIR, "glowbug", "art", a)
              for a in ("LogoBlock.xb", "ScrollTextBlock.xb", "TextFont.f16", "TitleFont.f16",
                        "BannerFont.tdf")}
    files |= {os.path.join(DOCDIR, d) for d in ("README.md", "copyright", "changelog.gz")}
    files |= {os.path.join(DATADIR, "doc", "glowbug-window", d) for d in ("copyright", "changelog.gz")}
    if ENV["GLOWBUG_DOS"] == "ON":
        files |= {os.path.join(DATADIR, "glowbug", f)
                  for f in ("GLOWBUG.COM", "UNPACKER.BIN", "GLOWUNP.COM", "GLOWUNP.places", "glowbug.html",
                            "glowbug-make.html")}
        files |= {os.path.join(BINDIR, "glowbug-make"),
                  os.path.join(MANDIR, "man1", "glowbug-make.1.gz")}
    return files


class Installed(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.destdir = tempfile.mkdtemp(prefix="glowbug-install.")
        cls.root = install(cls.destdir, "/usr")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.destdir)

    def test_every_file_is_where_the_rules_put_it(self):
        self.assertEqual(files_under(self.root), expected_files())
        self.assertEqual(os.listdir(self.destdir), ["usr"])

    def test_installed_trace_runs_a_whole_show_as_the_built_one_does(self):
        installed = subprocess.run([os.path.join(self.root, BINDIR, "glowbug-trace")] + WHOLE_SHOW,
                                   capture_output=True, timeout=120)
        built = subprocess.run([ENV["GLOWBUG_TRACE"]] + WHOLE_SHOW, capture_output=True, timeout=120)
        self.assertEqual(installed.returncode, 0, installed.stderr)
        last = json.loads(installed.stdout.splitlines()[-1])
        self.assertEqual((last["ev"], last["code"]), ("exit", 0))
        self.assertEqual(installed.stdout, built.stdout)

    def test_installed_glowbug_prints_the_project_version(self):
        run = subprocess.run([os.path.join(self.root, BINDIR, "glowbug"), "--version"],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True,
                             start_new_session=True, timeout=10)
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "glowbug " + VERSION + "\n", ""))

    def test_every_manual_page_renders_without_warnings(self):
        for name in EXECUTABLES + (["glowbug-make"] if ENV["GLOWBUG_DOS"] == "ON" else []):
            with self.subTest(page=name):
                page = os.path.join(self.root, MANDIR, "man1", name + ".1.gz")
                run = subprocess.run(["man", "--warnings", "-l", "-P", "cat", page], capture_output=True,
                                     text=True, env=dict(ENV, MANWIDTH="80", LC_ALL="C.UTF-8"), timeout=30)
                self.assertEqual((run.returncode, run.stderr), (0, ""))
                headings = [line for line in run.stdout.splitlines() if line and not line[0].isspace()]
                for section in SECTIONS:
                    self.assertIn(section, headings)
                self.assertIn(name + " - ", run.stdout)
                self.assertIn("Glowbug " + VERSION, headings[-1])


    def test_every_manual_page_names_every_option_its_help_names(self):
        for name in EXECUTABLES:
            with self.subTest(executable=name):
                executable = os.path.join(self.root, BINDIR, name)
                usage = subprocess.run([executable, "--help"], stdin=subprocess.DEVNULL,
                                       capture_output=True, text=True, timeout=10).stdout
                page = subprocess.run(["man", "-l", "-P", "cat", os.path.join(self.root, MANDIR, "man1", name + ".1.gz")],
                                      capture_output=True, text=True, timeout=30,
                                      env=dict(ENV, MANWIDTH="200", LC_ALL="C.UTF-8")).stdout
                options = set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", usage))
                self.assertIn("--version", options)
                # The values an option's usage lists, as in --graphics=auto|kitty|sixel|text.
                values = {v for alternatives in re.findall(r"--[a-z-]+[= ]([a-z0-9]+(?:\|[a-z0-9]+)+)", usage)
                          for v in alternatives.split("|")}
                # man hyphenates nothing at this width, but sets hyphens as U+2010 in UTF-8.
                shown = page.replace("\u2010", "-").replace("\u2212", "-")
                self.assertEqual({o for o in options if o not in shown}, set())
                self.assertEqual({v for v in values if not re.search(r"\b" + v + r"\b", shown)}, set())
                # And the other way: the page's synopsis and options name no option that is gone.
                described = set()
                for section in ("SYNOPSIS", "OPTIONS"):
                    text = shown.split("\n" + section + "\n", 1)[1]
                    text = re.split(r"\n[A-Z][A-Z ]+\n", text, 1)[0]
                    described |= set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", text))
                self.assertEqual(described - options, set())


class Prefixes(unittest.TestCase):

    def test_the_prefix_is_the_configured_one_or_the_one_given(self):
        for prefix in (None, "/opt/glowbug"):
            with self.subTest(prefix=prefix):
                destdir = tempfile.mkdtemp(prefix="glowbug-install.")
                try:
                    root = install(destdir, prefix)
                    self.assertEqual(files_under(root), expected_files())
                    self.assertEqual(files_under(destdir),
                                     {os.path.join(os.path.relpath(root, destdir), f) for f in expected_files()})
                finally:
                    shutil.rmtree(destdir)


if __name__ == "__main__":
    skip_without_the_page()
    unittest.main()
