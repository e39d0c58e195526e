#!/usr/bin/env python3
"""Generates a realistic 8080 program for the zavro benchmark.

The program is a main file NAME.a85 and one included file NAME_io.inc that
together hold exactly the requested number of lines.  It uses every
instruction family of the 8080/8085, labels with and without colon, forward
references, EQU and SET names, DB strings and lists, DW tables, DS, flat
IF/ELSE/ELSEIF/ENDIF blocks, IFDEF/IFNDEF, a few short macros with "@"
parameters, CSEG/DSEG/SEG and ORG, and an INCLUDE.

The program stays inside the limits of the assembler's tables: at most
1,150 user names (labels, EQU/SET names, macro names, segment names) in
the 2,083-slot symbol table, six macros whose definitions take a few
hundred bytes of the 1,000-byte macro store, lines shorter than 80
characters.  Code placement is tracked byte by byte: the common code lives
at 0100H-3FFFH and the rest in overlay banks that all start at 4000H (the
banks share their addresses, so every label is still unique), variables in
the data segment at 0C000H and a stack segment at 0FF00H.

The output depends only on the line count and the seed.  Standard library
only.

    generate.py [--lines N] [--seed S] [--out PATH_WITHOUT_EXTENSION]
"""

import argparse
import json
import os
import random
import sys

# ---------------------------------------------------------------------------
# Limits of the assembler that the program must respect.

NAME_BUDGET = 1150          # user names; the table has room for about 1,400
LINE_MAX = 79               # source lines hold up to 199 characters
COMMON_START, COMMON_END = 0x0100, 0x4000
BANK_START, BANK_END = 0x4000, 0xC000
DATA_START, DATA_END = 0xC000, 0xFF00
STACK_SEG_START = 0xFF00

# Names that the assembler knows before the first line: built-in constants,
# directives, operators (the Intel word operators included) and segment
# names.  Mnemonics are read from the definition file when it is at hand.
RESERVED = set("""
NUL SOH STX ETX ET ENQ ACK BEL BS HT LF VT FF CR SO SI DLE DC1 DC2 DC3 DC4
NAK SYN ETB CAN EM SUB ESC FS GS RS US SP DEL TRUE FALSE ON OFF _ZAVRO _PASS
ORG CSEG DSEG SEG ASEG EQU DATA SET BIT DB DW DS END DEBUG XREF GEN NOGEN
TITLE PAGELENGTH PAGEWIDTH PAGE EJECT EJE LIST NOLIST INCLUDE PRINT OBJECT
SYMBOLS FILLBYTE BASE DEFINE UNDEF DUPSYM MACRO ENDM IF IFDEF IFNDEF ELSE
ELSEIF ENDIF OR XOR AND EQ NE LT LE GT GE SHR SHL DIV MOD NOT HIGH LOW
_CODE _DATA A B C D E H L M PSW
""".split())


def load_mnemonics():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, os.pardir, "data", "8085.defs")
    names = set()
    try:
        with open(path, encoding="ascii", errors="replace") as f:
            for line in f:
                if line[:1] in ("", ";", " ", "\t", "\n"):
                    continue
                word = line.split()[0].rstrip(",")
                names.add(word.split(",")[0].upper())
    except OSError:
        pass
    # The plain mnemonics, also when the file is not found.
    names.update("""MOV MVI LXI LDA STA LHLD SHLD LDAX STAX XCHG XTHL SPHL PCHL PUSH
        POP ADD ADC SBB ANA XRA ORA CMP ADI ACI SUI SBI ANI XRI ORI CPI INR DCR
        INX DCX DAD RLC RRC RAL RAR DAA CMA STC CMC JMP JNZ JZ JNC JC JPO JPE
        JP JM CALL CNZ CZ CNC CC CPO CPE CP CM RET RNZ RZ RNC RC RPO RPE RP RM
        RST IN OUT EI DI HLT NOP RIM SIM""".split())
    return names


# ---------------------------------------------------------------------------
# Instruction lengths (the published 8080 encodings).

LEN1 = set("""MOV LDAX STAX XCHG XTHL SPHL PCHL PUSH POP ADD ADC SUB SBB ANA XRA
    ORA CMP INR DCR INX DCX DAD RLC RRC RAL RAR DAA CMA STC CMC RET RNZ RZ
    RNC RC RPO RPE RP RM RST EI DI HLT NOP RIM SIM""".split())
LEN2 = set("MVI ADI ACI SUI SBI ANI XRI ORI CPI IN OUT".split())
LEN3 = set("LXI LDA STA LHLD SHLD JMP JNZ JZ JNC JC JPO JPE JP JM CALL CNZ CZ CNC CC CPO CPE CP CM".split())


def ins_len(op):
    op = op.upper()
    if op in LEN1:
        return 1
    if op in LEN2:
        return 2
    if op in LEN3:
        return 3
    raise ValueError(op)


REGS = ["B", "C", "D", "E", "H", "L", "A"]
PAIRS = ["B", "D", "H", "SP"]
STACK_PAIRS = ["B", "D", "H", "PSW"]
ALU_REG = ["ADD", "ADC", "SUB", "SBB", "ANA", "XRA", "ORA", "CMP"]
ALU_IMM = ["ADI", "ACI", "SUI", "SBI", "ANI", "XRI", "ORI", "CPI"]
JCC = ["JNZ", "JZ", "JNC", "JC", "JPO", "JPE", "JP", "JM"]
CCC = ["CNZ", "CZ", "CNC", "CC", "CPO", "CPE", "CP", "CM"]
RCC = ["RNZ", "RZ", "RNC", "RC", "RPO", "RPE", "RP", "RM"]
MISC = ["RLC", "RRC", "RAL", "RAR", "DAA", "CMA", "STC", "CMC"]

# ---------------------------------------------------------------------------
# Names.

VERBS = """GET PUT CLR CHK INI SND RCV RD WR CNV CPY FIL CMP SCN PRS PRT DSP CLC
    TST ADD MUL DVD SHF ROT BMP DRP SRT FND LOD STO BLD EXE SKP NXT FMT""".split()
NOUNS = """CHR STR NUM BUF KEY LIN BYT WRD HEX DEC CRC SUM PTR CNT TAB MSG CMD
    ARG VAL REG ADR BLK SEC TRK DSK TTY LST DAT TIM CLK IRQ VEC""".split()
ADJS = "CUR OLD NEW TMP MAX MIN SAV TOT LST TOP".split()

WORDS = """get put next char byte word line buffer pointer count table value
    flag carry zero sign parity digit hex decimal loop test check loop done
    save restore send receive status ready port stack frame index offset
    length limit entry exit error retry scan compare match shift rotate
    mask bit low high nibble sum total checksum disk track sector head
    drive timer clock interrupt vector key echo prompt cursor column row
    screen printer device address block record field name number""".split()

MESSAGES = ["Ready", "Checksum error", "Disk not ready", "Track ", "Sector ",
            "Press any key", "Syntax error; retry", "Bad command", "Out of memory",
            "Drive ", "Loading", "Saving", "Done", "Abort? (Y/N) ",
            "Memory test", "Bank ", "Timeout", "Overrun", "Parity error",
            "Break", "Monitor V2.1", "Printer offline", "Not found",
            "File exists", "Verify error", "Address: ", "Value = "]


class NamePool:
    def __init__(self, rng, reserved, budget):
        self.rng = rng
        self.reserved = reserved
        self.budget = budget
        self.used = []
        self.seen = set()

    def take(self, name):
        if len(self.used) >= self.budget:
            raise RuntimeError("name budget exceeded")
        if name in self.seen or name.upper() in self.reserved:
            raise RuntimeError("name clash: " + name)
        self.seen.add(name)
        self.used.append(name)
        return name

    def left(self):
        return self.budget - len(self.used)

    def free(self, name):
        return name not in self.seen and name.upper() not in self.reserved


def name_stream(rng, pool, firsts, seconds):
    combos = [a + b for a in firsts for b in seconds]
    rng.shuffle(combos)
    suffix = 0
    while True:
        for c in combos:
            n = c if suffix == 0 else c + str(suffix)
            if len(n) <= 8 and pool.free(n):
                yield n
        suffix += 1


# ---------------------------------------------------------------------------
# Constants: name, value expression, value.  The first ones are used by the
# fixed parts of the program and are always defined.

def constant_table():
    t = []

    def c(name, text, value):
        t.append((name, text, value))

    c("TRACE", "0", 0)
    c("CPU85", "1", 1)
    c("BAUD", "9600", 9600)
    c("UDATA", "10H", 0x10)
    c("USTAT", "UDATA+1", 0x11)
    c("TXRDY", "01H", 0x01)
    c("RXRDY", "02H", 0x02)
    c("BUFSZ", "128", 128)
    c("RAMTOP", "0FEFFH", 0xFEFF)
    c("STACK", "RAMTOP+1", 0xFF00)
    c("BANKP", "40H", 0x40)
    c("MASK7", "7FH", 0x7F)
    # Further constants, used as operands.
    c("PPORT", "20H", 0x20)
    c("PSTAT", "PPORT+1", 0x21)
    c("TIMER", "30H", 0x30)
    c("IRQMSK", "11110000B", 0xF0)
    c("NIBLO", "0FH", 0x0F)
    c("NIBHI", "NOT NIBLO & 0FFH", 0xF0)
    c("LINLEN", "80", 80)
    c("MAXARG", "8", 8)
    c("ESCKEY", "1BH", 0x1B)
    c("BSKEY", "08H", 0x08)
    c("PROMPT", "'>'", ord(">"))
    c("TICKS", "1000/50", 20)
    c("SECSZ", "128", 128)
    c("SECTRK", "26", 26)
    c("TRKS", "77", 77)
    c("DSKSZ", "SECSZ*SECTRK", 128 * 26)
    c("DIRSZ", "64*32", 2048)
    c("ROMBAS", "0000H", 0)
    c("BANKSZ", "BANK_END_", 0)  # filled in below
    c("VECTAB", "0038H", 0x38)
    c("CMDLEN", "LINLEN/2", 40)
    c("RETRIES", "10", 10)
    c("CLKDIV", "(BAUD/300) & 0FFH", (9600 // 300) & 0xFF)
    c("HEXBAS", "'A'-10", ord("A") - 10)
    c("DIGIT0", "'0'", ord("0"))
    c("SHIFT4", "1 << 4", 16)
    c("BIT7", "1 << 7", 0x80)
    c("FLAGZ", "40H", 0x40)
    c("FLAGC", "01H", 0x01)
    c("EOFCHR", "1AH", 0x1A)
    c("TABSZ", "8", 8)
    c("PAGSZ", "256", 256)
    c("WRKSZ", "PAGSZ*4", 1024)
    c("CRCPOL", "0A001H", 0xA001)
    c("CRCINI", "0FFFFH", 0xFFFF)
    c("SIGNAT", "0A55AH", 0xA55A)
    c("OCTMSK", "377O", 0o377)
    c("BINMSK", "00111111B", 0x3F)
    c("DECMAX", "255D", 255)
    c("VERSN", "21H", 0x21)
    for i, (n, text, v) in enumerate(t):
        if n == "BANKSZ":
            t[i] = (n, "0C000H-4000H", BANK_END - BANK_START)
    return t


FIXED_CONSTANTS = 12


# ---------------------------------------------------------------------------

class Gen:
    def __init__(self, lines, seed):
        if lines < 600:
            raise SystemExit("generate.py: at least 600 lines are needed")
        self.n = lines
        self.rng = random.Random(seed)
        self.reserved = RESERVED | load_mnemonics()
        self.names_total = min(NAME_BUDGET, max(40, lines // 43))
        self.pool = NamePool(self.rng, self.reserved, self.names_total)
        self.routine_names = name_stream(self.rng, self.pool, VERBS, NOUNS)
        self.var_names = name_stream(self.rng, self.pool, ADJS, NOUNS)
        self.msg_count = 0
        self.tab_count = 0
        self.lbl_count = 0
        self.loc = {"code": COMMON_START, "data": DATA_START, "stk": STACK_SEG_START}
        self.region_end = COMMON_END
        self.bank = 0
        self.seq = 0          # value of the SET name SEQ
        self.stats = {"bank_switches": 0, "macro_calls": 0, "if_blocks": 0}

    # --- formatting ------------------------------------------------------

    def fmt(self, op, args="", label=None, comment=None, colon=True, lower=False, tabs=False):
        if lower:
            op = op.lower()
            args = lower_operands(args)
        lab = ""
        if label:
            lab = label + (":" if colon else "")
        if tabs:
            text = lab + "\t" + op + ("\t" + args if args else "")
        else:
            lab = lab + " " if len(lab) >= 8 else lab.ljust(8)
            text = lab + (op.ljust(8) + args if args else op)
        if comment:
            text = text.ljust(32) if not tabs else text + "\t"
            text += "; " + comment
        if len(text) > LINE_MAX:
            text = text[:LINE_MAX].rstrip()
        return text

    def comment_words(self, lo=2, hi=5):
        return " ".join(self.rng.choice(WORDS) for _ in range(self.rng.randint(lo, hi)))

    # --- operands ---------------------------------------------------------

    def number8(self):
        r = self.rng
        v = r.randrange(256)
        k = r.randrange(6)
        if k == 0:
            return str(v)
        if k == 1:
            return hex8(v)
        if k == 2:
            return format(v, "08b") + "B"
        if k == 3:
            return format(v, "o") + "O"
        if k == 4:
            return "%dD" % v
        return "%d" % (v & 0x7F)

    def imm8(self, in_macro=False):
        r = self.rng
        k = r.randrange(14)
        if k < 4:
            return self.number8()
        if k == 4:
            return "'%s'" % r.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:,.*#")
        if k == 5:
            return r.choice(["CR", "LF", "ESCKEY" if self.has_const("ESCKEY") else "ESC", "BEL", "NUL"])
        if k == 6:
            return "LOW(BUFSZ-1)"
        if k == 7:
            # A macro argument loses the blanks after its first word.
            return "HIGH(STACK)" if in_macro or self.rng.random() < 0.5 else "HIGH STACK"
        if k == 8:
            return self.const8()
        if k == 9:
            return "'0'+%d" % r.randrange(10)
        if k == 10:
            return "MASK7 & %s" % self.number8()
        if k == 11:
            return "SEQ"
        if k == 12:
            return "(%d << %d) | 1" % (r.randrange(1, 8), r.randrange(1, 4))
        return "BUFSZ %% %d" % r.randrange(3, 17)

    def has_const(self, name):
        return name in self.const_values

    def const8(self):
        names = [n for n in self.const_order if self.const_values[n] < 256]
        return self.rng.choice(names)

    def const16(self):
        return self.rng.choice(self.const_order)

    def imm16(self):
        r = self.rng
        k = r.randrange(10)
        if k < 3 and self.vars:
            v = r.choice(self.vars)
            return v[0] if r.random() < 0.7 else "%s+%d" % (v[0], r.randrange(1, max(2, v[1])))
        if k == 3:
            return "BUFSZ*2"
        if k == 4:
            return "RAMTOP-%d" % r.randrange(1, 300)
        if k == 5:
            return self.const16()
        if k == 6:
            return str(r.randrange(65536))
        if k == 7:
            return "-%d" % r.randrange(1, 100)
        if k == 8:
            return hex16(r.randrange(0x1000))
        return self.routine_ref()

    def port(self):
        r = self.rng
        if r.random() < 0.8:
            return r.choice([p for p in ["UDATA", "USTAT", "PPORT", "PSTAT", "TIMER", "BANKP"]
                             if self.has_const(p)])
        return hex8(r.randrange(0x10, 0xA0))

    def routine_ref(self):
        # Library routines are called more often than the others.
        if self.lib_routines and self.rng.random() < 0.35:
            return self.rng.choice(self.lib_routines)
        return self.rng.choice(self.all_routines)

    def var_ref(self, words=False):
        cands = [v for v in self.vars if (v[1] >= 2) == words] or self.vars
        return self.rng.choice(cands)[0]

    # --- statements -------------------------------------------------------

    def statement(self, rt):
        """Appends one statement (one or a few lines) to the routine."""
        r = self.rng
        x = r.random()
        lower, tabs = rt.lower, rt.tabs

        def emit(op, args="", size=None, comment=None, label=None):
            if size is None:
                size = ins_len(op)
            if comment is None and r.random() < 0.4:
                comment = self.comment_words()
            rt.add(self.fmt(op, args, label=label, comment=comment, lower=lower, tabs=tabs,
                            colon=r.random() < 0.85), size)

        if x < 0.07:
            rt.add(("*" if r.random() < 0.1 else ";") + " " + self.comment_words(3, 8), 0)
        elif x < 0.10:
            rt.add("", 0)
        elif x < 0.26:
            d = r.choice(REGS + ["M"])
            s = r.choice([q for q in REGS + ["M"] if not (d == "M" and q == "M")])
            emit("MOV", d + "," + s)
        elif x < 0.33:
            emit("MVI", r.choice(REGS + ["M"]) + "," + self.imm8())
        elif x < 0.37:
            p = r.choice(PAIRS)
            if r.random() < 0.35 and rt.msgs_here < 1 and self.extra_ok(rt):
                rt.msgs_here += 1
                m = self.new_msg()
                rt.pending_msgs.append(m)
                emit("LXI", "H," + m)
            else:
                emit("LXI", p + "," + self.imm16())
        elif x < 0.46:
            emit(r.choice(ALU_REG), r.choice(REGS + ["M"]))
        elif x < 0.52:
            emit(r.choice(ALU_IMM), self.imm8())
        elif x < 0.58:
            k = r.randrange(5)
            if k < 2:
                emit(r.choice(["INR", "DCR"]), r.choice(REGS + ["M"]))
            elif k < 4:
                emit(r.choice(["INX", "DCX"]), r.choice(PAIRS))
            else:
                emit("DAD", r.choice(PAIRS))
        elif x < 0.60:
            emit(r.choice(MISC))
        elif x < 0.65 and self.vars:
            k = r.randrange(4)
            if k == 0:
                emit("LDA", self.var_ref())
            elif k == 1:
                emit("STA", self.var_ref())
            elif k == 2:
                emit("LHLD", self.var_ref(True))
            else:
                emit("SHLD", self.var_ref(True))
        elif x < 0.67:
            k = r.randrange(4)
            if k == 0:
                emit(r.choice(["LDAX", "STAX"]), r.choice(["B", "D"]))
            elif k == 1:
                emit("XCHG")
            elif k == 2:
                emit("XTHL")
            else:
                # SPHL and PCHL are rare in real code.
                emit("SPHL" if r.random() < 0.5 else "PCHL")
        elif x < 0.71:
            p = r.choice(STACK_PAIRS)
            emit("PUSH", p)
            self.statement_simple(rt, emit)
            emit("POP", p)
        elif x < 0.74:
            # A short backward loop to an earlier instruction of the routine,
            # or a jump over the next instruction.
            starts = [o for o in rt.starts if rt.size - o <= 40]
            if starts and r.random() < 0.6:
                back = rt.size - r.choice(starts)
                emit(r.choice(JCC), "$-%d" % back)
            else:
                op = r.choice(["INR", "DCR", "MVI", "ANI", "ORA"])
                arg = {"INR": r.choice(REGS), "DCR": r.choice(REGS), "MVI": "A," + self.imm8(),
                       "ANI": self.imm8(), "ORA": r.choice(REGS)}[op]
                emit(r.choice(JCC + ["JMP"]), "$+%d" % (3 + ins_len(op)))
                emit(op, arg)
        elif x < 0.765:
            # Jump to a label of this routine, backward or forward.
            if rt.local_labels and r.random() < 0.5:
                emit(r.choice(JCC + ["JMP"]), r.choice(rt.local_labels))
            elif r.random() < 0.5 and self.extra_ok(rt):
                lab = self.new_local()
                rt.forward_labels.append(lab)
                emit(r.choice(JCC), lab)
            else:
                emit(r.choice(JCC + ["JMP"]), self.routine_ref())
        elif x < 0.835:
            if r.random() < 0.75:
                emit("CALL", self.routine_ref())
            else:
                emit(r.choice(CCC), self.routine_ref())
        elif x < 0.845:
            emit(r.choice(RCC))
        elif x < 0.87:
            emit(r.choice(["IN", "OUT"]), self.port())
        elif x < 0.875:
            k = r.randrange(6)
            if k == 0:
                emit("EI")
            elif k == 1:
                emit("DI")
            elif k == 2:
                emit("NOP")
            elif k == 3:
                emit("RST", str(r.randrange(8)))
            elif k == 4:
                emit("RIM")
            else:
                emit("SIM")
        elif x < 0.915:
            self.macro_call(rt)
        elif x < 0.925:
            self.if_block(rt)
        elif x < 0.93:
            self.seq += 1
            rt.add(self.fmt("SET", "SEQ+1", label="SEQ", colon=False, lower=lower, tabs=tabs), 0)
            emit("MVI", r.choice(REGS) + ",SEQ")
        elif x < 0.945:
            # A local loop head that reuses a name through SET.
            name = r.choice(["LOOP1", "LOOP2", "AGAIN", "RETRY"])
            rt.add(self.fmt("SET", "$", label=name, colon=False, lower=lower, tabs=tabs), 0)
            emit("DCR", r.choice(REGS))
            emit(r.choice(["JNZ", "JNC"]), name)
        elif x < 0.96:
            if r.random() < 0.4 and self.extra_ok(rt):
                lab = self.new_local()
                rt.local_labels.append(lab)
                emit("MOV", "A," + r.choice(REGS), label=lab)
            else:
                self.statement_simple(rt, emit)
        else:
            self.statement_simple(rt, emit)

    def statement_simple(self, rt, emit):
        r = self.rng
        k = r.randrange(4)
        if k == 0:
            emit("MOV", r.choice(REGS) + "," + r.choice(REGS))
        elif k == 1:
            emit(r.choice(ALU_REG), r.choice(REGS))
        elif k == 2:
            emit("INX", r.choice(["B", "D", "H"]))
        else:
            emit("MVI", r.choice(REGS) + "," + self.number8())

    def macro_call(self, rt):
        r = self.rng
        k = r.randrange(6)
        lower, tabs = rt.lower, rt.tabs
        self.stats["macro_calls"] += 1
        if k == 0:
            rt.add(self.fmt("SAVE", "", tabs=tabs), 3)
            self.statement_simple(rt, lambda op, a="", size=None, comment=None, label=None:
                                  rt.add(self.fmt(op, a, lower=lower, tabs=tabs), ins_len(op)))
            rt.add(self.fmt("RESTOR", "", comment="registers back", tabs=tabs), 3)
        elif k == 1:
            rt.add(self.fmt("OUTP", "%s,%s" % (self.port(), self.imm8(in_macro=True)), tabs=tabs), 4)
        elif k == 2:
            rt.add(self.fmt("DELAY", str(r.randrange(1, 250)), comment=self.comment_words(1, 3), tabs=tabs), 6)
        elif k == 3:
            rt.add(self.fmt("ADDHL", r.choice(["B", "C", "D", "E"]), tabs=tabs), 7)
        elif k == 4:
            rt.add(self.fmt("CMPHL", self.imm16(), tabs=tabs), 9)
        else:
            rt.add(self.fmt("OUTP", "UDATA,CR", comment="new line", tabs=tabs), 4)
            rt.add(self.fmt("OUTP", "UDATA,LF", tabs=tabs), 4)

    def if_block(self, rt):
        r = self.rng
        lower, tabs = rt.lower, rt.tabs
        f = lambda op, a="", c=None: self.fmt(op, a, comment=c, lower=lower, tabs=tabs)
        self.stats["if_blocks"] += 1
        k = r.randrange(5)
        if k == 0:
            rt.add(f("IF", "TRACE", "trace output"), 0)
            rt.add(f("MVI", "A,'.'"), 0)
            rt.add(f("OUT", "UDATA"), 0)
            if r.random() < 0.5:
                rt.add(f("CALL", self.routine_ref()), 0)
            rt.add(f("ENDIF"), 0)
        elif k == 1:
            rt.add(f("IF", "CPU85"), 0)
            rt.add(f("RIM", "", "read the interrupt mask"), 1)
            rt.add(f("ANI", "80H"), 2)
            rt.add(f("ELSE"), 0)
            rt.add(f("IN", "USTAT"), 0)
            rt.add(f("ANI", "RXRDY"), 0)
            rt.add(f("ENDIF"), 0)
        elif k == 2:
            rt.add(f("IF", "BUFSZ >= 128 && TRACE == 0"), 0)
            rt.add(f("LXI", "B,BUFSZ"), 3)
            rt.add(f("ELSE"), 0)
            rt.add(f("MVI", "C,BUFSZ"), 0)
            rt.add(f("MVI", "B,0"), 0)
            rt.add(f("ENDIF"), 0)
        elif k == 3:
            rt.add(f("IF", "BAUD == 9600"), 0)
            rt.add(f("MVI", "A,CLKDIV" if self.has_const("CLKDIV") else "A,32"), 2)
            rt.add(f("ELSEIF", "BAUD == 4800"), 0)
            rt.add(f("MVI", "A,64"), 0)
            rt.add(f("ENDIF"), 0)
        else:
            if r.random() < 0.5:
                rt.add(f("IFDEF", "TRACE"), 0)
                rt.add(f("NOP"), 1)
                rt.add(f("ENDIF"), 0)
            else:
                rt.add(f("IFNDEF", "NOBANK"), 0)
                rt.add(f("MVI", "A,%d" % r.randrange(1, 8)), 2)
                rt.add(f("OUT", "BANKP", "select the bank"), 2)
                rt.add(f("ENDIF"), 0)

    # --- names ------------------------------------------------------------

    def extra_ok(self, rt):
        # Messages, tables and local labels share the names that routines and
        # variables leave; they are spread evenly over the program.
        if self.pool.left() <= 0:
            return False
        done = self.lines_done + len(rt.lines)
        return self.extra_used < self.extra_total * done / self.n + 2

    def new_msg(self):
        self.msg_count += 1
        self.extra_used += 1
        return self.pool.take("MSG%03d" % self.msg_count)

    def new_local(self):
        self.lbl_count += 1
        self.extra_used += 1
        return self.pool.take("L%04d" % self.lbl_count)

    def new_table(self):
        self.tab_count += 1
        self.extra_used += 1
        return self.pool.take("TAB%02d" % self.tab_count)

    # --- routines -----------------------------------------------------------

    def routine(self, name, target_lines):
        r = self.rng
        rt = Routine(lower=r.random() < 0.1, tabs=r.random() < 0.15)
        rt.add("", 0)
        rt.add("; " + name + " - " + self.comment_words(3, 7), 0)
        if r.random() < 0.4:
            rt.add("; " + self.comment_words(4, 9), 0)
        first = r.choice(["PUSH", "MOV", "LDA", "LXI", "MVI"])
        if first == "PUSH":
            arg = r.choice(STACK_PAIRS)
        elif first == "MOV":
            arg = "A,M"
        elif first == "LDA" and self.vars:
            arg = self.var_ref()
        elif first == "LXI":
            arg = "H," + self.imm16()
        else:
            first, arg = "MVI", "B," + self.number8()
        if r.random() < 0.1:
            rt.add(name + ":", 0)
            rt.add(self.fmt(first, arg, lower=rt.lower, tabs=rt.tabs), ins_len(first))
        else:
            rt.add(self.fmt(first, arg, label=name, colon=r.random() < 0.85, lower=rt.lower,
                            tabs=rt.tabs, comment=self.comment_words() if r.random() < 0.5 else None),
                   ins_len(first))
        tail = 1
        while len(rt.lines) < target_lines - tail - 8:
            self.statement(rt)
            # Forward labels of this routine land a few statements later.
            if rt.forward_labels and r.random() < 0.3:
                lab = rt.forward_labels.pop(0)
                rt.local_labels.append(lab)
                rt.add(self.fmt("XRA", "A", label=lab, lower=rt.lower, tabs=rt.tabs), 1)
        for lab in rt.forward_labels:
            rt.local_labels.append(lab)
            rt.add(self.fmt("ORA", "A", label=lab, lower=rt.lower, tabs=rt.tabs), 1)
        rt.forward_labels = []
        if r.random() < 0.85:
            rt.add(self.fmt("RET", lower=rt.lower, tabs=rt.tabs), 1)
        else:
            rt.add(self.fmt("JMP", self.routine_ref(), lower=rt.lower, tabs=rt.tabs,
                            comment="continue there"), 3)
        # Data that belongs to the routine: its messages and maybe a table.
        for m in rt.pending_msgs:
            self.message(rt, m)
        if r.random() < 0.05 and self.extra_ok(rt):
            self.table(rt)
        while len(rt.lines) < target_lines:
            self.statement_pad(rt)
        return rt

    def statement_pad(self, rt):
        r = self.rng
        if r.random() < 0.5:
            rt.add("; " + self.comment_words(2, 8), 0)
        else:
            rt.add("", 0)

    def message(self, rt, label):
        r = self.rng
        text = r.choice(MESSAGES)
        k = r.randrange(4)
        db = "db" if rt.lower else "DB"
        if k == 0:
            rt.add(self.fmt(db, '"%s",CR,LF,0' % text, label=label, tabs=rt.tabs), len(text) + 3)
        elif k == 1:
            rt.add(self.fmt(db, '"%s\\r\\n",0' % text, label=label, tabs=rt.tabs), len(text) + 3)
        elif k == 2:
            rt.add(self.fmt(db, '"%s"' % text, label=label, tabs=rt.tabs), len(text))
            rt.add(self.fmt(db, '" (\\"Y\\" or \\"N\\")",0', tabs=rt.tabs), 14)
        else:
            rt.add(self.fmt(db, "'%s',\"%s\",'$'" % (text[0], text[1:]), label=label, tabs=rt.tabs),
                   len(text) + 1)

    def table(self, rt):
        r = self.rng
        lab = self.new_table()
        k = r.randrange(3)
        if k == 0:
            n = r.randrange(3, 7)
            refs = ",".join(self.routine_ref() for _ in range(n))
            rt.add(self.fmt("DW", refs, label=lab, comment="dispatch table"), 2 * n)
        elif k == 1:
            rt.add(self.fmt("DB", "1,2,4,8,16,32,64,128", label=lab, comment="bit masks"), 8)
            rt.add(self.fmt("DB", "0FFH,7FH,3FH,1FH,0FH,07H,03H,01H"), 8)
        else:
            rt.add(self.fmt("DW", "10000,1000,100,10,1", label=lab, comment="powers of ten"), 10)
            rt.add(self.fmt("DW", "%s+1,SIGNAT,-1" % lab if self.has_const("SIGNAT") else "%s+1,-1" % lab),
                   6 if self.has_const("SIGNAT") else 4)

    # --- placement ------------------------------------------------------------

    def place(self, out, rt):
        """Appends the routine's lines at the code location, opening a new
        overlay bank when it would not fit the current region."""
        if self.loc["code"] + rt.size > self.region_end:
            self.bank += 1
            self.stats["bank_switches"] += 1
            out.append("")
            out.append("; " + "-" * 20 + " overlay bank %d " % self.bank + "-" * 20)
            out.append("        ORG     " + hex16(BANK_START))
            self.loc["code"] = BANK_START
            self.region_end = BANK_END
            extra = 3
        else:
            extra = 0
        out.extend(rt.lines)
        self.loc["code"] += rt.size
        return extra

    # --- the whole program ------------------------------------------------------

    def build(self, base):
        r = self.rng
        consts = constant_table()
        fixed_names = 1 + 6 + 1 + 3  # SEQ, macros, STKSEG, START/MAINLP/INIT
        n_const = min(len(consts), max(FIXED_CONSTANTS,
                                        FIXED_CONSTANTS + (self.names_total - 200) // 20))
        consts = consts[:n_const]
        self.const_order = [c[0] for c in consts]
        self.const_values = {c[0]: c[2] for c in consts}
        for c in consts:
            self.pool.take(c[0])
        for n in ["SEQ", "SAVE", "RESTOR", "OUTP", "DELAY", "ADDHL", "CMPHL", "STKSEG",
                  "START", "MAINLP", "INIT"]:
            self.pool.take(n)

        avail = self.pool.left()
        # Each routine takes its own name; messages, tables, local labels and
        # variables take about 0.8 more on average.
        n_routines = max(4, int(avail / 1.8))
        n_vars = max(4, n_routines // 5)
        n_routines = min(n_routines, avail - n_vars - 2)
        self.vars = []
        for _ in range(n_vars):
            nm = next(self.var_names)
            self.pool.take(nm)
            size = r.choice([1, 1, 1, 2, 2, 2, 4, 8, 16, 80])
            self.vars.append((nm, size))
        self.all_routines = []
        for _ in range(n_routines):
            nm = next(self.routine_names)
            self.pool.take(nm)
            self.all_routines.append(nm)
        n_lib = max(2, n_routines // 10)
        self.lib_routines = self.all_routines[:n_lib]
        self.extra_total = self.pool.left()
        self.extra_used = 0
        self.lines_done = 0

        header = self.header(base, consts)
        tail = self.tail()

        # The included file: library routines and their variables.
        inc_lines_target = self.n // 10
        inc = ["; %s_io.inc - console and device routines" % base,
               "; (generated for the zavro benchmark)",
               "",
               "        CSEG"]
        lib_body = inc_lines_target - len(inc) - 1
        inc.extend(self.routines(self.lib_routines, lib_body, "inc"))
        inc.append("; end of %s_io.inc" % base)
        assert len(inc) == inc_lines_target, (len(inc), inc_lines_target)

        main_body = self.n - inc_lines_target - len(header) - len(tail)
        if main_body < 10 * len(self.all_routines[n_lib:]):
            raise SystemExit("generate.py: too few lines for the routines")
        main = header + self.routines(self.all_routines[n_lib:], main_body, "main") + tail
        assert len(main) + len(inc) == self.n

        self.stats.update({
            "lines": self.n,
            "main_lines": len(main),
            "include_lines": len(inc),
            "user_names": len(self.pool.used),
            "routines": n_routines,
            "variables": n_vars,
            "messages": self.msg_count,
            "tables": self.tab_count,
            "local_labels": self.lbl_count,
            "constants": n_const,
            "code_end": "%04X" % self.loc["code"],
            "data_end": "%04X" % self.loc["data"],
        })
        return main, inc

    def routines(self, names, line_budget, where):
        out = []
        remaining = line_budget
        for i, nm in enumerate(names):
            left = len(names) - i
            mean = remaining / left
            if left == 1:
                target = remaining
            else:
                target = int(mean * self.rng.uniform(0.5, 1.5))
                target = max(14, min(target, remaining - 14 * (left - 1)))
            rt = self.routine(nm, target - 3)  # room for a bank switch
            extra = self.place(out, rt)
            used = len(rt.lines) + extra
            # Fill the lines a bank switch did not take with comments.
            while used < target:
                out.append(";")
                used += 1
            remaining -= used
            self.lines_done += used
        assert remaining == 0, remaining
        return out

    def header(self, base, consts):
        h = ["; %s.a85 - generated 8080 program for the zavro benchmark" % base,
             "; monitor, console, disk and table routines in overlay banks",
             ";",
             "        TITLE   Benchmark program",
             ""]
        for name, text, _ in consts:
            h.append(self.fmt("EQU", text, label=name, colon=False))
        h.append("SEQ     SET     0               ; running sequence number")
        h.append("")
        h += [
            "; SAVE / RESTOR - keep BC, DE and HL on the stack",
            "SAVE    MACRO",
            "        PUSH    B",
            "        PUSH    D",
            "        PUSH    H",
            "        ENDM",
            "RESTOR  MACRO",
            "        POP     H",
            "        POP     D",
            "        POP     B",
            "        ENDM",
            "; OUTP port,value - send a byte to a port",
            "OUTP    MACRO   PORT,VAL",
            "        MVI     A,@VAL",
            "        OUT     @PORT",
            "        ENDM",
            "; DELAY n - busy wait n times",
            "DELAY   MACRO   N",
            "        MVI     B,@N",
            "        DCR     B",
            "        JNZ     $-1",
            "        ENDM",
            "; ADDHL r - HL = HL + r",
            "ADDHL   macro   R               ; lower-case directive",
            "        MOV     A,L",
            "        ADD     @R",
            "        MOV     L,A",
            "        JNC     $+4",
            "        INR     H",
            "        endm",
            "; CMPHL value - compare HL with a value, Z when equal",
            "CMPHL   MACRO   V",
            "        MOV     A,H",
            "        CPI     HIGH(@V)",
            "        JNZ     $+6",
            "        MOV     A,L",
            "        CPI     LOW(@V)",
            "        ENDM",
            "",
            "        DSEG",
            "        ORG     " + hex16(DATA_START),
            "        SEG     STKSEG",
            "        ORG     " + hex16(STACK_SEG_START),
            "        CSEG",
            "        ORG     0",
            "        JMP     START           ; reset",
            "        ORG     " + hex16(0x0100),
            "START:  LXI     SP,STACK",
            "        CALL    INIT",
            "MAINLP  CALL    %s" % self.all_routines[0],
            "        CALL    %s          ; forward reference" % self.all_routines[-1],
            "        JMP     MAINLP",
            "INIT:   XRA     A",
            "        STA     %s" % self.vars[0][0],
            "        RET",
            "",
            "        INCLUDE %s_io.inc" % base,
        ]
        self.loc["code"] = 0x0100 + 3 + 3 + 3 + 3 + 3 + 1 + 3 + 1
        return h

    def tail(self):
        t = ["",
             "; " + "=" * 60,
             "; variables",
             "        DSEG"]
        for nm, size in self.vars:
            if size == 2 and self.rng.random() < 0.3:
                t.append(self.fmt("DW", "0", label=nm, comment="initial value"))
            elif size == 1 and self.rng.random() < 0.2:
                t.append(self.fmt("DB", "0FFH", label=nm))
            elif size >= 8 and self.rng.random() < 0.3:
                t.append(self.fmt("DS", "%d,0" % size, label=nm, comment="cleared"))
            else:
                t.append(self.fmt("DS", str(size), label=nm, comment=self.comment_words(1, 3)))
            self.loc["data"] += size
        t += ["",
              "        SEG     STKSEG",
              "        DS      0FFH            ; stack area",
              "        END"]
        return t


def hex8(v):
    s = "%02XH" % v
    return "0" + s if s[0] in "ABCDEF" else s


def hex16(v):
    s = "%04XH" % v
    return "0" + s if s[0] in "ABCDEF" else s


def lower_operands(args):
    """Lower-cases register names in an operand field, keeping user names
    and string texts."""
    out = []
    for part in args.split(","):
        p = part.strip()
        if p in ("A", "B", "C", "D", "E", "H", "L", "M", "SP", "PSW"):
            out.append(p.lower())
        else:
            out.append(part)
    return ",".join(out)


class Routine:
    def __init__(self, lower, tabs):
        self.lines = []
        self.size = 0
        self.starts = []
        self.lower = lower
        self.tabs = tabs
        self.local_labels = []
        self.forward_labels = []
        self.pending_msgs = []
        self.msgs_here = 0

    def add(self, text, size):
        if size:
            self.starts.append(self.size)
        self.lines.append(text)
        self.size += size


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--lines", type=int, default=50000, help="total lines, included file counted")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--out", default="bench50k", help="path of the main file without .a85")
    ap.add_argument("--stats", action="store_true", help="print the figures of the program as JSON")
    a = ap.parse_args()
    base = os.path.basename(a.out)
    if not base or "." in base:
        raise SystemExit("generate.py: --out needs a name without extension")
    g = Gen(a.lines, a.seed)
    main_lines, inc_lines = g.build(base)
    with open(a.out + ".a85", "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(main_lines) + "\n")
    with open(os.path.join(os.path.dirname(a.out), base + "_io.inc"), "w", encoding="ascii",
              newline="\n") as f:
        f.write("\n".join(inc_lines) + "\n")
    if a.stats:
        json.dump(g.stats, sys.stdout, indent=1)
        print()


if __name__ == "__main__":
    main()
