#!/usr/bin/env python3
"""Writes the image viewer's pictures into this folder, all 32 x 32 with an
8-bit colour table:
- the tool cursors (*.cur): a black figure with a white outline, the hot
  spot where the tool acts;
- the tool-strip buttons (*.bmp): a figure on silver 0xC0C0C0, the colour
  the strips draw transparent."""
import math
import os
import struct

SIZE = 32
SILVER, BLACK, WHITE = (192, 192, 192), (0, 0, 0), (255, 255, 255)
BLUE, DARK, RED, GREEN, YELLOW, GREY = (0, 64, 160), (48, 48, 48), (200, 32, 32), (32, 150, 48), (240, 200, 0), (128, 128, 128)
PALETTE = [SILVER, BLACK, WHITE, BLUE, DARK, RED, GREEN, YELLOW, GREY]


class Canvas:
    def __init__(self, back):
        self.px = [[back] * SIZE for _ in range(SIZE)]

    def put(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def shape(self, inside, c):
        """Every pixel whose centre passes inside(x, y)."""
        for y in range(SIZE):
            for x in range(SIZE):
                if inside(x + 0.5, y + 0.5):
                    self.put(x, y, c)

    def line(self, ax, ay, bx, by, width, c):
        def near(px, py):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy or 1)))
            return math.hypot(px - ax - t * dx, py - ay - t * dy) <= width / 2.0
        self.shape(near, c)

    def ring(self, cx, cy, r, width, c):
        self.shape(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2.0, c)

    def disk(self, cx, cy, r, c):
        self.shape(lambda x, y: math.hypot(x - cx, y - cy) <= r, c)

    def box(self, l, t, r, b, c):
        self.shape(lambda x, y: l <= x <= r and t <= y <= b, c)

    def frame(self, l, t, r, b, width, c):
        self.shape(lambda x, y: l <= x <= r and t <= y <= b and
                   (x < l + width or x > r - width or y < t + width or y > b - width), c)


def arrow(cv, ax, ay, bx, by, c, width=2.5, head=5):
    cv.line(ax, ay, bx, by, width, c)
    ang = math.atan2(by - ay, bx - ax)
    for side in (-1, 1):
        a = ang + math.pi + side * 0.6
        cv.line(bx, by, bx + head * math.cos(a), by + head * math.sin(a), width, c)


def magnifier(cv, c, sign=None):
    cv.ring(13, 13, 8, 3, c)
    cv.line(19, 19, 28, 28, 4.5, c)
    if sign:
        cv.line(9, 13, 17, 13, 2.5, c)
        if sign == '+':
            cv.line(13, 9, 13, 17, 2.5, c)


def four_way(cv, c):
    for (bx, by) in ((16, 3), (16, 29), (3, 16), (29, 16)):
        arrow(cv, 16, 16, bx, by, c)


def gamma_curve(cv, c):
    cv.frame(4, 4, 28, 28, 1.5, GREY)
    pts = [(4 + 24 * t / 20.0, 28 - 24 * (t / 20.0) ** 0.45) for t in range(21)]
    for (a, b) in zip(pts, pts[1:]):
        cv.line(a[0], a[1], b[0], b[1], 2.5, c)


def half_disk(cv, dark, light):
    cv.disk(16, 16, 12, light)
    cv.shape(lambda x, y: math.hypot(x - 16, y - 16) <= 12 and x < 16, dark)
    cv.ring(16, 16, 12, 2, BLACK)


# Cursor figures: (draw, hot spot).
def cur_move(cv): four_way(cv, BLACK)
def cur_magnify(cv): magnifier(cv, BLACK, '+')
def cur_dripper(cv):
    cv.line(3, 28, 18, 13, 3, BLACK)
    cv.line(16, 9, 22, 15, 4, BLACK)
    cv.disk(23, 8, 5, BLACK)
def cur_cross(cv):
    cv.line(16, 2, 16, 12, 2, BLACK); cv.line(16, 20, 16, 30, 2, BLACK)
    cv.line(2, 16, 12, 16, 2, BLACK); cv.line(20, 16, 30, 16, 2, BLACK)
def cur_magnifyspot(cv):
    cv.ring(16, 16, 11, 2.5, BLACK); cv.disk(16, 16, 5, BLACK)
def cur_enhancespot(cv):
    cv.ring(16, 16, 11, 2.5, BLACK)
    cv.shape(lambda x, y: math.hypot(x - 16, y - 16) <= 8 and y < 16, BLACK)
def cur_colorizespot(cv):
    cv.ring(16, 16, 11, 2.5, BLACK)
    cv.shape(lambda x, y: math.hypot(x - 16, y - 16) <= 8 and x < 16, BLACK)
def cur_invertspot(cv):
    cv.ring(16, 16, 11, 2.5, BLACK)
    cv.shape(lambda x, y: math.hypot(x - 16, y - 16) <= 8 and (x < 16) == (y < 16), BLACK)
def cur_bc(cv):
    cv.ring(16, 16, 7, 2.5, BLACK)
    for k in range(8):
        a = k * math.pi / 4
        cv.line(16 + 10 * math.cos(a), 16 + 10 * math.sin(a), 16 + 14 * math.cos(a), 16 + 14 * math.sin(a), 2, BLACK)
def cur_gamma(cv):
    cv.line(8, 6, 16, 20, 2.5, BLACK); cv.line(24, 6, 14, 28, 2.5, BLACK)

CURSORS = {
    "Move": (cur_move, (16, 16)), "Magnify": (cur_magnify, (13, 13)), "Dripper": (cur_dripper, (3, 28)),
    "Cross": (cur_cross, (16, 16)), "MagnifySpot": (cur_magnifyspot, (16, 16)),
    "EnhanceSpot": (cur_enhancespot, (16, 16)), "ColorizeSpot": (cur_colorizespot, (16, 16)),
    "InvertSpot": (cur_invertspot, (16, 16)), "BrightnessContrast": (cur_bc, (16, 16)),
    "Gamma": (cur_gamma, (16, 16)),
}


def btn_freezoom(cv):
    magnifier(cv, BLUE)
    cv.line(7, 11, 11, 11, 2, BLACK); cv.line(9, 9, 9, 13, 2, BLACK); cv.line(15, 15, 19, 15, 2, BLACK)
def btn_zoomout(cv): magnifier(cv, BLUE, '-')
def btn_zoomin(cv): magnifier(cv, BLUE, '+')
def btn_zoomtofit(cv):
    cv.frame(8, 8, 24, 24, 2, BLUE)
    for (ax, ay, bx, by) in ((10, 10, 3, 3), (22, 10, 29, 3), (10, 22, 3, 29), (22, 22, 29, 29)):
        arrow(cv, bx, by, ax, ay, BLACK, 2, 4)
def btn_fullscreen(cv):
    cv.frame(3, 6, 29, 24, 2, DARK); cv.box(5, 8, 27, 22, WHITE); cv.line(12, 28, 20, 28, 2, DARK)
    arrow(cv, 16, 15, 8, 10, BLUE, 2, 4); arrow(cv, 16, 15, 24, 20, BLUE, 2, 4)
def btn_fullscreenexit(cv):
    cv.frame(3, 6, 29, 24, 2, DARK); cv.box(5, 8, 27, 22, WHITE); cv.line(12, 28, 20, 28, 2, DARK)
    cv.line(10, 10, 22, 20, 3, RED); cv.line(22, 10, 10, 20, 3, RED)
def btn_bc(cv): half_disk(cv, BLACK, WHITE)
def btn_gamma(cv): gamma_curve(cv, BLUE)
def btn_spotmag(cv):
    cv.disk(16, 16, 10, WHITE)
    cv.disk(16, 16, 5, BLUE)
    cv.ring(16, 16, 12, 2.5, BLACK)
def btn_spotenhance(cv):
    """Five bands from black to white inside the spot."""
    for k, c in enumerate((BLACK, DARK, GREY, SILVER, WHITE)):
        cv.shape(lambda x, y, k=k: math.hypot(x - 16, y - 16) <= 10 and 6 + 4 * k <= x < 10 + 4 * k, c)
    cv.ring(16, 16, 12, 2.5, BLACK)
def btn_imageop(cv):
    for y, c in ((8, RED), (16, GREEN), (24, BLUE)):
        cv.box(5, y - 2, 27, y + 2, c)
def btn_pan(cv): four_way(cv, BLUE)

BUTTONS = {
    "FREEZOOM": btn_freezoom, "ZOOMOUT": btn_zoomout, "ZOOMTOFIT": btn_zoomtofit, "ZOOMIN": btn_zoomin,
    "FULLSCREEN": btn_fullscreen, "FULLSCREENEXIT": btn_fullscreenexit, "BC": btn_bc, "GAMMA": btn_gamma,
    "SPOTMAG": btn_spotmag, "SPOTENHANCE": btn_spotenhance, "IMAGEOP": btn_imageop, "PAN": btn_pan,
}


def colour_table():
    table = PALETTE + [(0, 0, 0)] * (256 - len(PALETTE))
    return b''.join(bytes((b, g, r, 0)) for (r, g, b) in table)


def indexed_rows(cv):
    """Bottom row first, one byte a pixel."""
    return b''.join(bytes(PALETTE.index(c) for c in row) for row in reversed(cv.px))


def write_bmp(path, cv):
    data = indexed_rows(cv)
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE, 1, 8, 0, len(data), 2835, 2835, 256, 0)
    table = colour_table()
    offset = 14 + len(header) + len(table)
    with open(path, 'wb') as f:
        f.write(struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset) + header + table + data)


def write_cursor(path, cv, hot):
    """The figure's pixels black, a one-pixel white outline, the rest
    transparent through the AND mask."""
    figure = {(x, y) for y in range(SIZE) for x in range(SIZE) if cv.px[y][x] != SILVER}
    white = {(x + dx, y + dy) for (x, y) in figure for dx in (-1, 0, 1) for dy in (-1, 0, 1)} - figure
    out = Canvas(SILVER)
    mask_rows = []
    for y in range(SIZE):
        bits = 0
        for x in range(SIZE):
            if (x, y) in figure:
                out.put(x, y, BLACK)
            elif (x, y) in white and 0 <= x < SIZE and 0 <= y < SIZE:
                out.put(x, y, WHITE)
            else:
                out.put(x, y, BLACK)  # XOR 0 under an AND of 1: the screen shows through
                bits |= 1 << (SIZE - 1 - x)
        mask_rows.append(struct.pack('>I', bits))
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    image = header + colour_table() + indexed_rows(out) + b''.join(reversed(mask_rows))
    directory = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, hot[0], hot[1], len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(directory + entry + image)


here = os.path.dirname(os.path.abspath(__file__))
for name, (draw, hot) in CURSORS.items():
    cv = Canvas(SILVER)
    draw(cv)
    write_cursor(os.path.join(here, name + '.cur'), cv, hot)
for name, draw in BUTTONS.items():
    cv = Canvas(SILVER)
    draw(cv)
    write_bmp(os.path.join(here, 'Button' + name.title() + '.bmp'), cv)
