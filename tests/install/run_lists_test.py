#!/usr/bin/env python3
"""The package lists tools/run installs (its run_lists) hold what building and running the
programs takes: every shared library the programs a person runs load (ldd on this build's
executables) and every tool the release and web builds call (CMake's cache: the compilers,
the linker, scdoc, emcc, node) comes from a package that those lists name or that one of them
depends on. A library added to a program without its package in a list shows here, before a
fresh machine's tools/run fails to configure.

usage: run_lists_test.py SOURCE_DIR BUILD_DIR (Debian: dpkg and apt-cache)"""
import os
import re
import shutil
import subprocess
import sys
import unittest

SOURCE = BUILD = None
PROGRAMS = ["glowbug", "glowbug-window", "glowbug-record", "glowbug-render", "glowbug-trace",
            "glowbug-art", "glowbug-make"]
# The sanitizer runtimes of the developer build, not the release build's.
DEVELOPER_ONLY = re.compile(r"lib(asan|ubsan|lsan|tsan)\.so")


def run_lists():
    with open(os.path.join(SOURCE, "tools", "run")) as script:
        found = re.search(r"^run_lists=\(([^)]*)\)", script.read(), re.M)
    return found.group(1).split()


def named(lists):
    packages = set()
    for name in lists:
        with open(os.path.join(SOURCE, "tools", "apt-packages", name + ".txt")) as text:
            for line in text:
                packages.update(line.split("#")[0].split())
    return packages


def closure(packages):
    """The packages and everything they depend on (alternatives too), by name."""
    out = subprocess.run(["apt-cache", "depends", "--recurse", "--no-recommends",
                          "--no-suggests", "--no-conflicts", "--no-breaks", "--no-replaces",
                          "--no-enhances", *sorted(packages)], capture_output=True, text=True,
                         check=True, timeout=120).stdout
    names = {line.strip() for line in out.splitlines() if not line.startswith(" ")}
    # A multi-arch package is named with its architecture by dpkg -S.
    # Debian's essential packages are on every machine, named or not.
    essential = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Essential}\\n"],
                               capture_output=True, text=True, check=True).stdout
    names |= {line.split()[0] for line in essential.splitlines() if line.endswith(" yes")}
    return names | {name + ":amd64" for name in names} | {name.split(":")[0] for name in names}


def owners(paths):
    """Each path's package, found by dpkg -S under its own name or its real path (a merged
    /usr knows /lib and /usr/lib as one); paths no package installed are left out."""
    names = {}
    for path in paths:
        real = os.path.realpath(path)
        names[path] = [path, real] + [n[len("/usr"):] for n in (path, real)
                                      if n.startswith(("/usr/lib/", "/usr/bin/"))]
    asked = sorted({n for candidates in names.values() for n in candidates})
    out = subprocess.run(["dpkg", "-S", *asked], capture_output=True, text=True).stdout
    found = {}
    for line in out.splitlines():
        package, _, path = line.partition(": ")
        found[path.strip()] = package.split(",")[0].strip()
    return {path: next((found[n] for n in candidates if n in found), None)
            for path, candidates in names.items()}


def libraries(executable):
    out = subprocess.run(["ldd", executable], capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        match = re.search(r"=> (/\S+)", line) or re.match(r"\s*(/\S+)", line)
        if match and not DEVELOPER_ONLY.search(match.group(1)):
            found.append(match.group(1))
    return found


# The cache entries of the tools the release and web builds run (the tests' are left out).
BUILD_TOOLS = re.compile(r"^(CMAKE_(C|CXX)_COMPILER|CMAKE_(AR|RANLIB|LINKER|STRIP|OBJCOPY|NM)|"
                         r"GLOWBUG_DOS_\w+|SCDOC|GZIP|PKG_CONFIG_EXECUTABLE|Python3_EXECUTABLE|"
                         r"CMAKE_MAKE_PROGRAM):")


def cached_tools():
    """The tools the cache found by path (compilers, linker, scdoc, gzip...)."""
    tools = []
    with open(os.path.join(BUILD, "CMakeCache.txt")) as cache:
        for line in cache:
            match = re.match(r"(\w+):(?:FILEPATH|STRING|INTERNAL)=(/\S+)$", line.strip())
            if match and BUILD_TOOLS.match(line) and os.access(match.group(2), os.X_OK) and \
                    "ccache" not in match.group(2):
                tools.append(match.group(2))
    return tools


@unittest.skipUnless(shutil.which("dpkg") and shutil.which("apt-cache"), "needs dpkg and apt-cache")
class RunLists(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lists = run_lists()
        cls.closure = closure(named(cls.lists))

    def assert_from_the_lists(self, paths, why):
        for path, package in sorted(owners(paths).items()):
            with self.subTest(path):
                self.assertIsNotNone(package, "%s (%s) comes from no package" % (path, why))
                self.assertTrue(package in self.closure,
                                "%s (%s) comes from %s, which no list of tools/run (%s) brings"
                                % (path, why, package, " ".join(self.lists)))

    def test_every_library_the_programs_load(self):
        found = set()
        for program in PROGRAMS:
            path = os.path.join(BUILD, program)
            if os.path.exists(path):
                found.update(libraries(path))
        self.assertTrue(found, "no program built in " + BUILD)
        self.assert_from_the_lists(found, "a library the programs load")

    def test_every_tool_the_builds_call(self):
        tools = cached_tools()
        for name in ("emcc", "node", "scdoc", "ninja", "cmake", "pkg-config"):
            if shutil.which(name):
                tools.append(shutil.which(name))
        self.assertTrue(tools)
        self.assert_from_the_lists(set(tools), "a build's tool")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    SOURCE, BUILD = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
