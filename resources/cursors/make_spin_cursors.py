#!/usr/bin/env python3
"""Writes SpinHorizontal.cur and SpinVertical.cur into this folder: the
drag cursors of the spin control's band, a black double-headed arrow with a
white outline, 32 x 32 monochrome, the hot spot in the middle."""
import os
import struct

SIZE = 32
CENTRE = 15


def arrow_pixels():
    """Black pixels of a vertical double arrow: two heads and a shaft."""
    black = set()
    for y in range(4, 28):
        for x in range(CENTRE - 1, CENTRE + 2):
            black.add((x, y))
    for i in range(6):
        for x in range(CENTRE - i, CENTRE + i + 1):
            black.add((x, 3 + i))
            black.add((x, 27 - i))
    return black


def outline(black):
    white = set()
    for (x, y) in black:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                p = (x + dx, y + dy)
                if p not in black and 0 <= p[0] < SIZE and 0 <= p[1] < SIZE:
                    white.add(p)
    return white


def write_cursor(path, black):
    white = outline(black)
    xor_rows, and_rows = [], []
    for y in range(SIZE):
        xor_bits = and_bits = 0
        for x in range(SIZE):
            bit = 1 << (SIZE - 1 - x)
            if (x, y) in white:
                xor_bits |= bit
            elif (x, y) not in black:
                and_bits |= bit  # transparent
        xor_rows.append(struct.pack(">I", xor_bits))
        and_rows.append(struct.pack(">I", and_bits))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    image = header + palette + b"".join(reversed(xor_rows)) + b"".join(reversed(and_rows))
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, CENTRE, CENTRE, len(image), 6 + 16)
    with open(path, "wb") as out:
        out.write(directory + entry + image)


here = os.path.dirname(os.path.abspath(__file__))
vertical = arrow_pixels()
write_cursor(os.path.join(here, "SpinVertical.cur"), vertical)
write_cursor(os.path.join(here, "SpinHorizontal.cur"), {(y, x) for (x, y) in vertical})
