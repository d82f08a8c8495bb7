#!/usr/bin/env python3
"""Writes the pictures of the capture's selection dialogs into this folder,
32 x 32, 24-bit, antialiased by 4 x 4 supersampling: ToothControl.bmp (a
tooth on white, the teeth dialogs' chart options button), SingleImage.bmp
(one film on magenta, its key colour) and Progression.bmp (a row of three
films on magenta); and ModuleIcon.ico, the module's own icon (a tooth on
blue) that the notes dialog shows."""
import os
import struct

from make_control_bitmaps import PAPER, write_bmp

SIZE = 32
HERE = os.path.dirname(os.path.abspath(__file__))
MAGENTA = (255, 0, 255)
IVORY = (250, 246, 230)
ENAMEL_RIM = (120, 110, 90)
FILM = (40, 40, 40)


def tooth(px, py):
    """Inside a molar-like crown with two roots."""
    x, y = px / SIZE, py / SIZE
    crown = 0.2 <= x <= 0.8 and 0.12 <= y <= 0.55 and not (y < 0.2 and 0.42 < x < 0.58)
    roots = 0.55 < y <= 0.9 and (0.24 <= x <= 0.42 or 0.58 <= x <= 0.76) and abs(x - 0.5) > 0.08 + (y - 0.55) * 0.1
    return crown or roots


def films(count):
    def inside(px, py):
        x, y = px / SIZE, py / SIZE
        width = 0.8 / count
        for i in range(count):
            left = 0.1 + i * width
            if left + 0.03 <= x <= left + width - 0.03 and 0.25 <= y <= 0.75:
                return True
        return False
    return inside


def draw(shape, fill, back):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            cover = sum(shape(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) for sy in range(4) for sx in range(4))
            a = cover / 16
            row.append(tuple(int(round(back[i] * (1 - a) + fill[i] * a)) for i in range(3)))
        rows.append(row)
    return rows


def write_icon(path, rows):
    """A 32 x 32 32-bit icon, rows bottom up, with an all-opaque mask."""
    pixels = b''.join(bytes((b, g, r, 255)) for row in reversed(rows) for (r, g, b) in row)
    mask = bytes(SIZE * SIZE // 8)
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    directory = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, 1, 32, len(image), 22)
    with open(path, 'wb') as out:
        out.write(directory + image)


def main():
    write_bmp(os.path.join(HERE, 'ToothControl.bmp'), SIZE, SIZE, draw(tooth, ENAMEL_RIM, PAPER))
    write_bmp(os.path.join(HERE, 'SingleImage.bmp'), SIZE, SIZE, draw(films(1), FILM, MAGENTA))
    write_bmp(os.path.join(HERE, 'Progression.bmp'), SIZE, SIZE, draw(films(3), FILM, MAGENTA))
    write_icon(os.path.join(HERE, 'ModuleIcon.ico'), draw(tooth, IVORY, (0, 0, 128)))


if __name__ == '__main__':
    main()
