#!/usr/bin/env python3
"""Writes SetupButton.bmp into this folder: the 32 x 32 icon of the scanner
window's Setup and Advanced Setup buttons, a steel-blue gear wheel on white,
24-bit, antialiased by 4 x 4 supersampling (white, as the other help-button
icons, so that the embossed look of a disabled button shows the mark alone)."""
import math
import os

from make_control_bitmaps import PAPER, write_bmp

SIZE = 32
TEETH = 8
STEEL = (70, 100, 150)
RIM = (30, 50, 90)


def gear_distance(px, py):
    """Negative inside the gear; the outline as a signed distance in pixels."""
    cx = cy = SIZE / 2
    dx, dy = px - cx, py - cy
    r = math.hypot(dx, dy)
    angle = math.atan2(dy, dx)
    # Square-ish teeth: the outer radius where the angle falls on a tooth.
    phase = (angle * TEETH / (2 * math.pi)) % 1.0
    outer = 14.0 if 0.25 <= phase < 0.75 else 10.5
    return max(r - outer, 4.5 - r)  # a ring with a hole


def main():
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            cover = rim = 0
            for sy in range(4):
                for sx in range(4):
                    d = gear_distance(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)
                    if d <= 0:
                        cover += 1
                        if d > -1.2:
                            rim += 1
            fill = tuple(c * (16 - rim) / 16 + s * rim / 16 for c, s in zip(STEEL, RIM)) if cover else STEEL
            a = cover / 16
            row.append(tuple(int(round(PAPER[i] * (1 - a) + fill[i] * a)) for i in range(3)))
        rows.append(row)
    write_bmp(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'SetupButton.bmp'), SIZE, SIZE, rows)


if __name__ == '__main__':
    main()
