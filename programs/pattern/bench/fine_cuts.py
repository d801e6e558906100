#!/usr/bin/env python3
"""Inputs of a yelsor run on finely sampled cuts, for timing the program.

    fine_cuts.py FOLDER [STEP]

writes into FOLDER:
  fine.cut    four two-sided TICRA cuts at azimuths 0, 45, 90 and 135
              degrees, polar angle -180 to 180 in steps of STEP degrees
              (default 0.1: 3601 points a cut), POLKIND 1, the field of a
              linearly polarized element with a main beam, a side lobe and
              a phase that turns with the polar angle;
  fine.ans    the answer file: no plots, that cut file at 10 GHz, cuts 0 to
              135 in 4, polarization 7, switch spacing 5, 3 planes, the
              resistance file fine.rnm, no further cut file;
  fine.keys   the keyboard: answer file mode, fine.ans, and the spacing
              sweep 0 to 4.95 by 0.05 (100 spacings, every one below the
              switch spacing: 300 pattern integrals).
Run it as   yelsor < fine.keys   in FOLDER.
"""
import math
import os
import sys


def field(theta_deg):
    """Amplitude and phase (radians) of the element at polar angle |theta|."""
    t = math.radians(abs(theta_deg))
    main = 2.0 * math.cos(t / 2.0) ** 6
    lobe = 0.15 * math.sin(3.0 * t) ** 2
    return main + lobe + 0.02, 0.8 * math.sin(t)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    folder = sys.argv[1]
    step = float(sys.argv[2]) if len(sys.argv) == 3 else 0.1
    points = int(round(360.0 / step)) + 1
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "fine.cut"), "w") as cut:
        for phi in (0.0, 45.0, 90.0, 135.0):
            c, s = math.cos(math.radians(phi)), math.sin(math.radians(phi))
            cut.write("Fine cut at phi = %.1f deg\n" % phi)
            cut.write("-180.0 %g %d %.1f 1 1 2\n" % (step, points, phi))
            for j in range(points):
                a, p = field(-180.0 + j * step)
                re, im = a * math.cos(p), a * math.sin(p)
                # E-theta = f cos(phi), E-phi = -f sin(phi) on both sides of
                # the pole (the cut's own unit vectors turn with it).
                cut.write(" %.7E %.7E %.7E %.7E\n" % (re * c, im * c, -re * s, -im * s))
    with open(os.path.join(folder, "fine.ans"), "w") as ans:
        ans.write("n\nfine.cut\n10.0\n0,135,4\n7\n5\n3\nfine.rnm\nn\n")
    with open(os.path.join(folder, "fine.keys"), "w") as keys:
        keys.write("2\nfine.ans\n0,4.95,0.05\n")


if __name__ == "__main__":
    main()
