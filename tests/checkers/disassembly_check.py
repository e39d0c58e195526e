#!/usr/bin/env python3
"""Disassembly check of the instruction set.

Reads the 8085.defs that lies beside the zavro binary under test, writes one
source statement for every instruction form in it (MOVA,B -> MOV A,B,
MVIA, -> MVI A,<byte>, LXISP, -> LXI SP,<word>, RST3 -> RST 3, JMP ->
JMP <word>, ...), assembles the source into a binary image with -b and
disassembles that image with dz80 in 8085 mode.  Every statement must come
back as the same mnemonic with the same operands, in order, and the image
must decode to nothing else; together the forms must cover every documented
8085 opcode byte.

Usage: disassembly_check.py <zavro>
"""

import os
import re
import sys

from checkerlib import (Failures, assemble, need_tools, read_bytes, run,
                        scratch_dir)

# Instructions whose operands are registers or a restart number: the
# definition file writes them joined to the mnemonic (MOVA,B, PUSHPSW, RST7).
REGISTER_FORMS = ["MOV", "MVI", "LXI", "LDAX", "STAX", "PUSH", "POP",
                  "ADD", "ADC", "SUB", "SBB", "ANA", "XRA", "ORA", "CMP",
                  "INR", "DCR", "INX", "DCX", "DAD", "RST"]
REG = r"(?:A|B|C|D|E|H|L|M)"
OPERAND_FIELD = re.compile(r"^(?:%s,%s|%s|SP|PSW|[0-7])$" % (REG, REG, REG))
REGISTERS = {"a", "b", "c", "d", "e", "h", "l", "m", "sp", "psw"}

# The ten opcode bytes that the 8085 leaves undefined.
UNDEFINED_OPCODES = {0x08, 0x10, 0x18, 0x28, 0x38, 0xCB, 0xD9, 0xDD, 0xED,
                     0xFD}


def read_definitions(path):
    """(mnemonic, opcode, length) of every line of the definition file that
    the assembler takes as a mnemonic, parsed here on its own."""
    forms = []
    with open(path, "r", encoding="latin-1") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line[0] in " \t;":
                continue
            fields = line.split(None, 1)
            m = re.match(r"\s*([0-9A-Fa-f]{1,2})\.([0-9A-Fa-f])",
                         fields[1] if len(fields) > 1 else "")
            if not m:
                sys.exit("8085.defs line %d has no encoding: %r"
                         % (number, line))
            forms.append((fields[0], int(m.group(1), 16),
                          int(m.group(2), 16), number))
    return forms


def split_form(mnemonic):
    """Splits a joined register form into its source mnemonic and operand
    field (MOVA,B -> MOV, A,B); a plain mnemonic gives (mnemonic, None)."""
    for base in sorted(REGISTER_FORMS, key=len, reverse=True):
        if mnemonic.startswith(base) and OPERAND_FIELD.match(
                mnemonic[len(base):]):
            return base, mnemonic[len(base):]
    return mnemonic, None


class Statement:
    def __init__(self, text, mnemonic, operands, defs_line):
        self.text = text            # the source statement
        self.mnemonic = mnemonic    # lower case
        self.operands = operands    # register names (lower case) and numbers
        self.defs_line = defs_line


def operand_values(index):
    """A byte and a word operand that differ from line to line, with
    different high and low bytes, so that a misplaced operand byte shows."""
    byte = 0x11 + (index * 37) % 0xE0
    word = 0x1000 + (index * 0x0135) % 0xE000
    if word >> 8 == word & 0xFF:
        word += 1
    return byte, word


def build_statements(forms):
    statements = []
    for index, (mnemonic, _opcode, length, defs_line) in enumerate(forms):
        if length == 0:
            continue  # bare MVI and LXI: only their register forms assemble
        byte, word = operand_values(index)
        if mnemonic.endswith(","):
            # MVIA, and LXISP,: the register joined to the mnemonic, then
            # the expression operand.
            base, register = split_form(mnemonic[:-1])
            if register is None:
                sys.exit("8085.defs line %d: cannot split %s"
                         % (defs_line, mnemonic))
            value = byte if length == 2 else word
            text = "%s %s,%04XH" % (base, register, value)
            operands = [register.lower(), value]
        elif length in (2, 3):
            value = byte if length == 2 else word
            base = mnemonic
            text = "%s %04XH" % (mnemonic, value)
            operands = [value]
        else:
            base, field = split_form(mnemonic)
            if field is None:
                text, operands = mnemonic, []
            else:
                text = "%s %s" % (base, field)
                operands = [int(part) if part.isdigit() else part.lower()
                            for part in field.split(",")]
        statements.append(Statement(text, base.lower(), operands, defs_line))
    return statements


NUMBER = re.compile(r"^(?:[0-9][0-9a-f]*h|[0-9]+)$")
LABEL_NAME = re.compile(r"^[a-z_][a-z0-9_]*$")
# An instruction line of dz80 -d: [label:] mnemonic operands, then a comment
# with the address, the bytes separated by blanks and, after a tab, the
# bytes as characters.
LINE = re.compile(r"^(?:(?P<label>[A-Za-z_]\w*):)?\s*(?P<body>[^;]*?)\s*"
                  r";\s*(?P<addr>[0-9a-fA-F]{4})\s+(?P<bytes>(?:[0-9a-fA-F]{2}"
                  r" )*[0-9a-fA-F]{2})(?:\t|$)")
EQU = re.compile(r"^(?P<name>[A-Za-z_]\w*)\s+equ\s+(?P<value>\S+)\s*$", re.I)


def parse_number(text):
    if text.endswith("h"):
        return int(text[:-1], 16)
    return int(text, 10)


def read_disassembly(path):
    """(address, bytes, mnemonic, operand texts) of every instruction line
    of dz80's output, and the value of every name it defines (its own labels
    for referenced addresses, and its equates)."""
    instructions, names = [], {}
    with open(path, "r", encoding="latin-1") as f:
        for raw in f:
            line = raw.rstrip("\r\n")
            m = LINE.match(line)
            if m:
                address = int(m.group("addr"), 16)
                code = bytes(int(b, 16) for b in m.group("bytes").split())
                if m.group("label"):
                    names[m.group("label").lower()] = address
                body = m.group("body").lower().split(None, 1)
                operands = []
                if len(body) > 1:
                    operands = [o.strip() for o in body[1].split(",")]
                instructions.append((address, code, body[0] if body else "",
                                     operands))
                continue
            m = EQU.match(line.strip())
            if m:
                names[m.group("name").lower()] = parse_number(
                    m.group("value").lower())
    return instructions, names


def decode_operand(text, names):
    if text in REGISTERS:
        return text
    if NUMBER.match(text):
        return parse_number(text)
    if LABEL_NAME.match(text) and text in names:
        return names[text]
    return "?" + text


def show(operands):
    return ",".join(o if isinstance(o, str) else
                    "%d" % o if o < 10 else "%04XH" % o for o in operands)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    need_tools("dz80")
    zavro = os.path.abspath(sys.argv[1])
    defs = os.path.join(os.path.dirname(zavro), "8085.defs")
    forms = read_definitions(defs)
    statements = build_statements(forms)
    failures = Failures()

    with scratch_dir("zavro-dis-") as work:
        with open(os.path.join(work, "allforms.a85"), "w") as f:
            f.write("; every instruction form of %s\n" % defs)
            for s in statements:
                f.write("\t%s\n" % s.text)
            f.write("\tEND\n")
        assemble(zavro, work, "allforms", ["-b"])
        image = read_bytes(os.path.join(work, "allforms.bin"))
        # A control file that marks the whole image as code: without it the
        # disassembler takes runs of 00 and FF bytes for empty memory.
        with open(os.path.join(work, "allforms.ctl"), "w") as f:
            f.write("c 0000-%04x\n" % (len(image) - 1))
        rc, out, err = run(["dz80", "-b", "-85", "-d", "allforms.bin"],
                           cwd=work)
        listing = os.path.join(work, "allforms.d85")
        if rc != 0 or not os.path.exists(listing):
            print(out + err)
            failures.add("dz80 failed with exit code %d" % rc)
            failures.finish("disassembly")
        decoded, names = read_disassembly(listing)

        covered = set()
        address = 0
        for i, s in enumerate(statements):
            if i >= len(decoded):
                failures.add("%-16s (8085.defs line %d): nothing decoded at "
                             "%04X, the image ends there"
                             % (s.text, s.defs_line, address))
                continue
            at, code, mnemonic, texts = decoded[i]
            operands = [decode_operand(t, names) for t in texts]
            if (at != address or mnemonic != s.mnemonic
                    or operands != s.operands):
                failures.add("%-16s (8085.defs line %d): decoded at %04X "
                             "from bytes %s as %s %s (expected at %04X)"
                             % (s.text, s.defs_line, at, code.hex(" "),
                                mnemonic, show(operands), address))
            covered.add(code[0])
            address = at + len(code)
        for at, code, mnemonic, texts in decoded[len(statements):]:
            failures.add("extra bytes %s at %04X decoded as %s %s"
                         % (code.hex(" "), at, mnemonic, ",".join(texts)))
        if address != len(image) and len(decoded) == len(statements):
            failures.add("the image holds %d bytes, the instructions %d"
                         % (len(image), address))
        missing = set(range(256)) - UNDEFINED_OPCODES - covered
        if missing:
            failures.add("no instruction form assembles to the opcode byte(s) "
                         + " ".join("%02X" % b for b in sorted(missing)))
        print("%d instruction forms assembled and disassembled" %
              len(statements))
    failures.finish("disassembly of every instruction form of " + defs)


if __name__ == "__main__":
    main()
