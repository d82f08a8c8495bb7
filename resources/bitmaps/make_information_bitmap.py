#!/usr/bin/env python3
"""Writes InformationBox.bmp into this folder: the 48 x 48 icon of the
information boxes of the prompts, a white "i" in a light blue disc with a
darker rim, 24-bit, on magenta (0xFF00FF), the colour the boxes key out."""
import math
import os
import struct

SIZE = 48
KEY = (255, 0, 255)
DISC = (70, 150, 230)
RIM = (20, 60, 140)
MARK = (255, 255, 255)


def write_bmp(path, rows):
    stride = (SIZE * 3 + 3) // 4 * 4
    data = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for (r, g, b) in row:
            line += bytes((b, g, r))
        data += line + bytes(stride - len(line))
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    offset = 14 + len(header)
    with open(path, 'wb') as f:
        f.write(struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset) + header + data)


def pixel(x, y):
    cx = cy = (SIZE - 1) / 2
    d = math.hypot(x - cx, y - cy)
    if d > 22.5:
        return KEY  # outside the disc: keyed out, no blended fringe
    if d > 20.0:
        return RIM
    dot = math.hypot(x - cx, y - 13.5) <= 3.6
    stem = abs(x - cx) <= 3.0 and 20 <= y <= 35
    foot = abs(x - cx) <= 6.0 and 33 <= y <= 35
    cap = cx - 6.0 <= x <= cx + 3.0 and 20 <= y <= 22
    return MARK if (dot or stem or foot or cap) else DISC


rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
write_bmp(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'InformationBox.bmp'), rows)
