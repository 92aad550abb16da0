"""glowbug-embed as the web preset builds it, run by node as that build runs it: the file it
writes gets a new file's mode under the umask (emscripten's C library has a umask of its own),
keeps an old file's mode, and the next build writes over it."""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

NODE, EMBED, ASSETS = sys.argv[1], sys.argv[2], sys.argv[3]
ART = ["--logo", os.path.join(ASSETS, "LogoBlock.xb"), "--scroll", os.path.join(ASSETS, "ScrollTextBlock.xb"),
       "--title-font", os.path.join(ASSETS, "fonts", "TitleFont.f16"),
       "--text-font", os.path.join(ASSETS, "fonts", "TextFont.f16")]


def embed(output, mask):
    before = os.umask(mask)
    try:
        return subprocess.run([NODE, "--no-experimental-fetch", EMBED] + ART + ["--output", output],
                              capture_output=True, text=True, timeout=120)
    finally:
        os.umask(before)


class WebEmbed(unittest.TestCase):

    def setUp(self):
        self.assertTrue(os.path.exists(EMBED), EMBED + ": not there; the web preset builds it "
                        "(cmake --preset web && cmake --build --preset web)")

    def test_the_written_file_has_the_mode_of_any_new_file_and_is_written_again(self):
        cases = [  # what, umask, mode of an old file (None: no old file), mode after
            ("a new file under 022", 0o022, None, 0o644),
            ("a new file under 077", 0o077, None, 0o600),
            ("a new file under 002", 0o002, None, 0o664),
            ("an old file keeps its mode", 0o022, 0o640, 0o640),
        ]
        for what, mask, old, mode in cases:
            with self.subTest(what):
                folder = tempfile.mkdtemp(prefix="glowbug-web-embed.")
                try:
                    output = os.path.join(folder, "glowbug_assets.cpp")
                    if old is not None:
                        with open(output, "w") as f:
                            f.write("// an older build's\n")
                        os.chmod(output, old)
                    first = embed(output, mask)
                    self.assertEqual((first.returncode, first.stderr), (0, ""))
                    self.assertEqual(stat.S_IMODE(os.stat(output).st_mode), mode)
                    # The next build writes over it.
                    again = embed(output, mask)
                    self.assertEqual((again.returncode, again.stderr), (0, ""))
                    self.assertEqual(stat.S_IMODE(os.stat(output).st_mode), mode)
                    self.assertEqual(sorted(os.listdir(folder)), ["glowbug_assets.cpp"])
                    with open(output) as f:
                        self.assertIn("const uint8_t LogoBlock[LogoBytes]", f.read())
                finally:
                    shutil.rmtree(folder)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
