#!/usr/bin/env python3
"""Checks that two zavro programs give the same results, byte for byte.

    bench/same_output.py OLD_ZAVRO NEW_ZAVRO [SOURCE...]

Each source (by default every .a85 of the end-to-end fixtures, the
examples, the fuzz seeds and regression inputs of the source target, and
the benchmark programs when bench/run.sh has generated them) is assembled
by both programs with several option sets, each run in a fresh copy of the
source's folder (so that included files are found).  Exit code, console,
standard error and every file left in the folder must be identical.  Speed
work uses it to show that a faster assembler still writes the same bytes.
"""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OPTION_SETS = [[], ["-l"], ["-b"], ["-m", "-d"], ["-c", "-s"], ["-p", "-n"], ["-I", "-v", "-w2"], ["-W8", "-f"]]


def default_sources():
    found = []
    for pattern_root in (ROOT / "tests" / "e2e" / "cases", ROOT / "examples"):
        found += sorted(pattern_root.rglob("*.a85"))
    for folder in (ROOT / "fuzz" / "seeds" / "fuzz_source", ROOT / "fuzz" / "regressions" / "fuzz_source"):
        found += sorted(p for p in folder.iterdir() if p.is_file())
    for bench in (Path("/dev/shm/zavro-bench"), ROOT / "build-bench" / "bench-work"):
        for name in ("gen5k.a85", "gen50k.a85"):
            if (bench / name).is_file():
                found.append(bench / name)
                break
    return found


def run(program, source, options, work):
    """Assembles source in a copy of its folder; returns everything it left."""
    if work.exists():
        shutil.rmtree(work)
    folder = source.parent
    # A source with its folder (included files); a fuzz input, alone, as input.a85.
    if source.suffix == ".a85" and sum(1 for _ in folder.iterdir()) <= 40:
        shutil.copytree(folder, work, symlinks=True)
        stem = source.stem
    else:
        work.mkdir()
        shutil.copy(source, work / "input.a85")
        stem = "input"
    env = dict(os.environ, SOURCE_DATE_EPOCH="1700000000")
    env.pop("ZAVRO", None)
    try:
        p = subprocess.run([str(program), stem] + options, cwd=work, env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=120)
        result = {"exit": p.returncode, "stdout": p.stdout, "stderr": p.stderr}
    except subprocess.TimeoutExpired:
        result = {"exit": "timeout"}
    for f in sorted(work.rglob("*")):
        if f.is_file() and not f.is_symlink():
            result["file " + str(f.relative_to(work))] = f.read_bytes()
    return result


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    old, new = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    sources = [Path(s).resolve() for s in sys.argv[3:]] or default_sources()
    runs = differ = 0
    with tempfile.TemporaryDirectory(prefix="zavro-same-") as tmp:
        for source in sources:
            for options in OPTION_SETS:
                a = run(old, source, options, Path(tmp) / "old")
                b = run(new, source, options, Path(tmp) / "new")
                runs += 1
                if a != b:
                    differ += 1
                    keys = sorted(k for k in set(a) | set(b) if a.get(k) != b.get(k))
                    print("DIFFERENT: %s %s: %s" % (source, " ".join(options), ", ".join(keys)))
    print("%d runs of %d sources, %d different" % (runs, len(sources), differ))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
