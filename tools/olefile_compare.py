#!/usr/bin/python3
"""Reads every stream of a compound file with olefile and prints the time it took.

Used beside bench/compound_file_bench.cpp to compare our reader with an independent one on
the same file. Prints one line: seconds, streams and bytes read (interpreter start-up and the
import are not counted).

Usage: tools/olefile_compare.py FILE
"""
import sys
import time

import olefile


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    start = time.perf_counter()
    ole = olefile.OleFileIO(sys.argv[1])
    streams = 0
    total = 0
    for entry in ole.listdir(streams=True, storages=False):
        total += len(ole.openstream(entry).read())
        streams += 1
    ole.close()
    elapsed = time.perf_counter() - start
    print(f"{elapsed:.6f} seconds {streams} streams {total} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
