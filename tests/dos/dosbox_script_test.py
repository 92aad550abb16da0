#!/usr/bin/env python3
"""tools/dosbox, the script behind `tools/run --dos`, with a stand-in for dosbox on the PATH
that keeps what it was given: the configuration (a VGA machine, aspect correction, the
program run from the mounted folder, DOSBox left at its prompt), the folder's contents, and
no scratch folder left once DOSBox has gone.

usage: dosbox_script_test.py TOOLS_DOSBOX GLOWBUG.COM"""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = GLOWBUG = None

STAND_IN = """#!/bin/sh
# Keeps the configuration and a copy of the mounted folder, as DOSBox would have seen them.
conf="$2"
cp "$conf" "$KEEP/dosbox.conf"
folder=$(sed -n 's/^mount c "\\(.*\\)"$/\\1/p' "$conf")
cp -r "$folder" "$KEEP/c"
echo "$folder" > "$KEEP/folder"
echo "$@" > "$KEEP/arguments"
"""


class ToolsDosbox(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        root = pathlib.Path(self.work.name)
        self.keep = root / "keep"
        self.keep.mkdir()
        bin_dir = root / "bin"
        bin_dir.mkdir()
        fake = bin_dir / "dosbox"
        fake.write_text(STAND_IN)
        fake.chmod(0o755)
        self.env = dict(os.environ, PATH="%s:%s" % (bin_dir, os.environ["PATH"]),
                        KEEP=str(self.keep), TMPDIR=str(root))

    def tearDown(self):
        self.work.cleanup()

    def run_script(self, *args):
        return subprocess.run([SCRIPT, *args], env=self.env, capture_output=True, text=True,
                              timeout=60)

    def test_plays_the_program_on_a_vga_and_stays_at_the_prompt(self):
        run = self.run_script(GLOWBUG)
        self.assertEqual(run.returncode, 0, run.stderr)
        conf = (self.keep / "dosbox.conf").read_text().splitlines()
        self.assertEqual((self.keep / "arguments").read_text().split()[0], "-conf")
        for line in ("machine=vgaonly", "aspect=true", "fullscreen=false"):
            self.assertIn(line, conf)
        autoexec = conf[conf.index("[autoexec]") + 1:]
        self.assertEqual(autoexec[1:], ["c:", "GLOWBUG"])
        self.assertNotIn("exit", [line.strip().lower() for line in autoexec])
        self.assertEqual((self.keep / "c" / "GLOWBUG.COM").read_bytes(),
                         pathlib.Path(GLOWBUG).read_bytes())
        folder = pathlib.Path((self.keep / "folder").read_text().strip())
        self.assertFalse(folder.exists(), "the scratch folder was left behind")

    def test_a_missing_program_is_refused(self):
        run = self.run_script(os.path.join(self.work.name, "NONE.COM"))
        self.assertEqual(run.returncode, 2)
        self.assertIn("NONE.COM", run.stderr)
        self.assertFalse((self.keep / "dosbox.conf").exists())


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    SCRIPT, GLOWBUG = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
