#!/usr/bin/env python3
"""Figures of the kit's page (glowbug-make.html, preset web): its size and gzipped size and
the share of its parts (the player page it carries, the kit's module, the program image);
in headless Chromium, the time from a file set on an input to the new show's first picture
(read, checked, made and drawn), and the time to make each download (NAME.COM, NAME.html),
over the example show.

usage: kit_page_bench.py PAGE_DIR SOURCE_DIR [ROUNDS]
"""
import gzip
import os
import re
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))
import devtools  # noqa: E402


def sizes(page_dir):
    html = open(os.path.join(page_dir, "glowbug-make.html"), "rb").read()
    player = os.path.getsize(os.path.join(page_dir, "glowbug.html"))
    print("glowbug-make.html: %d B (goal <= 400 KB), gzipped %d B (goal <= 150 KB)"
          % (len(html), len(gzip.compress(html, 9))))
    text = html.decode()
    parts = {"the player page carried": player}
    for name in ("glowbug-kit-wasm", "glowbug-image", "glowbug-places", "glowbug-unpacker"):
        found = re.search(r'<meta name="%s" content="([^"]*)"' % name, text)
        parts[name + " (base64)"] = len(found.group(1))
    scripts = [piece.split("</script>")[0] for piece in text.split("<script>")[1:]]
    parts["the kit module's script"] = sum(len(s) for s in scripts if "var GlowbugKit" in s)
    for name, size in parts.items():
        print("  %-34s %7d B  %5.1f %%" % (name, size, 100.0 * size / len(html)))


def timings(page_dir, source_dir, rounds):
    url = "file://" + os.path.join(page_dir, "glowbug-make.html")
    example = os.path.join(source_dir, "examples", "show")
    with devtools.Browser() as browser:
        page = browser.page
        page.navigate(url)
        page.wait_for("window.glowbugKit && glowbugKit.kit === 'good' && glowbugKit.plays > 0")
        root = page.call("DOM.getDocument")["root"]["nodeId"]
        shown, made = [], {"com": [], "page": []}
        for round_ in range(rounds):
            part, name = (("logo", "logo.ans"), ("banner", "banner.ans"))[round_ % 2]
            node = page.call("DOM.querySelector", nodeId=root, selector="#" + part)["nodeId"]
            plays = page.evaluate("glowbugKit.plays")
            page.evaluate("window.setAt = performance.now()")
            page.call("DOM.setFileInputFiles", nodeId=node, files=[os.path.join(example, name)])
            page.wait_for("glowbugKit.plays > %d && glowbugKit.playingAt > glowbugKit.changedAt"
                          % plays, timeout=20)
            shown.append(page.evaluate("glowbugKit.playingAt - setAt"))
            # Cleared again, so that the next round's file is a change.
            page.evaluate("document.querySelector('button.clear[data-for=%s]').click()" % part)
            page.wait_for("glowbugKit.plays > %d" % (plays + 1), timeout=20)
            for kind in made:
                page.evaluate("glowbugKit.made = {}")
                page.evaluate("document.getElementById('%s').click()" % kind)
                page.wait_for("glowbugKit.made.%s" % kind)
                made[kind].append(page.evaluate("glowbugKit.made.%s[0]" % kind))
        print("a file set to the new show's first picture: median %.1f ms, worst %.1f ms over %d "
              "(goal <= 100 ms)" % (statistics.median(shown), max(shown), len(shown)))
        for kind, name in (("com", "NAME.COM"), ("page", "NAME.html")):
            print("making %s: median %.1f ms, worst %.1f ms over %d"
                  % (name, statistics.median(made[kind]), max(made[kind]), len(made[kind])))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    page_dir, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    sizes(page_dir)
    timings(page_dir, source_dir, rounds)


if __name__ == "__main__":
    main()
