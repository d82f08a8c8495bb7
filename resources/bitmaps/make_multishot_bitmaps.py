#!/usr/bin/env python3
"""Writes the pictures of the multi-shot definition dialog into this folder,
24-bit on white, antialiased by 4 x 4 supersampling: the 32 x 32 icons of
its button list, AddShot.bmp (a film with a green plus), EditShot.bmp (a
film with a pencil), DeleteShot.bmp (a film with a red cross), ShotUp.bmp
and ShotDown.bmp (blue arrows), and ShotListIcon.bmp, the 16 x 16 small
icon of every row of its shot list (a film)."""
import math
import os

from make_control_bitmaps import PAPER, segment_distance, write_bmp

HERE = os.path.dirname(os.path.abspath(__file__))
FILM = (60, 60, 60)
FILM_WINDOW = (170, 190, 210)
GREEN = (0, 150, 40)
RED = (200, 30, 30)
BLUE = (30, 70, 190)
PENCIL = (210, 150, 20)


def film(x, y):
    """A plate at the upper left: 0 outside, 1 frame, 2 exposed window."""
    if 0.08 <= x <= 0.68 and 0.1 <= y <= 0.7:
        return 2 if 0.14 <= x <= 0.62 and 0.16 <= y <= 0.64 else 1
    return 0


def plus(x, y):
    return (abs(x - 0.75) <= 0.06 and 0.52 <= y <= 0.98) or (abs(y - 0.75) <= 0.06 and 0.52 <= x <= 0.98)


def cross(x, y):
    return (segment_distance(x, y, 0.56, 0.56, 0.94, 0.94) <= 0.07
            or segment_distance(x, y, 0.94, 0.56, 0.56, 0.94) <= 0.07)


def pencil(x, y):
    return segment_distance(x, y, 0.5, 0.92, 0.92, 0.5) <= 0.08


def arrow(up):
    def inside(x, y):
        yy = y if up else 1 - y
        head = yy <= 0.5 and abs(x - 0.5) <= (yy - 0.08) * 0.95
        shaft = 0.45 <= yy <= 0.92 and abs(x - 0.5) <= 0.13
        return head or shaft
    return inside


def draw(size, layers):
    """layers: (shape, colour) pairs, later ones on top; a shape returns
    False/0 for outside, True or an index into colour for inside."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            for sy in range(4):
                for sx in range(4):
                    x, y = (px + (sx + 0.5) / 4) / size, (py + (sy + 0.5) / 4) / size
                    c = PAPER
                    for shape, colour in layers:
                        hit = shape(x, y)
                        if hit:
                            c = colour[hit - 1] if isinstance(colour, list) else colour
                    for i in range(3):
                        acc[i] += c[i]
            row.append(tuple(int(round(v / 16)) for v in acc))
        rows.append(row)
    return rows


def main():
    plate = (film, [FILM, FILM_WINDOW])
    pictures = {
        'AddShot.bmp': [plate, (plus, GREEN)],
        'EditShot.bmp': [plate, (pencil, PENCIL)],
        'DeleteShot.bmp': [plate, (cross, RED)],
        'ShotUp.bmp': [(arrow(True), BLUE)],
        'ShotDown.bmp': [(arrow(False), BLUE)],
    }
    for name, layers in pictures.items():
        write_bmp(os.path.join(HERE, name), 32, 32, draw(32, layers))
    centred = (lambda x, y: film(x * 0.8 + 0.02, y * 0.8 + 0.02), [FILM, FILM_WINDOW])
    write_bmp(os.path.join(HERE, 'ShotListIcon.bmp'), 16, 16, draw(16, [centred]))


if __name__ == '__main__':
    main()
