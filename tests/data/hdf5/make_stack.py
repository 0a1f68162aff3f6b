#!/usr/bin/python3
"""Writes a NeXus stack of integrated 1D frames as azimuthal-integration tools lay it out, for the tests.

Frame k (from 0) holds one Cauchy peak at 28 + 0.002 k degrees 2θ with half width 0.06 + 0.00003 k on a
background of 50; the sample's temperature is 300 + 0.5 k and falls with --falling. Usage:
make_stack.py OUT FRAMES [--axis NAME] [--points N] [--falling] [--old-style]
"""
import sys

import h5py
import numpy as np


def main():
    out, frames = sys.argv[1], int(sys.argv[2])
    axis = sys.argv[sys.argv.index("--axis") + 1] if "--axis" in sys.argv else "2th_deg"
    points = int(sys.argv[sys.argv.index("--points") + 1]) if "--points" in sys.argv else 601
    x = np.linspace(26.0, 32.0, points)
    k = np.arange(frames)[:, None]
    position, half = 28.0 + 0.002 * k, 0.06 + 0.00003 * k
    signal = 5000.0 / (1.0 + ((x[None, :] - position) / half) ** 2) + 50.0
    temperature = 300.0 + 0.5 * np.arange(frames)
    if "--falling" in sys.argv:
        temperature = temperature[::-1]
    with h5py.File(out, "w") as f:
        entry = f.create_group("entry_0000")
        entry.attrs["NX_class"] = "NXentry"
        data = entry.create_group("integrate").create_group("results")
        data.attrs["NX_class"] = "NXdata"
        if "--old-style" in sys.argv:
            data.create_dataset("data", data=signal, chunks=(1, x.size)).attrs["axes"] = "t:" + axis
        else:
            data.attrs["signal"] = "I"
            data.attrs["axes"] = [".", axis]
            data.create_dataset("I", data=signal, chunks=(1, x.size))
        data[axis] = x
        data["t"] = 2.0 * np.arange(frames)
        sample = entry.create_group("sample")
        sample.attrs["NX_class"] = "NXsample"
        sample["temperature"] = temperature


main()
