#!/usr/bin/env python3
"""Runs programs assembled by zavro on simh's AltairZ80 simulator and checks
what they print.

The CP/M examples are assembled as .COM images (-b -0100H) and run with
bdos.a85, a minimal BDOS that prints through the simulated serial port; the
run must end in the warm boot (HLT at 0000H) and print exactly the expected
text. The corpus program tst8080, converted to zavro's language, must report
that the CPU is operational.

Usage: emulator_test.py --zavro PATH --stub bdos.a85 (--examples DIR |
       --tst8080 --corpus DIR [--port PATH] [--corpus-test PATH])
Exit codes: 0 passed, 1 failed, 77 skipped (no altairz80, or no corpus).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77

EXAMPLES = {
    "hellocpm": "Hello from zavro!\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n",
    "macros": "Macros from maclib.inc:\r\n**********\r\n",
    "tables": "Decimal: 1 22 333 4444 55555 65535\r\n"
              "Hex: 0001 0016 014D 115C D903 FFFF\r\n?\r\n",
}
WARM_BOOT = "HALT instruction, PC: 00000"


def assemble(zavro, work, name, options):
    p = subprocess.run([zavro, name] + options, cwd=work, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=60)
    text = p.stdout.decode("latin-1")
    if p.returncode != 0:
        raise RuntimeError(f"zavro {name} {' '.join(options)}: exit code {p.returncode}\n{text}")
    return os.path.join(work, name + ".bin")


def simulate(work, program):
    script = os.path.join(work, "run.sim")
    with open(script, "w") as f:
        f.write("set cpu 8080\nset cpu stoponhalt\n"
                f"load {os.path.join(work, 'bdos.bin')} 0\n"
                f"load {program} 100\n"
                "go 40\nexit\n")
    p = subprocess.run(["altairz80", script], cwd=work, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=120)
    return p.stdout.decode("latin-1")


def show(name, output):
    print(f"--- {name}: the simulator's output")
    for line in output.replace("\r", "").split("\n"):
        print("  " + line)


def convert_tst8080(args, work):
    """tst8080 in zavro's language, by zavro-port when it is built, else by
    the corpus test's converter."""
    source = os.path.join(args.corpus, "tst8080", "TST8080.ASM")
    target = os.path.join(work, "tst8080.a85")
    if args.port and os.path.exists(args.port):
        subprocess.run([args.port, source, "-o", target], check=True,
                       stdin=subprocess.DEVNULL, timeout=60)
        print(f"converted with {args.port}")
        return
    keep = os.path.join(work, "keep")
    subprocess.run([sys.executable, args.corpus_test, "--zavro", args.zavro,
                    "--corpus", args.corpus, "--keep", keep, "tst8080"],
                   check=True, stdin=subprocess.DEVNULL, timeout=120)
    shutil.copy(os.path.join(keep, "tst8080", "prog.a85"), target)
    print(f"converted with {args.corpus_test}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zavro", required=True)
    parser.add_argument("--stub", required=True)
    parser.add_argument("--examples")
    parser.add_argument("--tst8080", action="store_true")
    parser.add_argument("--corpus")
    parser.add_argument("--port", default="")
    parser.add_argument("--corpus-test", default="")
    args = parser.parse_args()
    args.zavro = os.path.abspath(args.zavro)

    if shutil.which("altairz80") is None:
        print("altairz80 (Debian package simh) is not installed: skipped")
        return SKIPPED
    if args.tst8080 and not os.path.isdir(os.path.join(args.corpus or "", "tst8080")):
        print(f"corpus folder {args.corpus}/tst8080 is absent: skipped")
        return SKIPPED

    failures = 0
    with tempfile.TemporaryDirectory(prefix="zavro-emulator-") as work:
        shutil.copy(args.stub, os.path.join(work, "bdos.a85"))
        assemble(args.zavro, work, "bdos", ["-b"])
        runs = {}
        if args.tst8080:
            convert_tst8080(args, work)
            runs["tst8080"] = assemble(args.zavro, work, "tst8080", ["-b", "-0100H"])
        else:
            for name in EXAMPLES:
                for f in os.listdir(args.examples):
                    if f.endswith((".a85", ".inc")):
                        shutil.copy(os.path.join(args.examples, f), work)
                runs[name] = assemble(args.zavro, work, name, ["-b", "-0100H"])
        for name, program in runs.items():
            output = simulate(work, program)
            show(name, output)
            if name == "tst8080":
                ok = "CPU IS OPERATIONAL" in output and "CPU HAS FAILED" not in output
                what = "CPU IS OPERATIONAL"
            else:
                ok = EXAMPLES[name] in output
                what = repr(EXAMPLES[name])
            if WARM_BOOT not in output:
                ok = False
                what += " and an end in the warm boot at 0000H"
            print(f"{name}: {'printed' if ok else 'did NOT print'} {what}")
            failures += 0 if ok else 1
    print(f"{len(runs) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
