#!/usr/bin/env python3
"""Writes the controls' bitmaps into this folder:
- OkButton.bmp, CancelButton.bmp: 32 x 32 icons of the help buttons, a green
  tick and a red cross on white, 24-bit (white, so that the embossed look
  of a disabled button shows the mark alone);
- CheckBoxChecked.bmp, CheckBoxUnchecked.bmp: 13 x 13 check-box images,
  8-bit with a colour table, because the check box maps their colours to the
  system's: grey 0x808080 shadow, silver face, white highlight, cyan
  (0x00FFFF) the box's inside and teal (0x008080) the tick."""
import math
import os
import struct

PAPER = (255, 255, 255)


def write_bmp(path, width, height, pixel_rows, palette=None):
    """pixel_rows: top row first; RGB tuples (24-bit) or palette indexes."""
    bits = 8 if palette else 24
    row_bytes = width * (1 if palette else 3)
    stride = (row_bytes + 3) // 4 * 4
    data = bytearray()
    for row in reversed(pixel_rows):  # bottom-up
        line = bytearray()
        for p in row:
            line += bytes([p]) if palette else bytes((p[2], p[1], p[0]))
        data += line + bytes(stride - len(line))
    table = b''.join(bytes((b, g, r, 0)) for (r, g, b) in (palette or []))
    colours = len(palette) if palette else 0
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, len(data), 2835, 2835, colours, colours)
    offset = 14 + len(header) + len(table)
    with open(path, 'wb') as f:
        f.write(struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset) + header + table + data)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def stroked_icon(size, strokes, width, colour, shade):
    """Round-capped strokes, antialiased by 4 x 4 supersampling, with a darker
    rim so that the mark stands out."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            cover = rim = 0
            for sy in range(4):
                for sx in range(4):
                    px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                    d = min(segment_distance(px, py, *s) for s in strokes)
                    if d <= width / 2:
                        cover += 1
                        if d > width / 2 - 1.2:
                            rim += 1
            fill = tuple(c * (16 - rim) / 16 + s * rim / 16 for c, s in zip(colour, shade)) if cover else colour
            a = cover / 16
            row.append(tuple(int(round(PAPER[i] * (1 - a) + fill[i] * a)) for i in range(3)))
        rows.append(row)
    return rows


def check_box(checked):
    # Palette indexes: 0 shadow, 1 face, 2 highlight, 3 black, 4 inside, 5 tick.
    palette = [(128, 128, 128), (192, 192, 192), (255, 255, 255), (0, 0, 0), (0, 255, 255), (0, 128, 128)]
    n = 13
    rows = [[4] * n for _ in range(n)]
    for i in range(n):
        rows[0][i] = rows[i][0] = 0          # outer top and left: shadow
        rows[n - 1][i] = rows[i][n - 1] = 2  # outer bottom and right: highlight
    for i in range(1, n - 1):
        rows[1][i] = rows[i][1] = 3          # inner top and left: black
        rows[n - 2][i] = rows[i][n - 2] = 1  # inner bottom and right: face
    rows[n - 1][0] = rows[0][n - 1] = 2
    rows[n - 2][1] = rows[1][n - 2] = 1
    if checked:
        # The classic seven-column tick, three pixels thick.
        for k, x in enumerate(range(3, 10)):
            top = 5 + k if k < 3 else 7 - (k - 2)
            for y in range(top, top + 3):
                rows[y][x] = 5
    return palette, rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    tick = [(8, 17, 13, 23), (13, 23, 24, 8)]
    cross = [(9, 9, 23, 23), (23, 9, 9, 23)]
    write_bmp(os.path.join(here, 'OkButton.bmp'), 32, 32, stroked_icon(32, tick, 5.0, (40, 170, 40), (0, 100, 0)))
    write_bmp(os.path.join(here, 'CancelButton.bmp'), 32, 32,
              stroked_icon(32, cross, 5.0, (215, 40, 40), (130, 0, 0)))
    for name, checked in (('CheckBoxChecked.bmp', True), ('CheckBoxUnchecked.bmp', False)):
        palette, rows = check_box(checked)
        write_bmp(os.path.join(here, name), 13, 13, rows, palette)


if __name__ == '__main__':
    main()
