#!/usr/bin/env python3
"""Assemble real 8080 programs with zavro and compare them with their
published binaries.

Each program of the corpus folder is written in another assembler's dialect.
The conversion below turns it into zavro's language mechanically (the
differences are listed in the program's MANIFEST.txt), assembles it in a
temporary directory with the built zavro and compares the produced binary
image with the reference .COM file byte for byte over the verified range.

Usage: corpus_test.py --zavro PATH [--corpus DIR] [--keep DIR]
                      [--print-converted] [PROGRAM...]

Exit codes: 0 all programs identical, 1 a difference or an error,
77 the corpus folder does not exist (the test is skipped).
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
# without a fill value), which the reference holds as 00; `dialect` selects
# the conversion.
#   tst8080: program image 0100H-06BEH; the trailing DS areas lie after it.
#   8080pre: code and data 0100H-040FH; the ORG to the page boundary leaves
#            03ABH-03FFH unwritten, and the DS 240 after the range is never
#            written.
#   8080exm: the program ends at 12B9H (the record padding after it holds
#            leftovers, not program bytes); its fourteen DS lines without a
#            fill value reserve 130 bytes.
PROGRAMS = {
    "tst8080": {"source": "TST8080.ASM", "reference": "TST8080.COM",
                "dialect": "intel", "verified": (0x0100, 0x06BF), "unwritten": 0},
    "8080pre": {"source": "8080PRE.MAC", "reference": "8080PRE.COM",
                "dialect": "m80", "verified": (0x0100, 0x0410), "unwritten": 85},
    "8080exm": {"source": "8080EXM.MAC", "reference": "8080EXM.COM",
                "dialect": "m80", "verified": (0x0100, 0x12BA), "unwritten": 130},
}


class ConversionError(Exception):
    pass


# ---------------------------------------------------------------------------
# Tokens of one source line

IDENT = re.compile(r"[A-Za-z_?@][A-Za-z0-9_?@$]*")
NUMBER = re.compile(r"[0-9][A-Za-z0-9]*")


def tokenize(line):
    """Splits a line into (kind, text) tokens: ws, ident, num, str, comment
    and punct. A quoted string keeps its quotes; a doubled quote inside it is
    part of the string. A comment runs from a semicolon outside quotes to the
    end of the line."""
    tokens = []
    i = 0
    n = len(line)
    while i < n:
        c = line[i]
        if c in " \t":
            j = i
            while j < n and line[j] in " \t":
                j += 1
            tokens.append(("ws", line[i:j]))
            i = j
        elif c == ";":
            tokens.append(("comment", line[i:]))
            break
        elif c in "'\"":
            j = i + 1
            while j < n:
                if line[j] == c:
                    if j + 1 < n and line[j + 1] == c:
                        j += 2
                        continue
                    break
                j += 1
            if j >= n:
                raise ConversionError("unterminated string: " + line)
            tokens.append(("str", line[i:j + 1]))
            i = j + 1
        else:
            ident = IDENT.match(line, i)
            m = ident or NUMBER.match(line, i)
            if m:
                tokens.append(("ident" if ident else "num", m.group(0)))
                i = m.end()
            else:
                tokens.append(("punct", c))
                i += 1
    return tokens


def string_text(token):
    """The characters of a quoted string token, doubled quotes undone."""
    q = token[0]
    return token[1:-1].replace(q + q, q)


class Statement:
    """A line split into tokens: `head` is the label in column 1 with its
    colons (empty when the line has no label), `gap` the blanks before the
    operation word `op` (a token, or None), `operands` the rest up to the
    comment, and `comment` the comment text."""

    def __init__(self, line):
        self.tokens = tokenize(line)
        self.comment = ""
        if self.tokens and self.tokens[-1][0] == "comment":
            self.comment = self.tokens.pop()[1]
        t = self.tokens
        i = 0
        if t and t[0][0] == "ident":
            i = 1
            while i < len(t) and t[i] == ("punct", ":"):
                i += 1
        self.head = t[:i]
        j = i
        while j < len(t) and t[j][0] == "ws":
            j += 1
        self.gap = t[i:j]
        self.op = None
        if j < len(t) and t[j][0] in ("ident", "punct"):
            self.op = t[j]
            j += 1
        self.operands = t[j:]

    def label_name(self):
        return self.head[0][1] if self.head else None

    def op_word(self):
        return self.op[1].lower() if self.op else ""

    def render(self):
        parts = [x for _, x in self.head] + [x for _, x in self.gap]
        if self.op:
            parts.append(self.op[1])
        parts += [x for _, x in self.operands]
        return "".join(parts) + self.comment


def raw_op(line):
    """Operation word of a line in the other dialect's macro layer, where a
    label may still contain '&' splices; lower case."""
    s = "".join(text for kind, text in tokenize(line) if kind != "comment")
    if s[:1] not in ("", " ", "\t"):
        m = re.match(r"[^\s:]*:*", s)
        s = s[m.end():]
    m = re.match(r"\s*([A-Za-z_.?@][A-Za-z0-9_?@$]*)", s)
    return m.group(1).lower() if m else ""


# ---------------------------------------------------------------------------
# The other dialect's macro layer: REPT blocks and MACRO definitions with
# bare-name parameters, '&' splices, LOCAL labels and <...> arguments are
# expanded here, since zavro has no REPT and its macros take neither quoted
# nor bracketed arguments.

BLOCK_OPENERS = ("macro", "rept", "irp", "irpc")


def parse_count(text):
    text = text.strip()
    m = re.fullmatch(r"([0-9][0-9A-Fa-f]*)([HhDd]?)", text)
    if not m:
        raise ConversionError("REPT count is not a plain number: " + text)
    return int(m.group(1), 16 if m.group(2) in ("H", "h") else 10)


def split_arguments(text):
    """Macro call arguments: separated by commas outside quotes and angle
    brackets; an argument in angle brackets loses them."""
    args = []
    cur = ""
    depth = 0
    quote = None
    for c in text:
        if quote:
            cur += c
            if c == quote:
                quote = None
        elif c in "'\"":
            quote = c
            cur += c
        elif c == "<":
            if depth:
                cur += c
            depth += 1
        elif c == ">":
            depth -= 1
            if depth:
                cur += c
        elif c == ";" and depth == 0:
            break
        elif c == "," and depth == 0:
            args.append(cur.strip())
            cur = ""
        else:
            cur += c
    if quote or depth:
        raise ConversionError("unbalanced macro argument list: " + text)
    if cur.strip() or args:
        args.append(cur.strip())
    return args


def substitute(line, names):
    """Replaces the parameter and local names of a body line (whole names,
    outside strings and comments; '&' splices dropped)."""
    out = []
    for kind, text in tokenize(line):
        if kind == "ident" and text.lower() in names:
            out.append(names[text.lower()])
        elif kind == "punct" and text == "&":
            continue
        elif kind == "str" and "&" in text:
            out.append(re.sub(r"&?([A-Za-z_?@][A-Za-z0-9_?@$]*)&?",
                              lambda m: names.get(m.group(1).lower(), m.group(0))
                              if "&" in m.group(0) else m.group(0), text))
        else:
            out.append(text)
    return "".join(out)


class MacroLayer:
    def __init__(self):
        self.macros = {}
        self.local_count = 0

    def collect_block(self, lines, i):
        """Body lines after the opening line at i, up to its ENDM; returns
        (body, index after the ENDM)."""
        depth = 0
        body = []
        j = i + 1
        while j < len(lines):
            op = raw_op(lines[j])
            if op in BLOCK_OPENERS:
                depth += 1
            elif op == "endm":
                if depth == 0:
                    return body, j + 1
                depth -= 1
            body.append(lines[j])
            j += 1
        raise ConversionError("block without ENDM: " + lines[i])

    def expand(self, lines, level=0):
        if level > 20:
            raise ConversionError("macro calls nested too deeply")
        out = []
        i = 0
        while i < len(lines):
            line = lines[i]
            st = Statement(line)
            op = st.op_word()
            if op in ("irp", "irpc"):
                raise ConversionError("unsupported block: " + line)
            if op == "macro":
                if st.label_name() is None:
                    raise ConversionError("MACRO without a name: " + line)
                body, nxt = self.collect_block(lines, i)
                params = [p.strip().lower()
                          for p in "".join(x for _, x in st.operands).split(",")
                          if p.strip()]
                self.macros[st.label_name().lower()] = (params, body)
                out += [";; " + x for x in lines[i:nxt]]
                i = nxt
                continue
            if op == "rept":
                body, nxt = self.collect_block(lines, i)
                count = parse_count("".join(x for _, x in st.operands))
                out.append(";; " + line)
                if st.head:
                    out.append("".join(x for _, x in st.head))
                for _ in range(count):
                    out += self.expand(body, level + 1)
                out.append(";; " + lines[nxt - 1])
                i = nxt
                continue
            if op in self.macros:
                params, body = self.macros[op]
                args = split_arguments("".join(x for _, x in st.operands) + st.comment)
                out.append(";; " + line)
                if st.head:
                    out.append("".join(x for _, x in st.head))
                names = {p: (args[k] if k < len(args) else "") for k, p in enumerate(params)}
                expanded = []
                for b in body:
                    if raw_op(b) == "local":
                        for name in Statement(b).operands:
                            if name[0] == "ident":
                                self.local_count += 1
                                names[name[1].lower()] = "%s_%04d" % (name[1], self.local_count)
                        continue
                    expanded.append(substitute(b, names))
                out += self.expand(expanded, level + 1)
                i += 1
                continue
            out.append(line)
            i += 1
        return out


# ---------------------------------------------------------------------------
# Line conversion into zavro's language

WORD_OPERATORS = {"and", "or", "xor", "not", "shr", "shl", "mod",
                  "eq", "ne", "lt", "le", "gt", "ge", "high", "low"}
DIRECTIVES = """ORG CSEG DSEG SEG ASEG EQU DATA SET BIT DB DW DS END DEBUG XREF GEN
NOGEN TITLE PAGELENGTH PAGEWIDTH PAGE EJECT EJE LIST NOLIST INCLUDE PRINT OBJECT
SYMBOLS FILLBYTE BASE DEFINE UNDEF DUPSYM MACRO ENDM IF IFDEF IFNDEF ELSE ELSEIF
ENDIF""".split()
CONSTANTS = """NUL SOH STX ETX ET ENQ ACK BEL BS HT LF VT FF CR SO SI DLE DC1 DC2 DC3
DC4 NAK SYN ETB CAN EM SUB ESC FS GS RS US SP DEL TRUE FALSE true false ON OFF on
off""".split()
# Operation words whose operand is free text, left as written. ERROR (the
# other dialect's forced error) stays an unknown word: should its line ever
# be assembled, zavro reports it, and the test fails as the original would.
FREE_TEXT = {"title", "error"}
# Directives of the other dialects and their zavro forms (None: the line is
# kept as a comment).
M80_DIRECTIVES = {"defl": "SET", "aseg": "CSEG", ".": None}


def reserved_words(defs_path):
    """Every word that zavro takes for something other than a user name."""
    words = set()
    with open(defs_path, encoding="latin-1") as f:
        for line in f:
            m = re.match(r"([^\s;]+)\s", line)
            if m:
                words.add(m.group(1).upper())
                words.add(m.group(1).lower())
    for d in DIRECTIVES:
        words.add(d)
        words.add(d.lower())
    words.update(w.upper() for w in WORD_OPERATORS)
    words.update(CONSTANTS)
    words.update({"not", "$INTEL", "$MACROFILE"})
    return words


def char_constant(token):
    """A one-character constant in zavro's form."""
    text = string_text(token)
    if len(text) != 1:
        raise ConversionError("string used as a value: " + token)
    c = {" ": "\\s", "\\": "\\\\", "'": "\\'"}.get(text, text)
    return "'" + c + "'"


def db_string(token):
    text = string_text(token)
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def convert_operands(tokens, is_db):
    """Strings and character constants of an operand field."""
    items = [[]]
    for t in tokens:
        if t == ("punct", ","):
            items.append([t])
            items.append([])
        else:
            items[-1].append(t)
    out = []
    for item in items:
        solid = [t for t in item if t[0] != "ws"]
        for t in item:
            if t[0] == "str":
                if is_db and len(solid) == 1:
                    out.append(("str", db_string(t[1])))
                else:
                    out.append(("str", char_constant(t[1])))
            else:
                out.append(t)
    return out


def convert_line(line, dialect, renames):
    st = Statement(line)
    op = st.op_word()
    m80 = dialect == "m80"
    if m80 and st.op and op in M80_DIRECTIVES:
        if M80_DIRECTIVES[op] is None:
            return ";; " + line
        st.op = ("ident", M80_DIRECTIVES[op])
    if op in FREE_TEXT:
        return st.render()

    def name(t, in_operand):
        if t[0] not in ("ident", "num"):
            return t
        text = t[1].lower() if m80 and t[0] == "ident" else t[1]
        if t[0] == "ident":
            if in_operand and text.lower() in WORD_OPERATORS and (m80 or text.isupper()):
                return (t[0], text.upper())
            text = renames.get(text, text)
        return (t[0], text)

    st.head = [name(t, False) for t in st.head]
    if st.op and m80 and st.op[0] == "ident" and not st.op[1].isupper():
        st.op = ("ident", st.op[1].lower())
    st.operands = convert_operands([name(t, True) for t in st.operands], op == "db")
    return st.render()


def convert(source_text, dialect, reserved):
    lines = source_text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if dialect == "m80":
        lines = MacroLayer().expand(lines)
    # Labels that are zavro words get a name of their own, used wherever the
    # label is referenced.
    renames = {}
    for line in lines:
        label = Statement(line).label_name()
        if label is None:
            continue
        if dialect == "m80":
            label = label.lower()
        if label in reserved:
            new = label + "_"
            while new in reserved:
                new += "_"
            renames[label] = new
    out = ["\t$INTEL"]
    out += [convert_line(x, dialect, renames) for x in lines]
    return "\r\n".join(out) + "\r\n", renames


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


def check_program(name, args, reserved):
    info = PROGRAMS[name]
    folder = os.path.join(args.corpus, name)
    load, sha = read_manifest(os.path.join(folder, "MANIFEST.txt"))
    with open(os.path.join(folder, info["reference"]), "rb") as f:
        reference = f.read()
    if hashlib.sha256(reference).hexdigest() != sha:
        print("%s: the reference binary does not match the SHA-256 of its manifest" % name)
        return False
    with open(os.path.join(folder, info["source"]), "rb") as f:
        source = f.read().decode("latin-1")
    converted, renames = convert(source, info["dialect"], reserved)

    work = tempfile.mkdtemp(prefix="zavro-corpus-")
    try:
        base = "prog"
        with open(os.path.join(work, base + ".a85"), "w", encoding="latin-1", newline="") as f:
            f.write(converted)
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
        ok = report(name, info, load, reference, image, emitted, rc, rc_hex, out,
                    os.path.join(work, base + ".lst"))
        if renames:
            print("%s: labels renamed because they are zavro words: %s" % (
                name, ", ".join("%s -> %s" % kv for kv in sorted(renames.items()))))
        return ok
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
    parser.add_argument("--corpus", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "corpus"))
    parser.add_argument("--keep", help="copy each program's work directory here")
    parser.add_argument("--print-converted", action="store_true",
                        help="print the converted source instead of testing it")
    parser.add_argument("programs", nargs="*", default=sorted(PROGRAMS))
    args = parser.parse_args()

    if not os.path.isdir(args.corpus):
        print("corpus folder %s does not exist: SKIPPED" % args.corpus)
        return SKIPPED
    defs = os.path.join(os.path.dirname(os.path.abspath(args.zavro)), "8085.defs")
    if not os.path.isfile(defs):
        print("no instruction set %s beside zavro" % defs)
        return 1
    reserved = reserved_words(defs)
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
            if args.print_converted:
                info = PROGRAMS[name]
                with open(os.path.join(args.corpus, name, info["source"]), "rb") as f:
                    text, _ = convert(f.read().decode("latin-1"), info["dialect"], reserved)
                sys.stdout.write(text.replace("\r\n", "\n"))
                continue
            ok = check_program(name, args, reserved) and ok
        except ConversionError as e:
            print("%s: conversion failed: %s" % (name, e))
            ok = False
        except subprocess.TimeoutExpired:
            print("%s: FAILED: zavro did not finish" % name)
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
