#!/usr/bin/env python3
"""Writes the filters dialog's icons into this folder: FilterOptionsButton.bmp
(a funnel) and CaptureTestButton.bmp (a phosphor plate under a ray), 32 x 32
on white as the other help-button icons, and FilterListIcons.bmp, the list
rows' 16 x 16 funnel; 24-bit, antialiased by 4 x 4 supersampling."""
import os

from make_control_bitmaps import PAPER, write_bmp

STEEL = (70, 100, 150)
PLATE = (40, 120, 90)
RAY = (200, 140, 30)


def funnel(px, py, size):
    """Inside the funnel: a cone over a spout, scaled to size."""
    u, v = px / size, py / size
    if 0.15 <= v <= 0.55:
        half = 0.42 - (v - 0.15) * 0.8
        return abs(u - 0.5) <= half
    return 0.55 < v <= 0.88 and abs(u - 0.5) <= 0.08


def capture(px, py, size):
    """The colour at a point: the plate, the ray above it, or none."""
    u, v = px / size, py / size
    if 0.62 <= v <= 0.86 and 0.12 <= u <= 0.88:
        return PLATE
    if v < 0.58 and abs(u - 0.5) <= 0.06 + v * 0.12:
        return RAY
    return None


def picture(size, colour_at):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            sums = [0.0, 0.0, 0.0]
            for sy in range(4):
                for sx in range(4):
                    c = colour_at(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4, size) or PAPER
                    for i in range(3):
                        sums[i] += c[i]
            row.append(tuple(int(round(s / 16)) for s in sums))
        rows.append(row)
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    as_steel = lambda px, py, size: STEEL if funnel(px, py, size) else None
    write_bmp(os.path.join(here, 'FilterOptionsButton.bmp'), 32, 32, picture(32, as_steel))
    write_bmp(os.path.join(here, 'CaptureTestButton.bmp'), 32, 32, picture(32, capture))
    write_bmp(os.path.join(here, 'FilterListIcons.bmp'), 16, 16, picture(16, as_steel))


if __name__ == '__main__':
    main()
