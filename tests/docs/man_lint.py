#!/usr/bin/env python3
"""Checks a man page with groff (-man -ww -z) or, without groff, with
mandoc (-T lint): any warning fails the test.

Exit codes: 0 clean, 1 warnings, 77 neither tool is installed (skipped).
"""

import shutil
import subprocess
import sys


def main():
    page = sys.argv[1]
    if shutil.which("groff"):
        command = ["groff", "-man", "-ww", "-z", page]
    elif shutil.which("mandoc"):
        command = ["mandoc", "-T", "lint", "-W", "warning", page]
    else:
        print("neither groff nor mandoc is installed: skipped")
        return 77
    p = subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    report = (p.stdout + p.stderr).strip()
    print(" ".join(command) + ": " + (report or "no warning"))
    return 0 if p.returncode == 0 and not report else 1


if __name__ == "__main__":
    sys.exit(main())
