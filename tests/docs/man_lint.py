#!/usr/bin/env python3
"""Checks man pages with groff (-man -ww -z) or, without groff, with
mandoc (-T lint): any warning fails the test.

Exit codes: 0 clean, 1 warnings, 77 neither tool is installed (skipped).
"""

import shutil
import subprocess
import sys


def main():
    if shutil.which("groff"):
        tool = ["groff", "-man", "-ww", "-z"]
    elif shutil.which("mandoc"):
        tool = ["mandoc", "-T", "lint", "-W", "warning"]
    else:
        print("neither groff nor mandoc is installed: skipped")
        return 77
    failed = 0
    for page in sys.argv[1:]:
        command = tool + [page]
        p = subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL)
        report = (p.stdout + p.stderr).strip()
        print(" ".join(command) + ": " + (report or "no warning"))
        failed += 0 if p.returncode == 0 and not report else 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
