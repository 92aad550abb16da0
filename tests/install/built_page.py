"""The install takes glowbug-make's page from the web preset's build, and stops before it
writes anything when that build is missing: then the install tests have nothing to check, and
end with 77, which CTest counts as skipped (as the kit's tests skip without the page)."""

import os
import sys

SKIPPED = 77


def skip_without_the_page():
    page = os.environ.get("GLOWBUG_PAGE")
    if os.environ.get("GLOWBUG_DOS") == "ON" and page and not os.path.exists(page):
        print(f"skipped: no web preset's build at {page} "
              "(cmake --preset web && cmake --build --preset web)")
        sys.exit(SKIPPED)
