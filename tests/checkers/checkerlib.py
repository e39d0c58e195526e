"""Shared pieces of the checkers: each checker runs the built zavro and hands
its object files to an independent tool (a disassembler, the srecord tools,
the intelhex module).  A checker whose tool is missing exits with SKIP, which
CTest reports as a skipped test."""

import contextlib
import glob
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77  # the SKIP_RETURN_CODE of every checker test

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.dirname(os.path.dirname(HERE))
E2E_CASES = os.path.join(SOURCE_ROOT, "tests", "e2e", "cases")


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


def need_tools(*names):
    """Skips the test when one of the named programs is not on PATH."""
    missing = [n for n in names if shutil.which(n) is None]
    if missing:
        skip("%s not installed (Debian packages d52, srecord, python3-intelhex)"
             % ", ".join(missing))


def import_intelhex():
    try:
        import intelhex  # noqa: F401
    except ImportError:
        skip("Python module intelhex not available to %s "
             "(Debian package python3-intelhex, seen by /usr/bin/python3)"
             % sys.executable)
    return intelhex


class Failures:
    """Collects every mismatch of a run, so one run shows all of them."""

    def __init__(self):
        self.items = []

    def add(self, message):
        self.items.append(message)
        print("FAIL: " + message)

    def finish(self, checked):
        if self.items:
            print("%d failure(s) in %s" % (len(self.items), checked))
            sys.exit(1)
        print("OK: " + checked)
        sys.exit(0)


@contextlib.contextmanager
def scratch_dir(prefix):
    """A fresh working directory, removed afterwards unless the environment
    variable ZAVRO_CHECKERS_KEEP is set (then its path is printed)."""
    if os.environ.get("ZAVRO_CHECKERS_KEEP"):
        path = tempfile.mkdtemp(prefix=prefix)
        print("working directory kept: " + path)
        yield path
    else:
        with tempfile.TemporaryDirectory(prefix=prefix) as path:
            yield path


def run(argv, cwd=None):
    """Runs a program; returns (exit code, stdout, stderr) as text."""
    proc = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return (proc.returncode,
            proc.stdout.decode("latin-1"), proc.stderr.decode("latin-1"))


def assemble(zavro, workdir, stem, flags=()):
    """Assembles workdir/stem.a85 in workdir with the given option flags.
    The run must report no error.  Returns the console output."""
    env = dict(os.environ)
    env.pop("ZAVRO", None)
    proc = subprocess.run([zavro, stem] + list(flags), cwd=workdir, env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    out = proc.stdout.decode("latin-1")
    if proc.returncode != 0:
        print(out)
        print("FAIL: zavro %s %s exited with %d"
              % (stem, " ".join(flags), proc.returncode))
        sys.exit(1)
    return out


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def e2e_expected_files(*extensions):
    """Every expected output of the end-to-end fixtures with one of the
    extensions, as found now (the fixture set grows without a rebuild)."""
    found = []
    for ext in extensions:
        found += glob.glob(os.path.join(E2E_CASES, "*", "expected", "**",
                                        "*" + ext), recursive=True)
    return sorted(found)


def short(path):
    return os.path.relpath(path, SOURCE_ROOT)
