#!/usr/bin/env python3
"""Runs the built zavro-run as a user would.

Groups (one CTest test each):
  --group command    options, exit codes and messages, bad files, CP/M
                     calls and the command tail, the trace with a listing,
                     breakpoints and the command prompt, read-only memory
  --group terminal   a session at a pseudo-terminal (POSIX systems)
  --group examples   the programs of examples/ that run on CP/M or on a
                     board, assembled by zavro and run
  --group tst8080 | 8080pre | 8080exm
                     a CPU exerciser of the corpus, run from its published
                     .COM file under CP/M

Usage: run_test.py --run PATH --zavro PATH --group NAME
       [--examples DIR] [--corpus DIR]
Exit codes: 0 passed, 1 failed, 77 skipped (the corpus folder is absent).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def run(args, options, stdin=b"", cwd=None, timeout=60):
    r = subprocess.run([args.run] + options, input=stdin, cwd=cwd, capture_output=True, timeout=timeout)
    return r.returncode, r.stdout.decode("latin-1"), r.stderr.decode("latin-1")


def assemble(args, work, name, source, *options):
    with open(os.path.join(work, name + ".a85"), "w", newline="\n") as f:
        f.write(source)
    zavro(args, work, name, *options)


# zavro NAME OPTIONS... in work, whatever the ZAVRO variable of the
# environment says.
def zavro(args, work, name, *options):
    env = dict(os.environ)
    env.pop("ZAVRO", None)
    r = subprocess.run([args.zavro, name] + list(options), cwd=work, env=env, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=60)
    if r.returncode != 0:
        raise RuntimeError(f"zavro {name}: exit code {r.returncode}\n{r.stdout.decode('latin-1')}")


def write(work, name, data):
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


# A CP/M program that prints its command tail between brackets, then a
# line read with BDOS 10, then returns.
ECHO = """BDOS    EQU     5
        ORG     100H
START:  MVI     E,'['
        MVI     C,2
        CALL    BDOS
        LXI     H,80H
        MOV     B,M
TAIL:   MOV     A,B
        ORA     A
        JZ      READ
        INX     H
        MOV     E,M
        PUSH    H
        PUSH    B
        MVI     C,2
        CALL    BDOS
        POP     B
        POP     H
        DCR     B
        JMP     TAIL
READ:   MVI     E,']'
        MVI     C,2
        CALL    BDOS
        MVI     C,10
        LXI     D,BUFFER
        CALL    BDOS
        LXI     H,BUFFER+1
        MOV     B,M
LINE:   MOV     A,B
        ORA     A
        RZ
        INX     H
        MOV     E,M
        PUSH    H
        PUSH    B
        MVI     C,2
        CALL    BDOS
        POP     B
        POP     H
        DCR     B
        JMP     LINE
BUFFER: DB      40
        DS      41
        END
"""

# A board program: counts up in A forever, with a store into ROM.
COUNTER = """        ORG     0
START:  LXI     SP,8000H
        MVI     A,55H
        STA     ROMBYTE
LOOP:   INR     A
        CALL    SUB
        JMP     LOOP
SUB:    INX     B
        RET
ROMBYTE:DB      0AAH
        END
"""


def command_group(args, work):
    # --help and --version, usage errors.
    code, out, err = run(args, ["--help"])
    check(code == 0 and out.startswith("Usage: zavro-run") and err == "", "--help")
    code, out, _ = run(args, ["--version"])
    check(code == 0 and out.startswith("zavro-run "), "--version")
    for options, text in [
        (["--bogus", "x.hex"], "zavro-run: unknown option '--bogus'"),
        (["--cpu", "z80", "x.hex"], "'z80' is not a processor: 8080 or 8085"),
        ([], "zavro-run: no program to run"),
        (["--interrupt", "rst7.5:100", "x.hex"], "the 8080 has no rst7.5 (use --cpu 8085)"),
        (["--interrupt", "rst9:100", "x.hex"], "'rst9:100' is not LINE:N or LINE@N"),
        (["--load", "100H", "x.hex"], "--load applies to a binary image only"),
        (["--load", "FF00", "x.bin"], "'FF00' is not an address (--load)"),
        (["--console-ports", "10,10", "x.hex"], "the console's status and data ports are both 10H"),
        (["--max-cycles"], "option '--max-cycles' needs a value"),
        (["--rom", "2000-1000", "x.hex"], "'2000-1000' is not a range FIRST-LAST of addresses"),
    ]:
        code, out, err = run(args, options)
        check(code == 2 and text in err and "Try 'zavro-run --help'" in err and out == "",
              f"usage error {options}: exit {code}, {err!r}")

    # Files that cannot be loaded: a clear message, exit code 2, no crash.
    assemble(args, work, "counter", COUNTER)
    with open(os.path.join(work, "counter.hex"), "rb") as f:
        good = f.read()
    records = good.split(b"\r\n")
    bad_checksum = records[0][:-2] + (b"00" if records[0][-2:] != b"00" else b"01")
    cases = [
        ("truncated.hex", b"\r\n".join(records[:-2]) + b"\r\n",
         f"truncated.hex, line {len(records) - 1}: the end record is missing"),
        ("checksum.hex", b"\r\n".join([bad_checksum] + records[1:]), "checksum.hex, line 1: the checksum is"),
        ("cut.hex", records[0][:9] + b"\r\n:00000001ff\r\n", "cut.hex, line 1: the record is shorter than"),
        ("text.hex", b"hello\r\n", "text.hex, line 1: not a record"),
        ("large.bin", b"\0" * 0x10001, "large.bin is larger than 64 KiB"),
        ("wraps.bin", b"\0" * 0x200, "wraps.bin: 512 bytes loaded at FF00H would go past FFFFH"),
        ("big.com", b"\0" * 0xFE00, "big.com: the program overlaps CP/M at FE00H (its room is 0100H-FDFFH)"),
    ]
    for name, data, text in cases:
        write(work, name, data)
        options = ["--load", "0FF00H"] if name == "wraps.bin" else []
        code, out, err = run(args, options + [os.path.join(work, name)])
        check(code == 2 and text in err, f"{name}: exit {code}, {err!r}")
    code, _, err = run(args, [os.path.join(work, "missing.hex")])
    check(code == 2 and "cannot open" in err, f"a missing file: exit {code}, {err!r}")
    code, _, err = run(args, ["--listing", os.path.join(work, "counter.a85"), os.path.join(work, "counter.hex")])
    check(code == 2 and "is not a zavro listing" in err, f"a listing that is none: {err!r}")
    code, _, err = run(args, ["--break", "NOWHERE", os.path.join(work, "counter.hex")])
    check(code == 2 and "'NOWHERE' is no label of the program" in err, f"unknown label: {err!r}")

    # Names longer than the 12 characters of the symbol block: a unique
    # beginning finds the label, two names with the same beginning do not.
    assemble(args, work, "names", """        ORG     0
FIRSTLONGLABEL: NOP
SECONDLONGLABEL1: NOP
SECONDLONGLABEL2: HLT
        END
""", "-d")
    code, _, err = run(args, ["--break", "FIRSTLONGLABEL", os.path.join(work, "names.hex")], b"q\n")
    check(code == 0 and err.startswith("breakpoint at 0000H"), f"a long label: {code} {err!r}")
    code, _, err = run(args, ["--break", "SECONDLONGLABEL2", os.path.join(work, "names.hex")])
    check(code == 2 and "'SECONDLONGLABEL2' is no label" in err, f"an ambiguous long label: {code} {err!r}")

    # The cycle limit (exit 1); read-only memory; stepping over the call.
    hexfile = os.path.join(work, "counter.hex")
    code, out, err = run(args, ["--max-cycles", "1000", hexfile])
    check(code == 1 and "after 100" in err and "states (--max-cycles)" in err, f"cycle limit: {code} {err!r}")
    code, _, err = run(args, ["--rom", "0-0FFFH", "--break", "9", hexfile], b"m 11H 1\nn\nq\n", timeout=60)
    check(code == 0 and "0011  AA" in err, f"ROM keeps its byte: {err!r}")
    check("000C  C3 08 00  JMP 0008H" in err, f"next runs the whole call: {err!r}")

    # CP/M: the command tail, line input from a pipe (LF as the Enter key).
    assemble(args, work, "echo", ECHO, "-d")
    code, out, err = run(args, ["--cpm", os.path.join(work, "echo.hex"), "hello", "World"], b"typed line\n")
    check(code == 0 and out == "[ HELLO WORLD]typed line\rtyped line" and err == "",
          f"command tail and BDOS 10: {code} {out!r} {err!r}")
    # The input ends while the program waits for a line: a normal end.
    code, out, err = run(args, ["--cpm", os.path.join(work, "echo.hex")])
    check(code == 0 and out == "[]" and err == "", f"end of input: {code} {out!r} {err!r}")
    # A call that is not provided.
    assemble(args, work, "openfile", "        ORG 100H\n        MVI C,15\n        CALL 5\n        RET\n        END\n", "-b",
             "-0100H")
    shutil.copy(os.path.join(work, "openfile.bin"), os.path.join(work, "openfile.com"))
    code, out, err = run(args, [os.path.join(work, "openfile.com")])
    check(code == 1 and err == "zavro-run: BDOS function 15 (open file) is not provided; "
                               "the call returns to 0105H\n", f"BDOS 15: {code} {err!r}")
    # An undefined instruction.
    write(work, "undefined.bin", bytes([0x00, 0x00, 0xDD]))
    code, _, err = run(args, [os.path.join(work, "undefined.bin")])
    check(code == 1 and "the byte DDH at 0002H is not an instruction of the 8080" in err, f"undefined: {err!r}")
    # A halt that a masked RST 7.5 cannot end ends the run (EI; HLT: the
    # masks are set at reset).
    write(work, "masked.bin", bytes([0xFB, 0x76]))
    code, _, err = run(args, ["--cpu", "8085", "--interrupt", "rst7.5:1000", os.path.join(work, "masked.bin")],
                       timeout=60)
    check(code == 0 and err == "", f"a halt that nothing ends: {code} {err!r}")
    # HLT ends the run; S-records load.
    assemble(args, work, "halt", "        ORG 200H\n        MVI A,1\n        HLT\n        END\n", "-m")
    code, _, err = run(args, ["--start", "200H", os.path.join(work, "halt.mot")])
    check(code == 0 and err == "", f"HLT at the end: {code} {err!r}")

    # The trace with the listing's source lines; a breakpoint by a label of
    # the listing; the prompt's commands.
    assemble(args, work, "echo", ECHO)
    listing = os.path.join(work, "echo.lst")
    code, out, err = run(args, ["--cpm", "--trace", "--listing", listing, os.path.join(work, "echo.hex")], b"x\n")
    lines = err.split("\n")
    check(code == 0 and lines[0].startswith("0100  1E 5B     MVI E,5BH        A=00 F=----- BC=0000 DE=0000 "
                                            "HL=0000 SP=FDFE T=0  | 0003 START:  MVI     E,'['"),
          f"trace, first line: {lines[0]!r}")
    check(any(line.startswith("FE06            BDOS 2 ") for line in lines), "trace shows the BDOS call")
    # Standard input serves the prompt and the program in turn: after "c"
    # the program reads its line ("typed"), then LINE stops it again.
    script = b"r\nset A 7F\nset 0150H 41 42\nm 0150H 2\ns 2\n\nb\nd READ\nb\nbreak LINE\nc\ntyped\nregs\nq\n"
    code, out, err = run(args, ["--cpm", "--listing", listing, "--break", "READ", os.path.join(work, "echo.hex"),
                                "ab"], script)
    check(code == 0 and out == "[ AB]typed\r", f"prompt run: {code} {out!r}")
    # READ is at 011FH and LINE at 0132H, as the listing shows.
    for text in ["breakpoint at 011FH\n011F  1E 5D     MVI E,5DH",
                 "> PC=011F SP=FDFE A=00 B=00 C=02 D=00 E=42 H=00 L=83 F=46 -Z-P-\n",
                 "0150  41 42 ",
                 "> 0121  0E 02     MVI C,02H        A=7F",
                 "0123  CD 05 00  CALL 0005H",
                 "> 0005  C3 06 FE  JMP 0FE06H",
                 "FE06            BDOS 2 ",
                 "> breakpoints: 011FH\n",
                 "breakpoint at 011FH deleted\n> no breakpoints\n",
                 "> breakpoint at 0132H\n> breakpoint at 0132H\n0132  78        MOV A,B",
                 "BC=050A DE=0144 HL=0145"]:
        check(text in err, f"prompt shows {text!r}")
    # The end of the input at the prompt ends the run; so does quit.
    code, _, err = run(args, ["--cpm", "--break", "0100H", os.path.join(work, "echo.hex")])
    check(code == 0 and err.startswith("breakpoint at 0100H\n0100  1E 5B"), f"EOF at the prompt: {code} {err!r}")
    code, _, err = run(args, ["--cpm", "--break", "0100H", os.path.join(work, "echo.hex")], b"bogus\nset Q 1\nq\n")
    check("unknown command 'bogus' (help lists them)" in err and "'Q' is no label" in err, f"prompt errors: {err!r}")



def terminal_session(args, work):
    """zavro-run at a terminal (a pseudo-terminal): keys reach the program
    one by one, unechoed, and Ctrl-C opens the prompt."""
    try:
        import pty
        import select
        import termios
        import time
    except ImportError:
        print("no pseudo-terminals here: skipped")
        sys.exit(SKIPPED)
    assemble(args, work, "keys", """        ORG     100H
LOOP:   MVI     C,1             ; a key, echoed by the BDOS
        CALL    5
        CPI     'q'
        RZ
        JMP     LOOP
        END
""")
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(args.run, [args.run, "--cpm", os.path.join(work, "keys.hex")])
    seen = b""

    def program_mode(on, seconds=10):
        """Waits until zavro-run has the terminal in the program's mode (no
        echo, no lines) or out of it."""
        end = time.time() + seconds
        while time.time() < end:
            raw = termios.tcgetattr(fd)[3] & (termios.ECHO | termios.ICANON) == 0
            if raw == on:
                return True
            time.sleep(0.01)
        return False

    def wait_for(text, seconds=10):
        nonlocal seen
        end = time.time() + seconds
        while text not in seen and time.time() < end:
            ready, _, _ = select.select([fd], [], [], 0.1)
            if ready:
                try:
                    seen += os.read(fd, 4096)
                except OSError:
                    break
        return text in seen

    check(program_mode(True), "the terminal in the program's mode")
    os.write(fd, b"ab")
    check(wait_for(b"ab"), f"keys at a terminal reach the program without Enter: {seen!r}")
    os.write(fd, b"\x03")
    check(wait_for(b"stopped at FE06H"), f"Ctrl-C stops the program: {seen!r}")
    check(wait_for(b"> "), f"and opens the prompt: {seen!r}")
    check(program_mode(False), "the terminal edits lines at the prompt")
    os.write(fd, b"c\n")
    check(program_mode(True), "the terminal in the program's mode again")
    os.write(fd, b"q")
    check(wait_for(b"q"), f"the program echoes its last key: {seen!r}")
    check(seen.count(b"ab") == 1, f"the terminal does not echo the keys itself: {seen!r}")
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    check(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, f"the session ends with exit status 0: {status}")


def examples_group(args, work):
    for name in os.listdir(args.examples):
        if name.endswith((".a85", ".inc")):
            shutil.copy(os.path.join(args.examples, name), work)
    # The CP/M programs, as .COM files, print what examples/README.md shows.
    expected = {
        "hellocpm": "Hello from zavro!\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n",
        "macros": "Macros from maclib.inc:\r\n**********\r\n",
        "tables": "Decimal: 1 22 333 4444 55555 65535\r\nHex: 0001 0016 014D 115C D903 FFFF\r\n?\r\n",
    }
    for name, text in expected.items():
        zavro(args, work, name, "-b", "-0100H")
        com = os.path.join(work, name + ".com")
        shutil.move(os.path.join(work, name + ".bin"), com)
        code, out, err = run(args, [com])
        check(code == 0 and out == text and err == "", f"{name}: {code} {out!r} {err!r}")

    # The serial monitor on its 8251 (the default console ports): the
    # greeting, then each key echoed with its code.
    zavro(args, work, "monitor")
    code, out, err = run(args, ["--cpu", "8085", os.path.join(work, "monitor.hex")], b"AB\rz")
    check(code == 0 and out == "zavro monitor ready\r\nA=41 B=42 \r\nz=7A " and err == "",
          f"monitor: {code} {out!r} {err!r}")

    # The ROM/RAM program: its console on ports 00H and 01H; after three
    # characters COUNT is 3 and TOTAL 3 steps of 5.
    zavro(args, work, "romram", "-b")
    script = b"c\na" + b"c\nb" + b"c\nc" + b"m COUNT 3\nq\n"
    code, out, err = run(args, ["--console-ports", "0,1,1,80H", "--rom", "0-7FFH", "--listing",
                                os.path.join(work, "romram.lst"), "--break", "MAIN",
                                os.path.join(work, "romram.bin")], script)
    check(code == 0 and "8000  03 05 0F " in err, f"romram: {code} {err!r}")

    # The 8085 interrupts: RST 7.5 at 1 kHz (the 3.072 MHz clock of the
    # program) sends "*" on SOD at 9600 baud (320 states a bit) every 256
    # ticks; a TRAP records what RIM shows and halts with interrupts off.
    zavro(args, work, "interrupts", "-d")
    options = ["--cpu", "8085", "--interrupt", "rst7.5:3072", "--sod", "320", "--interrupt", "trap@1600000",
               os.path.join(work, "interrupts.hex")]
    code, out, err = run(args, options)
    check(code == 0 and out == "**" and err == "", f"interrupts: {code} {out!r} {err!r}")
    code, out, err = run(args, ["--break", "ONTRAP"] + options, b"s 2\nm LASTRIM 2\nq\n")
    # SID high, nothing pending, IE as before the TRAP (on), RST 6.5 and 5.5 masked.
    check(code == 0 and "8002  8B " in err, f"interrupts at the TRAP: {code} {err!r}")


EXERCISERS = {
    "tst8080": ("TST8080.COM", ["CPU IS OPERATIONAL"], ["CPU HAS FAILED"]),
    "8080pre": ("8080PRE.COM", ["8080 Preliminary tests complete"], ["ERROR"]),
    "8080exm": ("8080EXM.COM", ["Tests complete"], ["ERROR"]),
}


def exerciser_group(args, name):
    com, wanted, unwanted = EXERCISERS[name]
    path = os.path.join(args.corpus, name, com)
    if not os.path.exists(path):
        print(f"{path} is absent: skipped")
        return SKIPPED
    code, out, err = run(args, [path], timeout=3600)
    print(out)
    check(code == 0 and err == "", f"{name}: exit {code}, {err!r}")
    for text in wanted:
        check(text in out, f"{name} prints {text!r}")
    for text in unwanted:
        check(text not in out, f"{name} does not print {text!r}")
    if name == "8080exm":
        check(out.count("PASS!") == 25, f"8080exm: {out.count('PASS!')} of 25 tests pass")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--run", required=True)
    parser.add_argument("--zavro", required=True)
    parser.add_argument("--group", required=True)
    parser.add_argument("--examples")
    parser.add_argument("--corpus")
    args = parser.parse_args()
    args.run = os.path.abspath(args.run)
    args.zavro = os.path.abspath(args.zavro)
    if args.group in EXERCISERS:
        return exerciser_group(args, args.group)
    with tempfile.TemporaryDirectory(prefix="zavro-run-test-") as work:
        if args.group == "command":
            command_group(args, work)
        elif args.group == "terminal":
            terminal_session(args, work)
        else:
            examples_group(args, work)
    print(f"{len(failures)} failed" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
