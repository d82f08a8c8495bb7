#!/usr/bin/env python3
"""Writes the preferences dialog's and the about box's bitmaps into this
folder, 24-bit, antialiased by 4 x 4 supersampling:
- PrefImaging.bmp, PrefHardware.bmp, PrefMisc.bmp, PrefAbout.bmp,
  PrefFilters.bmp: 32 x 32 icons of the page buttons, the About button and
  the filters button, on white as the other help-button icons;
- AboutProduct.bmp, AboutNotice.bmp: 48 x 48 icons of the about box's
  entries, on white (the list draws them with white as the key colour);
- AboutBanner.bmp: the about box's 360 x 64 picture, the product mark and
  name on a navy gradient."""
import math
import os

from make_control_bitmaps import PAPER, segment_distance, write_bmp

NAVY = (0, 0, 128)
STEEL = (70, 100, 150)
RIM = (30, 50, 90)
IVORY = (250, 248, 235)
GREEN = (0, 150, 60)
RED = (190, 30, 30)


def rounded_box(x0, y0, x1, y1, r):
    def inside(px, py):
        qx = max(x0 + r - px, 0, px - (x1 - r))
        qy = max(y0 + r - py, 0, py - (y1 - r))
        return math.hypot(qx, qy) <= r
    return inside


def disc(cx, cy, r):
    return lambda px, py: math.hypot(px - cx, py - cy) <= r


def ellipse(cx, cy, rx, ry):
    return lambda px, py: ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2 <= 1


def strokes(segments, width):
    return lambda px, py: min(segment_distance(px, py, *s) for s in segments) <= width / 2


def polyline(points):
    return [(a[0], a[1], b[0], b[1]) for a, b in zip(points, points[1:])
            if math.hypot(b[0] - a[0], b[1] - a[1]) > 1e-6]


def arc(cx, cy, r, start, end, steps=12):
    """Points along a circle, angles in degrees, y downwards."""
    return [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
             cy - r * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


def polygon(points):
    def inside(px, py):
        hit = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside


def render(width, height, layers, background=lambda x, y: PAPER):
    """layers: (inside test, colour) pairs, later ones on top."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            acc = [0.0, 0.0, 0.0]
            for sy in range(4):
                for sx in range(4):
                    px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                    colour = background(px, py)
                    for test, fill in layers:
                        if test(px, py):
                            colour = fill(px, py) if callable(fill) else fill
                    for i in range(3):
                        acc[i] += colour[i]
            row.append(tuple(int(round(c / 16)) for c in acc))
        rows.append(row)
    return rows


def tooth(cx, top, scale):
    """A molar: a crown of two lobes and two roots."""
    crown = ellipse(cx, top + 5 * scale, 7 * scale, 5 * scale)
    lobes = [disc(cx - 3.5 * scale, top + 3.5 * scale, 3.6 * scale), disc(cx + 3.5 * scale, top + 3.5 * scale, 3.6 * scale)]
    roots = strokes([(cx - 4 * scale, top + 7 * scale, cx - 5 * scale, top + 16 * scale),
                     (cx + 4 * scale, top + 7 * scale, cx + 5 * scale, top + 16 * scale)], 4 * scale)
    return lambda px, py: crown(px, py) or roots(px, py) or any(l(px, py) for l in lobes)


def save(name, width, height, rows):
    write_bmp(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), width, height, rows)


def imaging_icon():
    # An x-ray film with a tooth on it.
    return render(32, 32, [(rounded_box(3, 2, 29, 30, 3), RIM), (rounded_box(4.5, 3.5, 27.5, 28.5, 2), (40, 60, 90)),
                           (tooth(16, 6.5, 1.1), IVORY)])


def hardware_icon():
    # The plate scanner: a box with its slot and a green lamp.
    return render(32, 32, [(rounded_box(2, 9, 30, 26, 3), RIM), (rounded_box(3.5, 10.5, 28.5, 24.5, 2), STEEL),
                           (rounded_box(7, 12.5, 25, 14.5, 1), (20, 30, 50)), (disc(24.5, 20.5, 2), GREEN),
                           (rounded_box(9, 4, 23, 12, 1), (225, 225, 215))])


def misc_icon():
    # Three sliders.
    layers = []
    for y, knob in ((8, 20), (16, 10), (24, 17)):
        layers.append((strokes([(5, y, 27, y)], 2.5), RIM))
        layers.append((disc(knob, y, 3.6), RIM))
        layers.append((disc(knob, y, 2.4), (120, 160, 210)))
    return render(32, 32, layers)


def about_icon():
    return render(32, 32, [(disc(16, 16, 13.5), RIM), (disc(16, 16, 12), (40, 90, 170)), (disc(16, 9.5, 2.2), PAPER),
                           (strokes([(16, 14.5, 16, 23.5)], 3.6), PAPER)])


def filters_icon():
    # A funnel over a drop.
    funnel = polygon([(4, 5), (28, 5), (18.5, 16), (18.5, 25), (13.5, 28), (13.5, 16)])
    inner = polygon([(6.8, 6.4), (25.2, 6.4), (17.2, 15.5), (17.2, 24.3), (14.8, 25.8), (14.8, 15.5)])
    return render(32, 32, [(funnel, RIM), (inner, (120, 160, 210))])


def product_icon():
    return render(48, 48, [(disc(24, 24, 22), NAVY), (disc(24, 24, 19.5), (30, 80, 170)), (tooth(24, 11, 1.55), IVORY)])


def notice_icon():
    # A page with lines and a red seal.
    layers = [(rounded_box(9, 4, 38, 44, 2), (120, 120, 120)), (rounded_box(10.5, 5.5, 36.5, 42.5, 1), IVORY)]
    for y in (12, 17, 22, 27):
        layers.append((strokes([(15, y, 32, y)], 1.6), (90, 90, 110)))
    layers += [(disc(30, 35, 7), (130, 10, 10)), (disc(30, 35, 5.3), RED), (disc(30, 35, 2), (230, 150, 150))]
    return render(48, 48, layers)


def banner():
    width, height = 360, 64
    # The name in stroked capitals, each letter 22 wide and 30 high.
    letters = {
        'S': [arc(11, 8, 7, 10, 270) + arc(11, 22, 7, 90, -170)],
        'E': [[(18, 1), (3, 1), (3, 29), (18, 29)], [(3, 15), (15, 15)]],
        'V': [[(2, 1), (11, 29), (20, 1)]],
        'R': [[(3, 29), (3, 1)] + arc(10, 8, 7, 90, -90) + [(3, 15)], [(10, 15), (19, 29)]],
        'I': [[(3, 1), (3, 29)]],
        'N': [[(3, 29), (3, 1), (18, 29), (18, 1)]],
    }
    segments = []
    x = 92
    for ch in "SEVRIN":
        for pts in letters[ch]:
            segments += [(ax + x, ay + 17, bx + x, by + 17) for (ax, ay, bx, by) in polyline(pts)]
        x += 12 if ch == 'I' else 27
    name = strokes(segments, 4.2)
    under = strokes([(90, 54, 336, 54)], 1.5)

    def sky(px, py):
        t = px / width
        return tuple(int(a * (1 - t) + b * t) for a, b in zip((0, 0, 90), (40, 90, 180)))

    return render(width, height, [(disc(40, 32, 26), (230, 235, 245)), (disc(40, 32, 23.5), (30, 80, 170)),
                                  (tooth(40, 18, 1.7), IVORY), (name, PAPER), (under, (150, 180, 230))], sky)


def main():
    save('PrefImaging.bmp', 32, 32, imaging_icon())
    save('PrefHardware.bmp', 32, 32, hardware_icon())
    save('PrefMisc.bmp', 32, 32, misc_icon())
    save('PrefAbout.bmp', 32, 32, about_icon())
    save('PrefFilters.bmp', 32, 32, filters_icon())
    save('AboutProduct.bmp', 48, 48, product_icon())
    save('AboutNotice.bmp', 48, 48, notice_icon())
    save('AboutBanner.bmp', 360, 64, banner())


if __name__ == '__main__':
    main()
