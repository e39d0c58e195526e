#!/usr/bin/env python3
"""Assembles every program of examples/ and compares its object file with
the expected one in tests/examples/expected/, byte for byte.

The command that builds a program is the first comment line of its header
that names it ("zavro NAME OPTIONS"), so the header a user reads is the
command that is tested. Each program must assemble with exit code 0.

Usage: examples_test.py --zavro PATH --examples DIR --expected DIR [--update]
Exit codes: 0 all identical, 1 a difference or an error.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs"))
from doc_examples import object_extension  # noqa: E402


def build_options(path, name):
    """The options of the first header line "zavro NAME ...", up to "(" or
    the end of the line."""
    pattern = re.compile(r"zavro\s+" + re.escape(name) + r"((?:\s+-\S+)*)")
    with open(path, encoding="latin-1") as f:
        for line in f:
            if not line.startswith(";"):
                break
            m = pattern.search(line)
            if m:
                return m.group(1).split()
    raise ValueError(f"{path}: no header line with the command 'zavro {name}'")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zavro", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--expected", required=True)
    parser.add_argument("--update", action="store_true",
                        help="write the produced object files as the expected ones")
    args = parser.parse_args()
    zavro = os.path.abspath(args.zavro)

    names = sorted(f[:-4] for f in os.listdir(args.examples) if f.endswith(".a85"))
    failures = 0
    with tempfile.TemporaryDirectory(prefix="zavro-examples-") as work:
        for f in os.listdir(args.examples):
            if not re.search(r"\.(lst|hex|bin|mot)$", f):
                shutil.copy(os.path.join(args.examples, f), work)
        env = dict(os.environ)
        env.pop("ZAVRO", None)
        for name in names:
            options = build_options(os.path.join(work, name + ".a85"), name)
            p = subprocess.run([zavro, name] + options, cwd=work, env=env,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            ext = object_extension(options)
            produced = os.path.join(work, name + ext)
            expected = os.path.join(args.expected, name + ext)
            command = " ".join(["zavro", name] + options)
            if p.returncode != 0 or b"- No Errors" not in p.stdout:
                print(f"{command}: exit code {p.returncode}\n{p.stdout.decode('latin-1')}")
                failures += 1
                continue
            with open(produced, "rb") as fp:
                data = fp.read()
            if args.update:
                with open(expected, "wb") as fe:
                    fe.write(data)
                print(f"{command}: wrote {expected} ({len(data)} bytes)")
                continue
            if not os.path.exists(expected):
                print(f"{command}: no expected file {expected}")
                failures += 1
                continue
            with open(expected, "rb") as fe:
                want = fe.read()
            if data != want:
                k = next((i for i in range(min(len(data), len(want))) if data[i] != want[i]),
                         min(len(data), len(want)))
                print(f"{command}: {name}{ext} differs from {expected} at byte {k} "
                      f"(sizes {len(data)} and {len(want)})")
                failures += 1
            else:
                print(f"{command}: {name}{ext} identical ({len(data)} bytes)")
    if failures:
        print(f"{len(names)} examples, {failures} failed")
        return 1
    print(f"{len(names)} examples: every object file identical")
    return 0


if __name__ == "__main__":
    sys.exit(main())
