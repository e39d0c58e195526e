#!/usr/bin/env python3
"""Object file checks with independent readers of Intel HEX and S-records.

  object_files_check.py srec-info
      every .hex and .mot file that the end-to-end fixtures expect is
      accepted by srec_info (-Intel for .hex, Motorola for .mot);
  object_files_check.py intelhex
      every expected .hex file is read by the intelhex module's IntelHex
      class (as its hexinfo script does), and its segments are reported;
  object_files_check.py convert <zavro>
      the programs under programs/ and examples/ are assembled into Intel
      HEX, a binary image and S-records; srec_cat turns the HEX and the
      S-records into exactly the bytes of the binary image.  End-to-end
      fixtures that expect the three formats of one run are compared the
      same way.

The fixtures are found when the test runs, so new ones need no rebuild.
"""

import io
import os
import re
import shutil
import sys

from checkerlib import (E2E_CASES, SOURCE_ROOT, Failures, assemble,
                        e2e_expected_files, import_intelhex, need_tools,
                        read_bytes, run, scratch_dir, short, skip)

HERE = os.path.dirname(os.path.abspath(__file__))

# The debug symbol block (option -d, directive DEBUG) that stands at the
# head of an object file: one line per label, then " $".
DEBUG_LINE = re.compile(rb"0 .{12} [0-9a-f]{5}H\r\n")
DEBUG_END = b" $\r\n"


def split_debug_block(data):
    """(debug block, rest) of an object file's content; the block is empty
    when the file does not start with a complete one."""
    pos = 0
    while True:
        if data.startswith(DEBUG_END, pos):
            end = pos + len(DEBUG_END)
            return data[:end], data[end:]
        m = DEBUG_LINE.match(data, pos)
        if not m:
            return b"", data
        pos = m.end()


def record_lines(text):
    return [line for line in text.split(b"\r\n") if line]


# ---------------------------------------------------------------- srec_info

# Warnings that srec_info gives for correct output of this assembler.
ALLOWED_WARNINGS = {
    # zavro writes no S0 header record.
    ".mot": [r"no header record", r"file contains no data",
             r"data records not in strictly ascending order.*"],
    # Records follow the order in which the program places its bytes, so a
    # segment switch or an ORG back gives descending addresses.
    ".hex": [r"data records not in strictly ascending order.*"],
}


def srec_info(path, fmt_args):
    """Runs srec_info; returns (exit code, data ranges, messages)."""
    rc, out, err = run(["srec_info", path] + fmt_args)
    ranges = []
    in_data = False
    for line in out.splitlines():
        if line.startswith("Data:"):
            in_data = True
            line = line[len("Data:"):]
        if in_data:
            m = re.match(r"^\s*([0-9A-F]{4,8}) - ([0-9A-F]{4,8})\s*$", line)
            if m:
                ranges.append((int(m.group(1), 16), int(m.group(2), 16)))
            elif line.strip() != "none":
                in_data = False
    # Messages come one per "name: line: text", continued on indented lines.
    messages = []
    for line in err.splitlines():
        if line.startswith(" ") and messages:
            messages[-1] += " " + line.strip()
        else:
            messages.append(line.strip())
    messages = [re.sub(r"^.*?: \d+: ", "", m) for m in messages]
    return rc, ranges, messages, out + err


def check_srec_info(path, failures):
    ext = os.path.splitext(path)[1]
    data = read_bytes(path)
    name = short(path)
    if not data:
        print("%s: empty (object output was off), no records to check"
              % name)
        return
    block, records = split_debug_block(data)
    if not records:
        print("%s: a debug symbol block alone (object output was off), no "
              "records to check" % name)
        return
    rc, ranges, messages, text = srec_info(
        path, ["-Intel"] if ext == ".hex" else [])
    problems = []
    for message in messages:
        warning = message.startswith("warning: ")
        body = message[len("warning: "):] if warning else message
        if warning and any(re.fullmatch(p, body)
                           for p in ALLOWED_WARNINGS[ext]):
            continue
        if warning and body == "ignoring garbage lines" and block:
            continue  # the debug symbol block
        if (not warning and ext == ".hex" and body == "file contains no data"
                and record_lines(records) == [b":00000001ff"]):
            # srec_info refuses Intel HEX without data records; the file is
            # the end record alone, as written for a program without bytes.
            rc = 0
            continue
        problems.append(message)
    if rc != 0 or problems:
        failures.add("%s: srec_info exit code %d, %s\n%s"
                     % (name, rc, "; ".join(problems) or "no message", text))
        return
    print("%s: accepted, data %s%s" % (name, show_ranges(ranges),
                                       ", after a debug symbol block"
                                       if block else ""))
    if any(end > 0xFFFF for _start, end in ranges):
        print("NOTE: %s has a record that runs from FFFF on to 0000; "
              "srec_info places its later bytes at 10000 and up" % name)


def show_ranges(ranges):
    return " ".join("%04X-%04X" % r for r in ranges) or "none"


def cmd_srec_info():
    need_tools("srec_info")
    files = e2e_expected_files(".hex", ".mot")
    if not files:
        skip("no .hex or .mot file under " + short(E2E_CASES))
    failures = Failures()
    for path in files:
        check_srec_info(path, failures)
    failures.finish("srec_info on %d expected object files" % len(files))


# ----------------------------------------------------------------- intelhex

def read_with_intelhex(intelhex, text, label, failures):
    """Reads Intel HEX text with IntelHex; returns the list of images read
    (more than one when the program places bytes twice at one address,
    which the module refuses within one image), or None on a failure."""
    lines = record_lines(text)
    if not lines or lines[-1].lower() != b":00000001ff" or \
            [ln.lower() for ln in lines].count(b":00000001ff") != 1:
        failures.add("%s: the end record :00000001ff is not the last and "
                     "only end record" % label)
        return None
    try:
        return [intelhex.IntelHex(io.StringIO(text.decode("ascii")))]
    except intelhex.AddressOverlapError as overlap:
        print("%s: %s; reading the records one by one" % (label, overlap))
    except Exception as error:  # any HexReaderError, or bad text
        failures.add("%s: IntelHex refused it: %s" % (label, error))
        return None
    images = [intelhex.IntelHex()]
    for line in lines[:-1]:
        try:
            record = intelhex.IntelHex(io.StringIO(line.decode("ascii")))
        except Exception as error:
            failures.add("%s: IntelHex refused %r: %s" % (label, line, error))
            return None
        try:
            images[-1].merge(record, overlap="error")
        except intelhex.AddressOverlapError:
            images.append(record)
    return images


def cmd_intelhex():
    intelhex = import_intelhex()
    files = e2e_expected_files(".hex")
    if not files:
        skip("no .hex file under " + short(E2E_CASES))
    failures = Failures()
    for path in files:
        name = short(path)
        data = read_bytes(path)
        if not data:
            print("%s: empty (object output was off), no records to read"
                  % name)
            continue
        block, records = split_debug_block(data)
        if not records:
            print("%s: a debug symbol block alone (object output was off), "
                  "no records to read" % name)
            continue
        images = read_with_intelhex(intelhex, records, name, failures)
        if images is None:
            continue
        segments = [s for image in images for s in image.segments()]
        print("%s: segments %s%s" % (
            name, " ".join("%04X-%04X" % (a, b - 1) for a, b in segments)
            or "none", ", after a debug symbol block" if block else ""))
    failures.finish("intelhex on %d expected .hex files" % len(files))


# ------------------------------------------------------------------ convert

def covered_image(ranges):
    covered = set()
    for start, end in ranges:
        covered.update(range(start, end + 1))
    return covered


def srec_cat_image(path, fmt_args, fill, size, work):
    """The bytes of an object file as srec_cat writes them into a binary
    image from address 0 to size - 1, with fill in the gaps."""
    out = os.path.join(work, os.path.basename(path) + ".image")
    argv = ["srec_cat", path] + fmt_args
    if size:
        argv += ["-fill", "0x%02X" % fill, "0", "0x%X" % size]
    rc, stdout, stderr = run(argv + ["-o", out, "-Binary"])
    if rc != 0:
        return None, stdout + stderr
    return read_bytes(out), ""


def compare_formats(label, hex_path, bin_path, mot_path, fill, failures,
                    intelhex, work):
    """The HEX and S-record files hold the same bytes at the same addresses
    as the binary image, whose gaps hold the fill byte (None: whatever one
    value the gaps hold)."""
    before = len(failures.items)
    image = read_bytes(bin_path)
    # The debug symbol block, when present, stands in front of each file.
    texts = {}
    for ext, path in ((".hex", hex_path), (".mot", mot_path)):
        block, records = split_debug_block(read_bytes(path))
        stripped = os.path.join(work, label.replace("/", "_") + ext)
        with open(stripped, "wb") as f:
            f.write(records)
        texts[ext] = (stripped, records)
    image = split_debug_block(image)[1]

    ranges = {}
    for ext, fmt in ((".hex", ["-Intel"]), (".mot", [])):
        rc, found, _messages, text = srec_info(texts[ext][0], fmt)
        if rc != 0 and not (ext == ".hex" and record_lines(texts[ext][1])
                            == [b":00000001ff"]):
            failures.add("%s%s: srec_info failed\n%s" % (label, ext, text))
            return
        ranges[ext] = found
    if ranges[".hex"] != ranges[".mot"]:
        failures.add("%s: HEX covers %s, S-records cover %s"
                     % (label, show_ranges(ranges[".hex"]),
                        show_ranges(ranges[".mot"])))
    covered = covered_image(ranges[".hex"])
    highest = max(covered) if covered else 0
    if len(image) != highest + 1:
        failures.add("%s: binary image of %d bytes, but the highest address "
                     "in the HEX file is %04X" % (label, len(image), highest))
    gaps = {image[a] for a in range(len(image)) if a not in covered}
    if fill is None:
        fill = gaps.pop() if len(gaps) == 1 else 0xFF
    if gaps - {fill}:
        failures.add("%s: binary gaps hold %s, expected only %02X"
                     % (label, " ".join("%02X" % g for g in sorted(gaps)),
                        fill))
    for ext, fmt in ((".hex", ["-Intel"]), (".mot", [])):
        if not covered:
            continue  # srec_cat has nothing to convert
        converted, error = srec_cat_image(texts[ext][0], fmt, fill,
                                          len(image), work)
        if converted is None:
            failures.add("%s%s: srec_cat failed\n%s" % (label, ext, error))
            continue
        report_difference("%s: srec_cat of %s" % (label, ext), converted,
                          image, failures)
    if intelhex is not None:
        images = read_with_intelhex(intelhex, texts[".hex"][1],
                                    label + ".hex", failures)
        if images is not None:
            if len(images) != 1:
                print("%s: overlapping HEX records, not compared with "
                      "IntelHex" % label)
            elif images[0].segments():
                images[0].padding = fill
                converted = bytes(images[0].tobinarray(start=0,
                                                       size=len(image)))
                report_difference("%s: IntelHex image" % label, converted,
                                  image, failures)
    if len(failures.items) == before:
        print("%s: HEX, S-records and binary image agree over %s (%d bytes, "
              "gaps %02X)" % (label, show_ranges(ranges[".hex"]),
                              len(image), fill))


def report_difference(label, got, want, failures):
    if got == want:
        return
    for address in range(min(len(got), len(want))):
        if got[address] != want[address]:
            failures.add("%s differs from the binary image at %04X: "
                         "%02X against %02X" % (label, address, got[address],
                                                want[address]))
            return
    failures.add("%s has %d bytes, the binary image %d"
                 % (label, len(got), len(want)))


# Program sources assembled three ways: (directory, source stem).
PROGRAMS = [
    (os.path.join(HERE, "programs"), "layout"),
    (os.path.join(SOURCE_ROOT, "examples"), "monitor"),
]


def fixture_runs():
    """Groups the end-to-end fixtures by what they assemble: the same input
    files, arguments and ZAVRO value except the choice of object format.
    Yields (label, {extension: expected file}) for every group that has an
    expected file of each of the three formats for one name."""
    groups = {}
    for case in sorted(os.listdir(E2E_CASES)) if os.path.isdir(E2E_CASES) \
            else []:
        root = os.path.join(E2E_CASES, case)
        inputs = []
        for dirpath, _dirs, names in os.walk(os.path.join(root, "in")):
            for n in sorted(names):
                p = os.path.join(dirpath, n)
                inputs.append((os.path.relpath(p, root), read_bytes(p)))
        args = read_optional(os.path.join(root, "args")).split(b"\n")
        env = read_optional(os.path.join(root, "env"))
        key = (tuple(sorted(inputs)),
               tuple(a for a in args if not a.startswith(b"-")),
               option_tokens(b" ".join(a for a in args if a.startswith(b"-"))),
               option_tokens(env))
        expected = os.path.join(root, "expected", "files")
        for dirpath, _dirs, names in os.walk(expected):
            for n in names:
                stem, ext = os.path.splitext(n)
                if ext in (".hex", ".bin", ".mot"):
                    rel = os.path.relpath(os.path.join(dirpath, stem),
                                          expected)
                    groups.setdefault((key, rel), {}).setdefault(
                        ext, os.path.join(dirpath, n))
    for (_key, rel), files in sorted(groups.items(),
                                     key=lambda item: item[0][1]):
        if len(files) == 3:
            yield "e2e " + ",".join(sorted({short(p).split(os.sep)[3]
                                            for p in files.values()})), files


def read_optional(path):
    return read_bytes(path).strip() if os.path.exists(path) else b""


def option_tokens(text):
    """The options of an option string other than the format letters b, i
    and m, read the way the assembler reads options: single letters, and a
    letter that takes a number (w, W, 0) with the rest of its word."""
    tokens = []
    i = 0
    while i < len(text):
        c = text[i:i + 1]
        if c in (b" ", b"-", b"/"):
            i += 1
        elif c in (b"w", b"W", b"0"):
            j = i
            while j < len(text) and text[j:j + 1] not in (b" ", b"-", b"/"):
                j += 1
            tokens.append(text[i:j])
            i = j
        else:
            if c not in (b"b", b"i", b"m"):
                tokens.append(c)
            i += 1
    return tuple(tokens)


def cmd_convert(zavro):
    need_tools("srec_info", "srec_cat")
    try:
        import intelhex
    except ImportError:
        intelhex = None
        print("intelhex module not available: HEX files compared with "
              "srec_cat only")
    zavro = os.path.abspath(zavro)
    failures = Failures()
    compared = 0
    with scratch_dir("zavro-convert-") as work:
        for directory, stem in PROGRAMS:
            run_dir = os.path.join(work, stem)
            shutil.copytree(directory, run_dir)
            for flags in ([], ["-b"], ["-m"]):
                assemble(zavro, run_dir, stem, flags)
            base = os.path.join(run_dir, stem)
            compare_formats(stem, base + ".hex", base + ".bin", base + ".mot",
                            0xFF, failures, intelhex, work)
            compared += 1
        for label, files in fixture_runs():
            compare_formats(label, files[".hex"], files[".bin"],
                            files[".mot"], None, failures, intelhex, work)
            compared += 1
    failures.finish("three object formats of %d programs" % compared)


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "srec-info":
        cmd_srec_info()
    elif len(sys.argv) >= 2 and sys.argv[1] == "intelhex":
        cmd_intelhex()
    elif len(sys.argv) == 3 and sys.argv[1] == "convert":
        cmd_convert(sys.argv[2])
    sys.exit(__doc__)


if __name__ == "__main__":
    main()
