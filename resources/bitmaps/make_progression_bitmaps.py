#!/usr/bin/env python3
"""Writes the pictures of the progression capture dialog's commands into this
folder, 32 x 32, 24-bit, antialiased by 4 x 4 supersampling. The commands of
the main list sit on white (their key colour): ProgressionStart.bmp (a green
play mark), ProgressionTake.bmp (a plate with a blue arrow into it),
ProgressionStop.bmp (a red square) and ProgressionEditNotes.bmp (a note with
lines). The image operations sit on silver 0xC0C0C0, theirs:
ProgressionImageOperations.bmp (a plate with a sun), ProgressionRotate.bmp
(a quarter arc with its arrow head), ProgressionFlipVertical.bmp and
ProgressionFlipHorizontal.bmp (two mirrored triangles about a line) and
ProgressionInvert.bmp (a plate half dark, half light)."""
import math
import os

from make_control_bitmaps import PAPER, write_bmp

SIZE = 32
HERE = os.path.dirname(os.path.abspath(__file__))
SILVER = (192, 192, 192)
GREEN = (0, 150, 40)
RED = (200, 30, 30)
BLUE = (30, 60, 200)
DARK = (40, 40, 40)
LIGHT = (245, 245, 245)
YELLOW = (240, 200, 40)


def draw(layers, back):
    """layers: (shape(x, y) in 0..1 units, colour), later ones on top."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            acc = [0.0, 0.0, 0.0]
            for sy in range(4):
                for sx in range(4):
                    px, py = (x + (sx + 0.5) / 4) / SIZE, (y + (sy + 0.5) / 4) / SIZE
                    colour = back
                    for shape, fill in layers:
                        if shape(px, py):
                            colour = fill
                    for i in range(3):
                        acc[i] += colour[i]
            row.append(tuple(int(round(c / 16)) for c in acc))
        rows.append(row)
    return rows


def rect(l, t, r, b):
    return lambda x, y: l <= x <= r and t <= y <= b


def triangle(a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])

    def inside(x, y):
        d1, d2, d3 = side((x, y), a, b), side((x, y), b, c), side((x, y), c, a)
        neg = d1 < 0 or d2 < 0 or d3 < 0
        pos = d1 > 0 or d2 > 0 or d3 > 0
        return not (neg and pos)
    return inside


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def plate_frame(x, y):
    return rect(0.15, 0.2, 0.85, 0.8)(x, y) and not rect(0.2, 0.25, 0.8, 0.75)(x, y)


def arc(x, y):
    r = math.hypot(x - 0.5, y - 0.5)
    angle = math.atan2(y - 0.5, x - 0.5)
    return 0.22 <= r <= 0.32 and -math.pi <= angle <= 0.15


def note_lines(x, y):
    return rect(0.3, 0.3, 0.7, 0.8)(x, y) and int(y * 32) % 6 == 0


def main():
    pictures = {
        'ProgressionStart.bmp': ([(triangle((0.28, 0.18), (0.28, 0.82), (0.82, 0.5)), GREEN)], PAPER),
        'ProgressionTake.bmp': ([(plate_frame, DARK), (rect(0.44, 0.05, 0.56, 0.45), BLUE),
                                 (triangle((0.3, 0.42), (0.7, 0.42), (0.5, 0.62)), BLUE)], PAPER),
        'ProgressionStop.bmp': ([(rect(0.22, 0.22, 0.78, 0.78), RED)], PAPER),
        'ProgressionEditNotes.bmp': ([(rect(0.2, 0.12, 0.8, 0.88), DARK), (rect(0.24, 0.16, 0.76, 0.84), LIGHT),
                                      (note_lines, DARK)], PAPER),
        'ProgressionImageOperations.bmp': ([(rect(0.1, 0.2, 0.9, 0.8), DARK), (disc(0.35, 0.4, 0.1), YELLOW),
                                            (triangle((0.3, 0.75), (0.6, 0.4), (0.85, 0.75)), LIGHT)], SILVER),
        'ProgressionRotate.bmp': ([(arc, BLUE), (triangle((0.7, 0.5), (0.94, 0.5), (0.82, 0.72)), BLUE)], SILVER),
        'ProgressionFlipVertical.bmp': ([(triangle((0.2, 0.45), (0.8, 0.45), (0.5, 0.1)), DARK),
                                         (triangle((0.2, 0.55), (0.8, 0.55), (0.5, 0.9)), LIGHT),
                                         (rect(0.1, 0.48, 0.9, 0.52), BLUE)], SILVER),
        'ProgressionFlipHorizontal.bmp': ([(triangle((0.45, 0.2), (0.45, 0.8), (0.1, 0.5)), DARK),
                                           (triangle((0.55, 0.2), (0.55, 0.8), (0.9, 0.5)), LIGHT),
                                           (rect(0.48, 0.1, 0.52, 0.9), BLUE)], SILVER),
        'ProgressionInvert.bmp': ([(rect(0.15, 0.2, 0.5, 0.8), DARK), (rect(0.5, 0.2, 0.85, 0.8), LIGHT)], SILVER),
    }
    for name, (layers, back) in pictures.items():
        write_bmp(os.path.join(HERE, name), SIZE, SIZE, draw(layers, back))


if __name__ == '__main__':
    main()
