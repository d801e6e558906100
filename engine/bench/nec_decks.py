#!/usr/bin/env python3
"""NEC-2 input decks for a timing peer of the vee-dipole sweeps: two vee
dipoles over a perfect ground at each spacing of a sweep, in the array
planes 0 and 90 degrees, one deck per geometry.

    engine/bench/nec_decks.py OUTDIR [FIRST LAST STEP]

Default sweep: 0.25 to 75 wavelengths by 0.25 (300 spacings) at 1 GHz.
Each vee: a 15 cm dipole of 0.2 cm diameter (two 7.5 cm arms tilted 30
degrees from the horizontal, fed across a short middle wire), 7.5 cm over
the ground.  The decks serve to time a run per geometry; they do not
reproduce the programs' crossed-vee feeds.
"""
import math
import os
import sys

WAVELENGTH = 0.299792458  # m at 1 GHz
HEIGHT, ARM, TILT, RADIUS, GAP = 0.075, 0.075, math.radians(30.0), 0.001, 0.004


def vee(tag, x, y):
    """Three GW cards: the arms and the feed wire of a vee centred at (x, y)."""
    h = GAP / 2
    dx, dz = ARM * math.cos(TILT), ARM * math.sin(TILT)
    z = HEIGHT
    return [
        'GW %d 10 %.6f %.6f %.6f %.6f %.6f %.6f %.6f' % (tag, x - h - dx, y, z - dz, x - h, y, z, RADIUS),
        'GW %d 1 %.6f %.6f %.6f %.6f %.6f %.6f %.6f' % (tag + 1, x - h, y, z, x + h, y, z, RADIUS),
        'GW %d 10 %.6f %.6f %.6f %.6f %.6f %.6f %.6f' % (tag + 2, x + h, y, z, x + h + dx, y, z - dz, RADIUS),
    ]


def deck(spacing, plane):
    d = spacing * WAVELENGTH
    x2, y2 = (d, 0.0) if plane == 0 else (0.0, d)
    lines = ['CM two vee dipoles over a perfect ground, spacing %.2f wavelengths, plane %d' % (spacing, plane), 'CE']
    lines += vee(1, 0.0, 0.0) + vee(4, x2, y2)
    lines += ['GE 1', 'GN 1', 'FR 0 1 0 0 1000.0 0', 'EX 0 2 1 0 1.0 0.0', 'XQ', 'EN']
    return '\n'.join(lines) + '\n'


def main():
    out = sys.argv[1]
    first, last, step = (float(a) for a in sys.argv[2:5]) if len(sys.argv) >= 5 else (0.25, 75.0, 0.25)
    os.makedirs(out, exist_ok=True)
    n = int(round((last - first) / step)) + 1
    for i in range(n):
        s = first + i * step
        for plane in (0, 90):
            with open(os.path.join(out, 'vee_%03d_%02d.nec' % (i, plane)), 'w') as f:
                f.write(deck(s, plane))


if __name__ == '__main__':
    main()
