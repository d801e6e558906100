#!/usr/bin/env python3
"""Write the sample files of the planar-array programs into this folder.

Array files (KOLVE layout, 68-byte little-endian records):
  line8.kol     8 elements along x, 0.5 wavelength apart at 10 GHz, equal
                in-phase excitations
  square16.kol  4 x 4 elements, 0.6 wavelength apart at 10 GHz, a raised-
                cosine amplitude taper
Normalized mutual resistance files (4-byte records):
  isotropic.nmr one plane of an isotropic element, R = sin x / x with
                x = 2 pi s, spacings 0.01 to 24 wavelengths in steps of 0.01
  hertzian.nmr  two planes (0 and 90 degrees) of a short dipole along x,
                R = j0(x) + P2(cos a) j2(x), spacings 0.01 to 12 in steps of
                0.01, element gain 1.5
Answer files (<program>.ans) and the keyboard lines that run them
(<program>.keys) for morvind, tulvan, zenbor and jandro.

Run:  python3 make_samples.py   (rewrites every file it makes)
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
TWO_PI = 6.2831855


def array_file(name, freq0, elements):
    """elements: (x, y, z in wavelengths, excitation re, im, angles a, b, c)."""
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(struct.pack("<hhf", len(elements), 0, freq0) + bytes(60))
        for x, y, z, re, im, a, b, c in elements:
            rot = (1, 0, 0, 0, 1, 0, 0, 0, 1)
            f.write(struct.pack("<8f9f", TWO_PI * x, TWO_PI * y, TWO_PI * z, re, im, a, b, c, *rot))


def resistance_file(name, gain, first, step, planes):
    nspc = len(planes[0])
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(struct.pack("<fhhff", gain, nspc, len(planes), first, step))
        for plane in planes:
            f.write(struct.pack("<%df" % nspc, *plane))


def sph_j0(x):
    return math.sin(x) / x


def sph_j2(x):
    return (3.0 / x**3 - 1.0 / x) * math.sin(x) - 3.0 * math.cos(x) / x**2


def text(name, lines):
    with open(os.path.join(HERE, name), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    array_file("line8.kol", 10.0, [(0.5 * i, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0) for i in range(8)])
    square = []
    for iy in range(4):
        for ix in range(4):
            amp = (0.5 + 0.5 * math.cos(math.pi * (ix - 1.5) / 4)) * (0.5 + 0.5 * math.cos(math.pi * (iy - 1.5) / 4))
            square.append((0.6 * ix, 0.6 * iy, 0.0, amp, 0.0, 0.0, 0.0, 0.0))
    array_file("square16.kol", 10.0, square)

    spacings = [0.01 * (i + 1) for i in range(2400)]
    resistance_file("isotropic.nmr", 1.0, 0.01, 0.01, [[sph_j0(TWO_PI * s) for s in spacings]])
    spacings = [0.01 * (i + 1) for i in range(1200)]
    collinear = [sph_j0(TWO_PI * s) + sph_j2(TWO_PI * s) for s in spacings]
    side_by_side = [sph_j0(TWO_PI * s) - 0.5 * sph_j2(TWO_PI * s) for s in spacings]
    resistance_file("hertzian.nmr", 1.5, 0.01, 0.01, [collinear, side_by_side])

    # morvind: the 4 x 4 array over the short dipole, three frequencies, an
    # efficiency-weighted copy at the first.
    text("morvind.ans", ["square16.kol", "4", "hertzian.nmr", "0", "y", "9 11 1",
                         "1", "square16w.kol", "0", "0", "n"])
    text("morvind.keys", ["1", "morvind.ans"])
    # tulvan: the line over the isotropic element.
    text("tulvan.ans", ["line8.kol", "1", "isotropic.nmr", "y", "8 12 2", "0", "0", "0", "n"])
    text("tulvan.keys", ["1", "tulvan.ans"])
    # zenbor: the line over the short dipole turned by 90 degrees, a
    # descending sweep and its directivity graph.
    text("zenbor.ans", ["line8.kol", "hertzian.nmr", "90", "y", "12 8 -0.5",
                        "y", "8 12 1", "10 20 2", "zenbor.plt", "Frequency (GHz)", "Directivity (dB)",
                        "n", "n", "1 1", "1", "n",
                        "n", "n"])
    text("zenbor.keys", ["1", "zenbor.ans"])
    # jandro: the 4 x 4 array steered to 20 degrees with 4-bit phase
    # shifters, then a second beam with feed errors.
    text("jandro.ans", ["square16.kol", "square16.isp", "4", "Sample 4 x 4 array", "element_pattern",
                        "beam1.exi", "0 0 10 10", "0", "1", "20 0", "10", "y", "4", "0 0", "y",
                        "beam2.exi", "30 30 8 8", "-0.5", "0", "0.5 5", "n", "n"])
    text("jandro.keys", ["1", "jandro.ans"])


if __name__ == "__main__":
    main()
