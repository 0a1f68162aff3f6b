#!/usr/bin/env python3
"""Writes the demo scans: synthetic Cu Kα step scans with known split Pearson VII peaks and Poisson noise."""
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
LAMBDA1, LAMBDA2 = 1.540562, 1.544390


def pearson7(x, x0, height, whm, m):
    return height / (1.0 + ((x - x0) / whm) ** 2 * (2.0 ** (1.0 / m) - 1.0)) ** m


def split_peak(x, x0, height, whm_l, whm_r, m_l, m_r):
    return pearson7(x, x0, height, whm_l, m_l) if x < x0 else pearson7(x, x0, height, whm_r, m_r)


def alpha2_position(x0):
    s = LAMBDA2 / LAMBDA1 * math.sin(math.radians(x0 / 2))
    return 2 * math.degrees(math.asin(s))


def scan(start, stop, step, peaks, background, seed):
    rng = random.Random(seed)
    n = int(round((stop - start) / step)) + 1
    rows = []
    for i in range(n):
        x = start + i * step
        y = background[0] + background[1] * x
        for (x0, h, wl, wr, ml, mr) in peaks:
            y += split_peak(x, x0, h, wl, wr, ml, mr)
            y += 0.5 * split_peak(x, alpha2_position(x0), h, wl, wr, ml, mr)
        # Poisson noise by the normal approximation, enough for a demonstration
        counts = max(0, int(round(y + rng.gauss(0.0, math.sqrt(max(y, 1.0))))))
        rows.append((x, counts))
    return rows


def write(name, rows, header):
    with open(os.path.join(HERE, name), "w", newline="\n") as f:
        for line in header:
            f.write(line + "\n")
        for x, y in rows:
            f.write("%.3f %d\n" % (x, y))


def main():
    # Two overlapping reflections of a fine-grained cubic phase.
    write("demo_two_peaks.xy",
          scan(36.0, 46.0, 0.02, [(38.40, 4200, 0.11, 0.13, 1.6, 1.4), (44.60, 2100, 0.12, 0.14, 1.5, 1.5)],
               (120.0, -0.8), 1),
          [])
    # A single asymmetric line for a quick fit.
    write("demo_single_peak.xy",
          scan(26.0, 31.0, 0.01, [(28.44, 8000, 0.06, 0.08, 2.0, 1.2)], (60.0, 0.0), 2), [])


if __name__ == "__main__":
    main()
