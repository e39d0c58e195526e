#!/usr/bin/env python3
"""Convert real 8080 programs with zavro-port, assemble them with zavro and
compare them with their published binaries.

Each program of the corpus folder is written in another assembler's dialect
(the differences are listed in the program's MANIFEST.txt). zavro-port turns
it into zavro's language with no hand edit; the test assembles the result in
a temporary directory with the built zavro and compares the produced binary
image with the reference .COM file byte for byte over the verified range.

Usage: corpus_test.py --zavro PATH --port PATH [--corpus DIR] [--keep DIR]
                      [--unknown] [PROGRAM...]

With --unknown the test lists the corpus folders it does not know and
reports them as skipped.

Exit codes: 0 all programs identical, 1 a difference or an error,
77 the corpus folder (or the program's folder) does not exist, or --unknown
found folders the test does not know (the test is skipped).
"""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77

# Programs that the test knows. `verified` is the address range (end
# excluded) whose bytes must equal the reference; `unwritten` is the number of
# bytes in it that the program reserves without filling them (ORG gaps and DS
# without a fill value), which the reference holds as 00; `dialect` is the
# --from option when zavro-port cannot tell the dialect from the text (None:
# its own guess); `patch` is the one correction a MANIFEST documents for the
# published source (line number, text as published, corrected text).
#   tst8080: program image 0100H-06BEH; the trailing DS areas lie after it.
#   8080pre: code and data 0100H-040FH; the ORG to the page boundary leaves
#            03ABH-03FFH unwritten, and the DS 240 after the range is never
#            written.
#   8080exm: the program ends at 12B9H (the record padding after it holds
#            leftovers, not program bytes); its fourteen DS lines without a
#            fill value reserve 130 bytes.
#   dj2dformat, buildsum, restore, dformat: the program images of their
#            MANIFESTs; the DS areas after them are not emitted.
#   restore: published with line 1056 missing the third argument that the
#            binary was made with (see its MANIFEST).
PROGRAMS = {
    "tst8080": {"source": "TST8080.ASM", "reference": "TST8080.COM",
                "dialect": None, "verified": (0x0100, 0x06BF), "unwritten": 0},
    "8080pre": {"source": "8080PRE.MAC", "reference": "8080PRE.COM",
                "dialect": None, "verified": (0x0100, 0x0410), "unwritten": 85},
    "8080exm": {"source": "8080EXM.MAC", "reference": "8080EXM.COM",
                "dialect": None, "verified": (0x0100, 0x12BA), "unwritten": 130},
    "dj2dformat": {"source": "FORMAT.ASM", "reference": "FORMAT.COM",
                   "dialect": None, "verified": (0x0100, 0x06BD), "unwritten": 0},
    "buildsum": {"source": "BUILDSUM.ASM", "reference": "BUILDSUM.COM",
                 "dialect": None, "verified": (0x0100, 0x0597), "unwritten": 0},
    "restore": {"source": "RESTORE.ASM", "reference": "RESTORE.COM",
                "dialect": None, "verified": (0x0100, 0x0AE6), "unwritten": 0,
                "patch": (1056, "EXIT\tCPM\tSTDMA,80H", "EXIT\tCPM\tSTDMA,80H,N")},
    "dformat": {"source": "DFORMAT.ASM", "reference": "DFORMAT.COM",
                "dialect": None, "verified": (0x0100, 0x05C5), "unwritten": 0},
}


class ConversionError(Exception):
    pass


# ---------------------------------------------------------------------------
# Assembly and comparison

def read_manifest(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    load = re.search(r"^Load\s*:\s*([0-9A-Fa-f]+)H", text, re.M)
    sha = re.search(r"^SHA-256\s*:\s*([0-9a-f]{64})", text, re.M)
    if not load or not sha:
        raise ConversionError("MANIFEST.txt lacks the Load or SHA-256 line")
    return int(load.group(1), 16), sha.group(1)


def read_hex(path):
    """Bytes of an Intel HEX file by address."""
    image = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if not line.startswith(":"):
                continue
            data = bytes.fromhex(line[1:])
            count, address, kind = data[0], (data[1] << 8) | data[2], data[3]
            if kind == 0:
                for k in range(count):
                    image[(address + k) & 0xFFFF] = data[4 + k]
    return image


def run_zavro(zavro, workdir, name, options):
    env = dict(os.environ)
    env.pop("ZAVRO", None)  # options from the environment would change the run
    r = subprocess.run([zavro, name] + options, cwd=workdir, env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=120)
    return r.returncode, r.stdout.decode("latin-1")


def listing_context(lst_path, address):
    """The listing lines nearest to an address, to show where it comes from."""
    best = []
    try:
        with open(lst_path, encoding="latin-1") as f:
            for line in f:
                m = re.match(r"([0-9a-fA-F]{4}) [0-9a-fA-F]*\s+\d{4,} ", line)
                if m and int(m.group(1), 16) <= address:
                    best = (best + [line.rstrip()])[-3:]
    except OSError:
        pass
    return best


def run_port(port, source, output, dialect):
    cmd = [port, source, "-o", output]
    if dialect:
        cmd += ["--from", dialect]
    r = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=120)
    return r.returncode, r.stdout.decode("latin-1")


def check_program(name, args):
    info = PROGRAMS[name]
    folder = os.path.join(args.corpus, name)
    load, sha = read_manifest(os.path.join(folder, "MANIFEST.txt"))
    with open(os.path.join(folder, info["reference"]), "rb") as f:
        reference = f.read()
    if hashlib.sha256(reference).hexdigest() != sha:
        print("%s: the reference binary does not match the SHA-256 of its manifest" % name)
        return False

    work = tempfile.mkdtemp(prefix="zavro-corpus-")
    try:
        source = os.path.join(folder, info["source"])
        if "patch" in info:
            # The one documented correction of the published source; the
            # files it includes stay where they are found beside it.
            number, published, corrected = info["patch"]
            with open(source, "rb") as f:
                lines = f.read().split(b"\n")
            if lines[number - 1].rstrip(b"\r") != published.encode():
                print("%s: line %d is not the published text %r" % (name, number, published))
                return False
            lines[number - 1] = corrected.encode() + b"\r"
            source = os.path.join(work, "patched-" + info["source"])
            with open(source, "wb") as f:
                f.write(b"\n".join(lines))
        base = "prog"
        rc_port, out_port = run_port(args.port, source, os.path.join(work, base + ".a85"),
                                     info["dialect"])
        sys.stdout.write("".join("  " + x + "\n" for x in out_port.splitlines()))
        if rc_port != 0:
            print("%s: FAILED: zavro-port exit code %d" % (name, rc_port))
            return False
        # The HEX file tells which addresses received bytes; the binary image
        # is the file that is compared.
        rc_hex, out_hex = run_zavro(args.zavro, work, base, [])
        rc, out = run_zavro(args.zavro, work, base, ["-b", "-0%04XH" % load])
        try:
            emitted = read_hex(os.path.join(work, base + ".hex"))
            with open(os.path.join(work, base + ".bin"), "rb") as f:
                image = f.read()
        except OSError as e:
            print("%s: FAILED: no object file (%s)" % (name, e))
            print(out_hex + out)
            return False
        return report(name, info, load, reference, image, emitted, rc, rc_hex, out,
                      os.path.join(work, base + ".lst"))
    finally:
        if args.keep:
            dest = os.path.join(args.keep, name)
            shutil.rmtree(dest, ignore_errors=True)
            shutil.copytree(work, dest)
        shutil.rmtree(work, ignore_errors=True)


def report(name, info, load, reference, image, emitted, rc, rc_hex, out, lst):
    first, end = info["verified"]
    problems = []
    if rc != 0 or rc_hex != 0:
        problems.append("zavro reported errors (exit codes %d and %d):" % (rc, rc_hex))
        problems += ["  " + x for x in out.splitlines() if "ERROR" in x or "Warning" in x][:20]
    # The binary image and the HEX file must carry the same bytes.
    for a, b in sorted(emitted.items()):
        i = a - load
        if not 0 <= i < len(image) or image[i] != b:
            problems.append("binary image and HEX file differ at %04XH" % a)
            break
    mismatches = []
    gaps = 0
    for a in range(first, end):
        i = a - load
        want = reference[i] if i < len(reference) else None
        if a in emitted:
            if emitted[a] != want:
                mismatches.append((a, want, emitted[a]))
        else:
            gaps += 1
            if want != 0:
                mismatches.append((a, want, None))
    if gaps != info["unwritten"]:
        problems.append("%d bytes of the range were not written, expected %d" % (
            gaps, info["unwritten"]))
    for a in sorted(emitted):
        if not first <= a < end and emitted[a] != 0:
            mismatches.append((a, None, emitted[a]))
    if mismatches:
        problems.append("%d bytes differ from the reference; the first ones:" % len(mismatches))
        for a, want, got in mismatches[:8]:
            problems.append("  %04XH: expected %s, got %s" % (
                a, "--" if want is None else "%02X" % want,
                "nothing" if got is None else "%02X" % got))
        for line in listing_context(lst, mismatches[0][0]):
            problems.append("  | " + line)
    if problems:
        print("%s: FAILED" % name)
        for p in problems:
            print("  " + p)
        return False
    print("%s: identical to the reference over %04XH-%04XH (%d bytes, %d of them "
          "reserved without a value)" % (name, first, end - 1, end - first, gaps))
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zavro", required=True, help="the built zavro program")
    parser.add_argument("--port", help="the built zavro-port program")
    parser.add_argument("--corpus", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "corpus"))
    parser.add_argument("--keep", help="copy each program's work directory here")
    parser.add_argument("--unknown", action="store_true",
                        help="report the corpus folders that the test does not know")
    parser.add_argument("programs", nargs="*", default=sorted(PROGRAMS))
    args = parser.parse_args()

    if not os.path.isdir(args.corpus):
        print("corpus folder %s does not exist: SKIPPED" % args.corpus)
        return SKIPPED
    if args.unknown:
        unknown = sorted(d for d in os.listdir(args.corpus)
                         if os.path.isdir(os.path.join(args.corpus, d)) and d not in PROGRAMS)
        if unknown:
            print("corpus folders this test does not know, SKIPPED: %s" % ", ".join(unknown))
            return SKIPPED
        print("every corpus folder is known to the test")
        return 0
    if not args.port:
        parser.error("--port is required")
    ok = True
    for name in args.programs:
        if name not in PROGRAMS:
            print("unknown program %s" % name)
            ok = False
            continue
        if not os.path.isdir(os.path.join(args.corpus, name)):
            print("%s: not in the corpus folder: SKIPPED" % name)
            return SKIPPED
        try:
            ok = check_program(name, args) and ok
        except ConversionError as e:
            print("%s: %s" % (name, e))
            ok = False
        except subprocess.TimeoutExpired:
            print("%s: FAILED: a program did not finish" % name)
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
