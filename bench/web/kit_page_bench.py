#!/usr/bin/env python3
"""Figures of the kit's page (glowbug-make.html, preset web): its size and gzipped size and
the share of its parts (the player page it carries, the kit's module, the program image);
in headless Chromium, the time from a file set on an input to the new show's first picture
(read, checked, made and drawn), and the time to make each download (NAME.COM, NAME.html),
over the example show; and the main thread while a logo of 4 MiB is read (the readers'
largest file): its longest task (PerformanceObserver's long tasks) and the longest gap between
animation frames from the file set until its show's first picture.

usage: kit_page_bench.py PAGE_DIR SOURCE_DIR [ROUNDS]
"""
import gzip
import os
import re
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))
import devtools  # noqa: E402
import kit_page_test  # noqa: E402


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
    reader = re.search(r'<script type="text/plain" id="kit-reader">(.*?)</script>', text, re.S)
    parts["the kit's module and reader (scripts)"] = len(reader.group(1))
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


# Counts frames and keeps the long tasks (50 ms or more) from now on.
WATCH = """(() => {
  window.bench = {frames: [], tasks: []};
  const tick = (at) => { bench.frames.push(at); requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) bench.tasks.push([e.startTime, e.duration]);
  }).observe({type: 'longtask'});
})()"""


def blocking(page_dir, rounds):
    url = "file://" + os.path.join(page_dir, "glowbug-make.html")
    folder = tempfile.mkdtemp(prefix="glowbug-kit-bench-")
    try:
        large = os.path.join(folder, "large.ans")
        with open(large, "wb") as out:
            out.write(kit_page_test.large_ans(80, 4000))
        with devtools.Browser() as browser:
            page = browser.page
            page.navigate(url)
            page.wait_for("window.glowbugKit && glowbugKit.kit === 'good' && glowbugKit.plays > 0")
            page.evaluate(WATCH)
            root = page.call("DOM.getDocument")["root"]["nodeId"]
            node = page.call("DOM.querySelector", nodeId=root, selector="#logo")["nodeId"]
            longest, gaps, frames, spans = [], [], [], []
            for _ in range(rounds):
                time.sleep(0.5)
                plays = page.evaluate("glowbugKit.plays")
                start = page.evaluate("performance.now()")
                page.call("DOM.setFileInputFiles", nodeId=node, files=[large])
                page.wait_for("glowbugKit.plays > %d && glowbugKit.playingAt > %f"
                              % (plays, start), timeout=60)
                end = page.evaluate("glowbugKit.playingAt")
                # The frames within, and the last before and the first after.
                time.sleep(0.1)
                seen = page.evaluate(
                    "bench.frames.filter((t, i, all) => (all[i + 1] || Infinity) >= %f &&"
                    " (i === 0 || all[i - 1] <= %f))" % (start, end))
                tasks = page.evaluate(
                    "bench.tasks.filter(([t, d]) => t + d >= %f && t <= %f).map(([t, d]) => d)"
                    % (start, end))
                longest.append(max(tasks, default=0.0))
                steps = [b - a for a, b in zip(seen, seen[1:])]
                gaps.append(max(steps, default=end - start))
                frames.append(sum(1 for t in seen if start <= t <= end))
                spans.append(end - start)
                page.evaluate("document.querySelector('button.clear[data-for=logo]').click()")
                page.wait_for("glowbugKit.plays > %d && glowbugKit.kit === 'good'" % (plays + 1),
                              timeout=60)
        worst = max(range(rounds), key=lambda r: gaps[r])
        print("a logo of %d B read: the longest main-thread task %.0f ms (0: none of 50 ms or "
              "more), the longest gap between frames %.0f ms (%d frames in %.0f ms; the worst "
              "of %d)" % (os.path.getsize(large), max(longest), gaps[worst], frames[worst],
                          spans[worst], rounds))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    page_dir, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    sizes(page_dir)
    timings(page_dir, source_dir, rounds)
    blocking(page_dir, max(1, min(rounds, 3)))


if __name__ == "__main__":
    main()
