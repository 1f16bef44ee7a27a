#!/usr/bin/python3
"""Reads every stream of a compound file with olefile and prints the time it took.

Used beside the benchmarks to compare our readers with an independent one on the same file.
Prints one line: seconds, streams and bytes read (interpreter start-up and the import are not
counted). The seconds are the time that passed, or with --cpu the CPU time the process spent,
which a busy machine does not inflate.

Usage: tools/olefile_compare.py [--cpu] FILE
"""
import sys
import time

import olefile


def main() -> int:
    args = sys.argv[1:]
    clock = time.perf_counter
    if args[:1] == ["--cpu"]:
        clock = time.process_time
        args = args[1:]
    if len(args) != 1:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    start = clock()
    ole = olefile.OleFileIO(args[0])
    streams = 0
    total = 0
    for entry in ole.listdir(streams=True, storages=False):
        total += len(ole.openstream(entry).read())
        streams += 1
    ole.close()
    elapsed = clock() - start
    print(f"{elapsed:.6f} seconds {streams} streams {total} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
