#!/usr/bin/env python3
"""Writes Background.bmp: the dialogs' 64 x 64 tiling texture, a faint
linen weave around silver (0xC0C0C0). Every term repeats within 64 pixels,
so the tiles meet without a seam."""
import math
import struct
import sys

SIZE = 64


def noise(x, y):
    # A hash of the position, repeating with the tile.
    h = ((x % SIZE) * 374761393 + (y % SIZE) * 668265263) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFF) / 255.0 - 0.5


def grey(x, y):
    warp = math.sin(2 * math.pi * x / 8) * math.sin(2 * math.pi * y / 32)
    weft = math.sin(2 * math.pi * y / 8) * math.sin(2 * math.pi * x / 32)
    thread = (warp if (x // 4 + y // 4) % 2 else weft)
    return 192 + 3.0 * thread + 4.0 * noise(x, y)


def pixel(x, y):
    g = grey(x, y)
    return tuple(max(0, min(255, int(round(g + tint)))) for tint in (1.0, 0.0, -1.0))  # B, G, R


def main(path):
    stride = SIZE * 3
    pixels = bytearray()
    for row in range(SIZE - 1, -1, -1):  # bottom-up
        for x in range(SIZE):
            pixels += bytes(pixel(x, row))
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE, 1, 24, 0, stride * SIZE, 2835, 2835, 0, 0)
    file_header = struct.pack('<2sIHHI', b'BM', 14 + len(header) + len(pixels), 0, 0, 14 + len(header))
    with open(path, 'wb') as f:
        f.write(file_header + header + pixels)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'Background.bmp')
