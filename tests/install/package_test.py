"""The Debian packages CPack makes: their control fields, their contents against what the
install rules put in each component, the packaged glowbug-make against the build's, and
lintian's verdict (no error)."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from built_page import skip_without_the_page

from install_test import files_under

ENV = os.environ
BUILD = ENV["GLOWBUG_BUILD_DIR"]
VERSION = ENV["GLOWBUG_VERSION"]
# package, its component, a library it must depend on
PACKAGES = [("glowbug", "glowbug", "libtinfo"), ("glowbug-window", "window", "libsdl2")]


def run(command, **kwargs):
    done = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        raise AssertionError(" ".join(command) + " failed:\n" + done.stdout + done.stderr)
    return done.stdout


class Packages(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="glowbug-package.")
        run([ENV["CPACK_COMMAND"], "-G", "DEB", "-B", cls.folder,
             "--config", os.path.join(BUILD, "CPackConfig.cmake")])
        arch = run(["dpkg", "--print-architecture"]).strip()
        cls.arch = arch
        cls.debs = {p: os.path.join(cls.folder, "%s_%s_%s.deb" % (p, VERSION, arch)) for p, _, _ in PACKAGES}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def test_control_fields(self):
        for package, _, library in PACKAGES:
            with self.subTest(package=package):
                fields = {}
                for name in ("Package", "Version", "Architecture", "Maintainer", "Section", "Priority",
                             "Depends", "Description"):
                    fields[name] = run(["dpkg-deb", "--field", self.debs[package], name]).rstrip("\n")
                self.assertEqual(fields["Package"], package)
                self.assertEqual(fields["Version"], VERSION)
                self.assertEqual(fields["Architecture"], self.arch)
                self.assertRegex(fields["Maintainer"], r"^[^<>]+ <[^<>@\s]+@[^<>@\s]+>$")
                self.assertEqual(fields["Section"], "misc")
                self.assertEqual(fields["Priority"], "optional")
                depends = [d.strip().split()[0] for d in fields["Depends"].split(",")]
                self.assertIn("libc6", depends)
                self.assertTrue(any(d.startswith(library) for d in depends), depends)
                summary, _, extended = fields["Description"].partition("\n")
                self.assertTrue(0 < len(summary) <= 80 and not summary.startswith(package), summary)
                self.assertTrue(extended.startswith(" ") and len(extended) > 80, extended)
                info = run(["dpkg-deb", "--info", self.debs[package]])
                self.assertIn("Package: " + package, info)

    def test_contents_are_what_the_install_rules_put_in_each_component(self):
        for package, component, _ in PACKAGES:
            with self.subTest(package=package):
                destdir = os.path.join(self.folder, "install-" + component)
                run([ENV["CMAKE_COMMAND"], "--install", BUILD, "--prefix", "/usr", "--component", component],
                    env=dict(ENV, DESTDIR=destdir))
                listed = set()
                for line in run(["dpkg-deb", "--contents", self.debs[package]]).splitlines():
                    mode, path = line.split()[0], line.split()[-1]
                    if mode.startswith("-"):
                        listed.add(os.path.normpath(path))
                self.assertEqual(listed, files_under(destdir))
                self.assertIn(os.path.join("usr", "share", "doc", package, "copyright"), listed)

    @unittest.skipUnless(ENV["GLOWBUG_DOS"] == "ON", "glowbug-make is built with the DOS program only")
    def test_the_packaged_glowbug_make_makes_what_the_built_one_makes(self):
        unpacked = os.path.join(self.folder, "unpacked")
        run(["dpkg-deb", "-x", self.debs["glowbug"], unpacked])
        packaged = os.path.join(unpacked, "usr", "bin", "glowbug-make")
        data = os.path.join(unpacked, "usr", "share", "glowbug")
        example = os.path.join(ENV["GLOWBUG_SOURCE_DIR"], "examples", "show")
        shows = [
            ("the example show", ["--logo", os.path.join(example, "logo.ans"),
                                  "--banner", os.path.join(example, "banner.ans"),
                                  "--credits", os.path.join(example, "credits.txt")]),
            ("the built-in show", []),
        ]
        made = {}
        for what, options in shows:
            for ending in ("COM", "html"):
                with self.subTest(what, output=ending):
                    mine = os.path.join(self.folder, "packaged." + ending)
                    theirs = os.path.join(self.folder, "built." + ending)
                    run([packaged] + options + ["-o", mine], stdin=subprocess.DEVNULL, timeout=60)
                    # The build tree keeps no page beside glowbug-make; the one it was given is
                    # the one the package carries.
                    page = ["--page", ENV["GLOWBUG_PAGE"]] if ending == "html" else []
                    run([ENV["GLOWBUG_MAKE"]] + options + page + ["-o", theirs], stdin=subprocess.DEVNULL,
                        timeout=60)
                    with open(mine, "rb") as f, open(theirs, "rb") as g:
                        made[what, ending] = f.read()
                        self.assertTrue(made[what, ending] == g.read(), "the two differ")
        # Made of the built-in parts, they are the package's own GLOWBUG.COM and page.
        for ending, name in (("COM", "GLOWBUG.COM"), ("html", "glowbug.html")):
            with self.subTest("the package's own", output=ending), open(os.path.join(data, name), "rb") as f:
                own = f.read()
                self.assertTrue(made["the built-in show", ending] == own, name + " differs")
                self.assertFalse(made["the example show", ending] == own, "the example show made " + name)

    def test_lintian_reports_no_error(self):
        # lintian leaves its own temporary files (mldbm-elf-*) behind: they go to this test's
        # folder, removed with it.
        scratch = os.path.join(self.folder, "lintian-tmp")
        os.makedirs(scratch, exist_ok=True)
        report = subprocess.run(["lintian", "--info", "--display-info"] + sorted(self.debs.values()),
                                capture_output=True, text=True, timeout=600,
                                env=dict(ENV, TMPDIR=scratch))
        tags = [line for line in report.stdout.splitlines() if line[:2] in ("E:", "W:", "I:")]
        # The log keeps what lintian said besides errors.
        sys.stderr.write("lintian:\n" + "\n".join(tags) + "\n")
        self.assertEqual([t for t in tags if t.startswith("E:")], [])
        self.assertEqual(report.returncode, 0, report.stderr)


if __name__ == "__main__":
    skip_without_the_page()
    unittest.main()
