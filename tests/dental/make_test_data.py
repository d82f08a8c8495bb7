#!/usr/bin/env python3
"""Writes the definition and progression files of resources/Bin.

The host normally supplies these files; ours are small but complete, for
the tests, the stand-in host and the demo. Run from the repository root."""
import os
import struct

OUT = os.path.join("resources", "Bin")

# ---------------------------------------------------------------- outlines

MOLAR = "1 4 -5 -4 5 -4 6 5 -6 5"
PREMOLAR = "1 5 -3 -5 3 -5 4 0 2 6 -2 6"
CANINE_AT = "1 @ 0 -8 3 -2 2 6 -2 6 -3 -2 @ end"
INCISOR = "2 4 -2 -6 2 -6 3 6 -3 6 3 -1 4 1 4 0 3"


def human_adult():
    rows = ["HUMAN ADULT VERSION 2.0 REAL NONE"]
    upper_right = [MOLAR, MOLAR, MOLAR, PREMOLAR, "COPY", CANINE_AT, INCISOR, INCISOR]
    for n, shape in enumerate(upper_right, start=1):
        rows.append(f"{n} {shape}" if shape == "COPY" else f"{n} SPECIFIED {shape}")
    for n in range(9, 17):  # upper left mirrors the upper right
        rows.append(f"{n} REFLECTLR {17 - n}")
    for n in range(17, 25):  # lower left: below 16..9, i.e. both mirrors of 1..8
        rows.append(f"{n} REFLECTLRTB {n - 16}")
    for n in range(25, 33):  # lower right mirrors the upper right top to bottom
        rows.append(f"{n} REFLECTTB {33 - n}")
    return "\n".join(rows)


def human_deciduous():
    rows = ["HUMAN DECIDUOUS VERSION 2 REAL FLIPY"]
    shapes = [MOLAR, MOLAR, CANINE_AT, INCISOR, "COPY"]
    for i, shape in enumerate(shapes):
        label = chr(ord("A") + i)
        rows.append(f"{label} {shape}" if shape == "COPY" else f"{label} SPECIFIED {shape}")
    for i in range(5, 10):
        rows.append(f"{chr(ord('A') + i)} REFLECTLR {chr(ord('A') + 9 - i)}")
    for i in range(10, 15):
        rows.append(f"{chr(ord('A') + i)} REFLECTLRTB {chr(ord('A') + i - 10)}")
    for i in range(15, 20):
        rows.append(f"{chr(ord('A') + i)} REFLECTTB {chr(ord('A') + 19 - i)}")
    return "\n".join(rows)


def veterinary(species, coordinates, flip, missing=()):
    scale = 10 if coordinates == "INTEGER" else 1
    def pts(*values):
        return " ".join(str(int(v * scale)) if scale != 1 else str(v) for v in values)
    carnassial = "1 5 " + pts(-6, -3, 0, -5, 6, -3, 5, 4, -5, 4)
    premolar = "1 4 " + pts(-3, -4, 3, -4, 3, 4, -3, 4)
    canine = "1 3 " + pts(0, -9, 3, 5, -3, 5)
    incisor = "1 4 " + pts(-1.5, -4, 1.5, -4, 1.5, 4, -1.5, 4)
    rows = [f"{species} ADULT VERSION 2 {coordinates} {flip}"]
    upper_right = [carnassial, carnassial, carnassial, premolar, premolar, canine, incisor, incisor]
    for n, shape in enumerate(upper_right, start=1):
        rows.append(f"{n} S {shape}")
    for n in range(9, 17):
        rows.append(f"{n} REFLECTLR {17 - n}")
    for n in range(17, 25):
        rows.append(f"{n} S 0" if n in missing else f"{n} REFLECTLRTB {n - 16}")
    for n in range(25, 33):
        rows.append(f"{n} S 0" if n in missing else f"{n} REFLECTTB {33 - n}")
    return "\n".join(rows)


def teeth_definitions():
    parts = [
        human_adult(),
        human_deciduous(),
        veterinary("VETGENERAL", "REAL", "NONE"),
        veterinary("CANINE", "INTEGER", "FLIPX"),
        veterinary("FELINE", "REAL", "NONE", missing=(20, 29)),  # no tooth at indexes 19 and 28
        veterinary("EQUINE", "REAL", "FLIPXY", missing=(20, 29)),
    ]
    return "\n\n".join(parts) + "\n"


def body_chart():
    human = """HUMAN VERSION 2 REAL NONE
SKULL NA 1 6 -3 0 3 0 4 3 3 6 -3 6 -4 3
NECK NA 1 4 -1 6 1 6 1 8 -1 8
CHEST NA 1 4 -5 8 5 8 4 16 -4 16
ABDOMEN NA 1 4 -4 16 4 16 4 21 -4 21
PELVIS NA 1 @ -4 21 4 21 5 24 -5 24 @ end
ARM RIGHT 1 4 -8 8 -5 8 -6 20 -8 20
ARM LEFT 1 4 5 8 8 8 8 20 6 20
HAND RIGHT 1 4 -8 20 -6 20 -6 24 -8 24
HAND LEFT 1 4 6 20 8 20 8 24 6 24
LEG RIGHT 1 4 -5 24 -1 24 -1 40 -4 40
LEG LEFT 1 4 1 24 5 24 4 40 1 40
FOOT RIGHT 1 3 -4 40 -1 40 -5 42
FOOT LEFT 1 3 1 40 4 40 5 42
ENDDEFINITION
"""
    vet = """VETGENERAL VERSION 2 INTEGER FLIPY
HEAD NA 1 5 0 0 6 0 8 3 6 6 0 5
NECK NA 1 4 6 1 10 1 10 6 6 5
CHEST NA 1 4 10 1 20 1 20 9 10 9
ABDOMEN NA 1 4 20 1 28 1 28 8 20 9
PELVIS NA 1 4 28 1 32 2 32 8 28 8
LEG RIGHT 2 4 11 9 13 9 13 17 11 17 4 29 8 31 8 31 17 29 17
LEG LEFT 2 @ 14 9 16 9 16 17 14 17 @ x 4 26 8 28 8 28 17 26 17
EXTREMITY NA 1 3 32 3 38 0 32 5
ENDDEFINITION
"""
    return human + "\n" + vet

# ------------------------------------------------------------- progressions

MAGIC = 0x29859BBD


def teeth(*numbers):
    mask = 0
    for n in numbers:
        mask |= 1 << (n - 1)
    return mask


def letters(*names):
    mask = 0
    for c in names:
        mask |= 1 << (ord(c) - ord("A"))
    return mask


def entry(capture=0, permanent=0, deciduous=0, orientation=0, flags=0, chart=0):
    teeth_set = struct.pack("<IIIIQIIQ", 40, chart, 0, 0, permanent, 0, 0, deciduous)
    record = struct.pack("<IIII", 104, flags, capture, 0) + teeth_set + struct.pack("<I", orientation) + bytes(44)
    assert len(record) == 104
    return record


def text(s):
    data = s.encode("ascii")
    return struct.pack("<I", len(data)) + data


def progression(version, name, description, entries, associations=()):
    out = struct.pack("<II", MAGIC, version) + text(name) + text(description) + struct.pack("<I", len(entries))
    out += b"".join(entries)
    if version == 2:
        out += struct.pack("<I", len(associations))
        for key, value in associations:
            out += struct.pack("<Q", key) + text(value)
    return out


UP, DOWN, LEFT, RIGHT = 1, 2, 3, 4

BITE_WINGS = [
    entry(permanent=teeth(2, 3, 30, 31), orientation=RIGHT),
    entry(permanent=teeth(4, 5, 28, 29), orientation=RIGHT),
    entry(permanent=teeth(12, 13, 20, 21), orientation=LEFT),
    entry(permanent=teeth(14, 15, 18, 19), orientation=LEFT),
]


def full_mouth():
    upper = [((1, 2, 3), RIGHT), ((4, 5), RIGHT), ((6,), UP), ((7, 8, 9, 10), UP), ((11,), UP),
             ((12, 13), LEFT), ((14, 15, 16), LEFT)]
    lower = [((17, 18, 19), LEFT), ((20, 21), LEFT), ((22,), DOWN), ((23, 24, 25, 26), DOWN), ((27,), DOWN),
             ((28, 29), RIGHT), ((30, 31, 32), RIGHT)]
    entries = [entry(permanent=teeth(*t), orientation=o) for t, o in upper + lower] + BITE_WINGS
    return progression(1, "Full Mouth Series", "Eighteen shots: fourteen periapicals and four bite-wings", entries)


def orientation_map():
    entries = []
    for n in range(1, 33):
        anterior = 6 <= n <= 11 or 22 <= n <= 27
        if anterior:
            orientation = UP if n <= 16 else DOWN
        else:
            orientation = RIGHT if n <= 5 or n >= 28 else LEFT
        entries.append(entry(permanent=teeth(n), orientation=orientation))
    for i in range(20):
        c = chr(ord("A") + i)
        anterior = 2 <= i <= 7 or 12 <= i <= 17
        if anterior:
            orientation = UP if i < 10 else DOWN
        else:
            orientation = RIGHT if i < 2 or i >= 18 else LEFT
        entries.append(entry(deciduous=letters(c), orientation=orientation))
    entries += BITE_WINGS
    return progression(2, "Sensor Orientation Map", "Sensor orientation by tooth", entries)


def mixed():
    entries = [
        entry(capture=1, flags=2),
        entry(capture=0, permanent=teeth(8, 9), orientation=UP),
        entry(capture=0, deciduous=letters("K", "L"), orientation=LEFT),
        entry(capture=4),
        entry(capture=2),
        entry(capture=3, orientation=UP),
        entry(capture=5, orientation=DOWN),
    ]
    notes = [(0, "Ask for the teeth of the first shot"), (1, "Central incisors"), (4, "Any number of shots")]
    return progression(2, "Mixed Capture", "Prompted, given and continuous shots", entries, notes)


def canine():
    entries = [
        entry(permanent=teeth(6, 7, 8, 9, 10, 11), orientation=UP, chart=3),
        entry(permanent=teeth(1, 2, 3, 4), orientation=RIGHT, chart=3),
        entry(permanent=teeth(13, 14, 15, 16), orientation=LEFT, chart=3),
        entry(permanent=teeth(22, 23, 24, 25, 26, 27), orientation=DOWN, chart=3),
        entry(permanent=teeth(17, 18, 19, 20), orientation=LEFT, chart=3),
        entry(permanent=teeth(29, 30, 31, 32), orientation=RIGHT, chart=3),
    ]
    return progression(2, "Canine Survey", "Six views of a canine mouth", entries, [(0, "Incisors and canines")])


def write(name, data):
    mode = "w" if isinstance(data, str) else "wb"
    with open(os.path.join(OUT, name), mode, newline="\r\n" if mode == "w" else None) as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    write("KSP_TeethDefinition.TDF", teeth_definitions())
    write("KSP_BodyChartDefinition.TDF", body_chart())
    write("Sensor_Orientation_Map.Progression", orientation_map())
    write("Full Mouth Series.Progression", full_mouth())
    write("Bite-Wings.Progression", progression(0, "Bite-Wings", "Four bite-wings", BITE_WINGS))
    write("Mixed Capture.Progression", mixed())
    write("Canine Survey.Progression", canine())


if __name__ == "__main__":
    main()
