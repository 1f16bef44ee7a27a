#!/usr/bin/env python3
"""Writes damaged_root.PcbLib: a footprint library whose root directory entry is damaged.

The file is shaped as a footprint library (a Library storage holding Data, beside FileHeader),
but its root entry carries another name than the root's and a child link that points far past
the four directory records, so that nothing below the root can be reached. A reader that skips
the bad link sees an empty file; ours must refuse it.

    python3 make_damaged_root.py   (writes beside itself)
"""
import os
import struct

SECTOR = 512
END, FREE, FAT_SECTOR, NONE = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF


def entry(name, kind, left=NONE, right=NONE, child=NONE, start=END, size=0):
    encoded = name.encode("utf-16-le") + b"\0\0"
    record = encoded.ljust(64, b"\0")
    record += struct.pack("<HBB", len(encoded), kind, 1)
    record += struct.pack("<III", left, right, child)
    record += bytes(16) + bytes(4) + bytes(16)
    record += struct.pack("<IQ", start, size)
    return record


header_data = b"PCB 6.0 Binary Library File".ljust(40, b"\0")
library_data = bytes(range(256)) * 17  # 4352 bytes: a stream of its own sectors
data_sectors = (len(library_data) + SECTOR - 1) // SECTOR

# Sector 0 the FAT, 1 the directory, then FileHeader and Library/Data, each at the mini-stream
# cutoff or above so that both live in sectors of their own and no mini stream is needed.
file_header = header_data.ljust(4096, b"\0")
file_header_first = 2
file_header_sectors = 4096 // SECTOR
data_first = file_header_first + file_header_sectors

fat = [FAT_SECTOR, END]
for first, count in ((file_header_first, file_header_sectors), (data_first, data_sectors)):
    fat += [first + i + 1 for i in range(count - 1)] + [END]
fat += [FREE] * (SECTOR // 4 - len(fat))

directory = b"".join([
    entry("Root Emtry", 5, child=0x00001C07),
    entry("Library", 1, right=2, child=3),
    entry("FileHeader", 2, start=file_header_first, size=len(file_header)),
    entry("Data", 2, start=data_first, size=len(library_data)),
])

header = bytearray(SECTOR)
header[0:8] = bytes.fromhex("d0cf11e0a1b11ae1")
struct.pack_into("<HHHHH", header, 24, 0x3E, 3, 0xFFFE, 9, 6)
struct.pack_into("<iIIIIIII", header, 44, 1, 1, 0, 4096, END, 0, END, 0)
struct.pack_into("<I", header, 76, 0)
for i in range(1, 109):
    struct.pack_into("<I", header, 76 + 4 * i, FREE)

body = struct.pack("<%dI" % len(fat), *fat) + directory
body += file_header + library_data.ljust(data_sectors * SECTOR, b"\0")
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "damaged_root.PcbLib"), "wb") as out:
    out.write(bytes(header) + body)
