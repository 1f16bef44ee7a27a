#!/usr/bin/python3
"""Writes the list of functions the program's link lays out together (src/cli/program/hot_code.ld).

A short command spends a large part of its time on the page faults of the code it runs: each
fault maps the 64 KiB around the address it missed, and a dump of a small sheet ran code spread
over 64 such windows of the program's 17 MiB of code; a compile of a small project faulted on
nearly two hundred. This runs the given commands under
valgrind's callgrind (one command per argument, each a shell-quoted command line whose first word
is the program), takes every function of the program an instruction of which ran, and writes
them as the input sections of one output section placed before the rest of the code: those of
the first command first, then those each later command adds. Functions
that later change their names are simply no longer found: the link never fails on the list.

Usage: tools/hot_code_layout.py PROGRAM OUTPUT 'ARGS...' ['ARGS...' ...]
  e.g. tools/hot_code_layout.py build/release/src/cli/norvex-skelder src/cli/program/hot_code.ld \
       '--version' 'json-dump small.SchDoc' 'json-dump large.SchDoc' 'json-dump --tagged small.SchDoc'
The program must be a release build with a section for each function (the default outside the
sanitized builds); its own start-up functions, which every command runs, are in the list too.
"""
import bisect
import os
import re
import shlex
import subprocess
import sys
import tempfile

HEADER = """\
/* The functions a dump of a sheet runs, laid out together before the rest of the program's
   code, so that it faults in a few windows of code instead of dozens. Written by
   tools/hot_code_layout.py; a function not found here is placed as it would be without it. */
SECTIONS
{
  .text.hot_path :
  {
"""
FOOTER = """\
  }
}
INSERT BEFORE .text;
"""


def text_symbols(program):
    out = subprocess.run(["nm", "--defined-only", "-S", program], check=True, capture_output=True, text=True).stdout
    symbols = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) != 4 or parts[2] not in "tTwW":
            continue
        symbols.append((int(parts[0], 16), int(parts[1], 16), parts[3]))
    symbols.sort()
    return symbols


def demangled_starts(program):
    """The start of each function of the program by its demangled name, as callgrind names it."""
    out = subprocess.run(["nm", "--defined-only", "-C", program], check=True, capture_output=True, text=True).stdout
    starts = {}
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in "tTwW":
            starts.setdefault(parts[2], int(parts[0], 16))
    return starts


def executed_addresses(program, args, work, starts_by_name):
    out = os.path.join(work, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--dump-instr=yes", "--compress-pos=no", "--compress-strings=no",
                    f"--callgrind-out-file={out}", program, *args],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    program_name = os.path.realpath(program)
    addresses = set()
    unnamed = set()
    # The distance from a function's place in the program to where it ran, for each function of
    # the unnamed object whose first instruction ran.
    shifts = {}
    in_program = False
    in_unnamed = False
    function = None
    with open(out) as f:
        for line in f:
            if line.startswith("ob="):
                named = line[3:].strip()
                in_unnamed = named == "???"
                in_program = in_unnamed or os.path.realpath(named) == program_name
            elif line.startswith("fn="):
                function = line[3:].strip()
            elif in_program and (m := re.match(r"0x([0-9a-f]+) ", line)):
                address = int(m.group(1), 16)
                if not in_unnamed:
                    addresses.add(address)
                    continue
                unnamed.add(address)
                start = starts_by_name.get(function)
                if start is not None and function not in shifts:
                    shifts[function] = address - start
    # Most of the program's code is told as of an unnamed object, at the addresses it ran at: a
    # program placed anew by each run is placed by valgrind at an address of its own, which the
    # functions named there give. Addresses outside the program's functions are left out below.
    if unnamed:
        counts = {}
        for shift in shifts.values():
            counts[shift] = counts.get(shift, 0) + 1
        shift = max(counts, key=counts.get) if counts else 0
        addresses |= {address - shift for address in unnamed}
    return addresses


def main():
    if len(sys.argv) < 4:
        print(__doc__.strip().splitlines()[-6], file=sys.stderr)
        return 2
    program, output, commands = sys.argv[1], sys.argv[2], sys.argv[3:]
    symbols = text_symbols(program)
    starts = [s[0] for s in symbols]
    starts_by_name = demangled_starts(program)
    # The functions of each command come after those of the commands before it, so that what
    # the first commands run lies in as few windows as it can.
    listed = set()
    lines = []
    with tempfile.TemporaryDirectory() as work:
        for command in commands:
            names = set()
            for address in executed_addresses(program, shlex.split(command), work, starts_by_name):
                i = bisect.bisect_right(starts, address) - 1
                if i >= 0 and address < symbols[i][0] + max(symbols[i][1], 1):
                    names.add(symbols[i][2])
            # Start-up functions keep their own group, which every command runs.
            new = sorted(n for n in names - listed if not n.startswith("_GLOBAL__sub_I"))
            lines += [f"    *(.text.{name})\n" for name in new]
            listed |= names
    with open(output, "w") as f:
        f.write(HEADER + "".join(lines) + FOOTER)
    print(f"{len(lines)} functions", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
