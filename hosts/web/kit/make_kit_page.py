#!/usr/bin/env python3
"""Puts the kit's page together: its template, style and script, the kit's module (its
wasm gzipped, in base64, for the browser's DecompressionStream) followed by the reader's
script that runs it in a Web Worker, the built player page whole and the program's image,
data places and unpacker.

The player page rides in a <script type="text/plain"> (never run as it stands), its
"</script" written "<\\/script" so that it cannot end that element; the page's script undoes
that, runs the player's module (the first <script> of the player page) for the preview and
makes NAME.html from the player page's text. The kit's module and the reader's script ride
together in another <script type="text/plain">, which the page's script makes the worker of,
through a Blob's address. The image, places and unpacker are base64 in meta elements. The page's script runs the player page's second script too (show_run.js, the
preview's clock, waits, drawing and tap), which the kit's page does not carry twice. The
Content-Security-Policy allows the page's own script and the player's module and shared
script by hash, WebAssembly, a worker from a Blob (the page's own: no other script runs to make
one), and nothing else.
"""
import argparse
import base64
import gzip
import hashlib
import re
import sys

ESCAPED_END = "<\\/script"


def digest(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()


def player_scripts(player):
    """The player page's module and shared script, found as the page's script finds them."""
    scripts = []
    end = 0
    for name in ("module", "shared"):
        start = player.find("<script>", end)
        end = player.find("</script>", start)
        if start < 0 or end < 0:
            sys.exit("make_kit_page: the player page has no %s script" % name)
        scripts.append(player[start + len("<script>"):end])
    return scripts


def main():
    p = argparse.ArgumentParser(description=__doc__)
    for name in ("template", "style", "script", "module", "worker", "wasm", "player", "image",
                 "places", "unpacker", "output"):
        p.add_argument("--" + name, required=True)
    a = p.parse_args()

    read = lambda path: open(path, encoding="utf-8", newline="").read()
    data = lambda path: base64.b64encode(open(path, "rb").read()).decode()
    # mtime 0: the same bytes make the same page.
    packed = base64.b64encode(gzip.compress(open(a.wasm, "rb").read(), 9, mtime=0)).decode()
    template, style, script = read(a.template), read(a.style), read(a.script)
    module, worker = read(a.module), read(a.worker)
    player = read(a.player)
    for text, name in ((style, "style"), (script, "script")):
        if "</" in text:
            sys.exit("make_kit_page: the %s contains '</', which would end its element" % name)
    for text, name in ((module, "kit's module"), (worker, "reader's script")):
        # "<!--" would switch the parser into the script's escaped states.
        if "</script" in text.lower() or "<!--" in text:
            sys.exit("make_kit_page: the %s contains '</script' or '<!--'" % name)
    # "<!--" would switch the parser into the script's escaped states, where "</script" ends
    # nothing; a "<\/script" of the page's own would not come back as it was.
    # The parser would also turn CR LF into LF and NUL into U+FFFD.
    if "<!--" in player or ESCAPED_END in player or "\r" in player or "\0" in player:
        sys.exit("make_kit_page: the player page cannot be carried as text")
    carried = player.replace("</script", ESCAPED_END)
    if "</script" in carried.lower():
        sys.exit("make_kit_page: the player page has a '</script' in another case")
    csp = ("default-src 'none'; script-src %s %s 'wasm-unsafe-eval'; worker-src blob:; "
           "connect-src 'none'; style-src %s; img-src data:; base-uri 'none'; form-action 'none'"
           % (digest(script), " ".join(map(digest, player_scripts(player))), digest(style)))
    parts = {"CSP": csp, "STYLE": style, "MODULE": module, "WORKER": worker,
             "SCRIPT": script, "PLAYER": carried, "IMAGE": data(a.image),
             "WASM": packed, "PLACES": data(a.places), "UNPACKER": data(a.unpacker)}
    for mark in parts:
        if template.count("@%s@" % mark) != 1:
            sys.exit("make_kit_page: the template needs one @%s@" % mark)
    page = re.sub(r"@(%s)@" % "|".join(parts), lambda m: parts[m.group(1)], template)
    with open(a.output, "w", encoding="utf-8", newline="") as out:
        out.write(page)


if __name__ == "__main__":
    main()
