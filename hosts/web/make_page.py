#!/usr/bin/env python3
"""Puts the page together from its template, style, scripts and the emscripten module.

The shared script (show_run.js, the run on the page's clock) is a script of its own before the
page's, so that the kit's page runs it from the player page it carries.
--single: the module's script (wasm inlined) goes into the page itself, one file that works
from file:// as well; otherwise the page loads it from the file named by --module-src. The
Content-Security-Policy allows exactly the page's own inline script and style (by hash),
WebAssembly, and for the hosted page its own files; nothing else is fetched or run.
"""
import argparse
import base64
import hashlib
import re
import sys


def digest(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--template", required=True)
    p.add_argument("--style", required=True)
    p.add_argument("--shared", required=True, help="show_run.js")
    p.add_argument("--script", required=True)
    p.add_argument("--module", required=True, help="the emscripten module's .js")
    p.add_argument("--single", action="store_true")
    p.add_argument("--module-src", default="glowbug.js")
    p.add_argument("--output", required=True)
    a = p.parse_args()

    read = lambda path: open(path, encoding="utf-8").read()
    template, style, shared, script = read(a.template), read(a.style), read(a.shared), read(a.script)
    for text, name in ((style, "style"), (shared, "shared script"), (script, "script")):
        if "</" in text:
            sys.exit("make_page: the %s contains '</', which would end its element" % name)
    scripts = [digest(shared), digest(script)]
    if a.single:
        module = read(a.module)
        if "</script" in module.lower():
            sys.exit("make_page: the module's script contains '</script'")
        scripts.append(digest(module))
        module_tag = "<script>%s</script>" % module
        sources = ""
        connect = "'none'"
    else:
        module_tag = '<script src="%s"></script>' % a.module_src
        sources = "'self' "
        connect = "'self'"
    csp = ("default-src 'none'; script-src %s%s 'wasm-unsafe-eval'; connect-src %s; "
           "style-src %s; img-src data:; base-uri 'none'; form-action 'none'"
           % (sources, " ".join(scripts), connect, digest(style)))
    # The show's data (glowbug-make fills it in, base64); empty, the module's built-in show.
    # It is an attribute, neither script nor style, so the policy needs no hash for it.
    parts = {"CSP": csp, "STYLE": style, "MODULE": module_tag, "SHARED": shared, "SCRIPT": script,
             "SHOW": ""}
    for mark in parts:
        if template.count("@%s@" % mark) != 1:
            sys.exit("make_page: the template needs one @%s@" % mark)
    page = re.sub(r"@(%s)@" % "|".join(parts), lambda m: parts[m.group(1)], template)
    with open(a.output, "w", encoding="utf-8") as out:
        out.write(page)


if __name__ == "__main__":
    main()
