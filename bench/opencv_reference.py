#!/usr/bin/env python3
"""OpenCV, natively, on the plate images that bench_imaging_resize_bench
leaves in build/bench-images: the peers of our resizing and neighbourhood
figures, one a line, "opencv <operation and parameters> <median ms> -".

usage: opencv_reference.py BUILD fresh|reused [threads ...]

fresh: every call makes its result in new memory, as each of our operations
makes a new image (run with glibc's mmap threshold lowered, so that every
large block is mapped anew and its pages faulted). reused: every call writes
into a result made once before the timing, already faulted in.
"""
import math
import os
import sys
import time

import cv2
import numpy as np

WIDTH, HEIGHT = 2000, 2500
SIZES = (3, 7, 15)


def read_plates(build):
    folder = os.path.join(build, "bench-images")
    plate = np.fromfile(os.path.join(folder, "plate_12bit_2000x2500.u16"), dtype="<u2")
    grey = np.fromfile(os.path.join(folder, "plate_8bit_2000x2500.u8"), dtype=np.uint8)
    return {"12-bit": plate.reshape(HEIGHT, WIDTH), "8-bit": grey.reshape(HEIGHT, WIDTH)}


# The kernels of our convolution builders, for filter2D (rows, then columns;
# the anchor at the centre; correlation as ours).
def inverse_distance(size, value):
    cells = np.empty((size, size))
    for r in range(size):
        for c in range(size):
            cells[r, c] = value / math.sqrt((c - size * 0.5) ** 2 + (r - size * 0.5) ** 2)
    return cells


def sharpen_kernel(size, strength):
    """SharpenImage: the value plus the response of MakeSharpen."""
    cells = inverse_distance(size, -(strength / (size * size - 1.0)))
    centre = size // 2
    cells[centre, centre] = 0.0
    cells[centre, centre] = -cells.sum()
    cells[centre, centre] += 1.0
    return cells


def spacial_sharpen_kernel(size, percent):
    p = percent / 100.0
    cells = inverse_distance(size, -1.0 - p)
    centre = size // 2
    cells[centre, centre] = 0.0
    cells[centre, centre] = (2.0 / 2.0 ** p) * -cells.sum()
    total = cells.sum()
    return cells * (1.0 if total <= 1e-9 else 1.0 / total)


def gaussian_kernel(size):
    half = math.floor(size * 0.5)
    cells = np.empty((size, size))
    for r in range(size):
        for c in range(size):
            d2 = (r - half) ** 2 + (c - half) ** 2
            cells[r, c] = math.exp(-d2 / (2.0 * size * size)) * (1.0 / ((size * 2 * math.pi) * size))
    return cells / cells.sum()


def median_ms(call):
    start = time.perf_counter()
    call()
    first = (time.perf_counter() - start) * 1000.0
    runs = 3 if first > 300 else 5 if first > 60 else 11
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append((time.perf_counter() - start) * 1000.0)
    times.sort()
    return times[len(times) // 2]


def operations(image):
    """(name, call making a new result, call writing into dst) per operation."""
    replicate = cv2.BORDER_REPLICATE
    ops = []

    def add(name, fresh, reused, shape):
        ops.append((name, fresh, reused, shape))

    same = image.shape
    add("copy", lambda: image.copy(), lambda dst: np.copyto(dst, image), same)
    for label, size, interpolation in (
        ("resize 1.0", (WIDTH, HEIGHT), cv2.INTER_LINEAR),
        ("resize 0.5 INTER_AREA", (WIDTH // 2, HEIGHT // 2), cv2.INTER_AREA),
        ("resize 2.0 INTER_LINEAR", (WIDTH * 2, HEIGHT * 2), cv2.INTER_LINEAR),
        ("resize fit 200 200 INTER_AREA", (160, 200), cv2.INTER_AREA),
    ):
        add(label,
            lambda s=size, i=interpolation: cv2.resize(image, s, interpolation=i),
            lambda dst, s=size, i=interpolation: cv2.resize(image, s, dst=dst, interpolation=i),
            (size[1], size[0]))
    for k in SIZES:
        s = f"{k}x{k}"
        add(f"blur {s} (smooth 100%)",
            lambda k=k: cv2.blur(image, (k, k), borderType=replicate),
            lambda dst, k=k: cv2.blur(image, (k, k), dst=dst, borderType=replicate), same)
        add(f"GaussianBlur {s} sigma {k} (gaussian)",
            lambda k=k: cv2.GaussianBlur(image, (k, k), k, borderType=replicate),
            lambda dst, k=k: cv2.GaussianBlur(image, (k, k), k, dst=dst, borderType=replicate), same)
        for label, kernel in ((f"filter2D gaussian {s}", gaussian_kernel(k)),
                              (f"filter2D spacial sharpen {s} 50%", spacial_sharpen_kernel(k, 50)),
                              (f"filter2D sharpen {s} strength 3", sharpen_kernel(k, 3.0))):
            add(label,
                lambda kern=kernel: cv2.filter2D(image, -1, kern, borderType=replicate),
                lambda dst, kern=kernel: cv2.filter2D(image, -1, kern, dst=dst, borderType=replicate), same)
        blurred = np.empty_like(image)

        def unsharp_fresh(k=k):
            soft = cv2.GaussianBlur(image, (k, k), k, borderType=replicate)
            return cv2.addWeighted(image, 2.0, soft, -1.0, 0.0)

        def unsharp_reused(dst, k=k, soft=blurred):
            cv2.GaussianBlur(image, (k, k), k, dst=soft, borderType=replicate)
            cv2.addWeighted(image, 2.0, soft, -1.0, 0.0, dst=dst)

        add(f"unsharp {s} amount 1.0 (GaussianBlur + addWeighted)", unsharp_fresh, unsharp_reused, same)
    return ops


def main():
    build, memory = sys.argv[1], sys.argv[2]
    threads = [int(t) for t in sys.argv[3:]] or [os.cpu_count() or 1, 1]
    plates = read_plates(build)
    for form, image in plates.items():
        for name, fresh, reused, shape in operations(image):
            for n in threads:
                cv2.setNumThreads(n)
                if memory == "fresh":
                    ms = median_ms(fresh)
                else:
                    dst = np.empty(shape, dtype=image.dtype)
                    reused(dst)
                    ms = median_ms(lambda: reused(dst))
                print(f"opencv {name} {form} 2000x2500 threads {n} {memory} {ms:.3f} -", flush=True)


if __name__ == "__main__":
    main()
