#!/usr/bin/python3
"""Scales an RGBA picture down by area averaging on premultiplied alpha, with numpy, as a
reference for the sprite sheet's resampler.

Usage: box_scale.py INPUT OUTPUT WIDTH HEIGHT
INPUT holds the width and the height (little-endian, 32 bits each) and the RGBA pixels, top row
first; OUTPUT gets the scaled picture in the same form. Each output pixel is the mean of the
source area it covers, every source pixel weighted by the part of it inside that area, computed
as two coverage matrices: out = Rows @ premultiplied @ Columns.T, then colour = sum / alpha.
"""
import struct
import sys

import numpy


def coverage(source, target):
    matrix = numpy.zeros((target, source))
    step = source / target
    for i in range(target):
        begin, end = i * step, (i + 1) * step
        for s in range(source):
            matrix[i, s] = max(0.0, min(end, s + 1) - max(begin, s)) / step
    return matrix


def main():
    source, target, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    data = open(source, "rb").read()
    w, h = struct.unpack_from("<II", data)
    rgba = numpy.frombuffer(data, dtype=numpy.uint8, offset=8).reshape(h, w, 4).astype(float)
    alpha = rgba[:, :, 3]
    rows, columns = coverage(h, height), coverage(w, width)
    out_alpha = rows @ alpha @ columns.T
    out = numpy.zeros((height, width, 4))
    for c in range(3):
        summed = rows @ (rgba[:, :, c] * alpha) @ columns.T
        out[:, :, c] = numpy.where(out_alpha > 0, summed / numpy.maximum(out_alpha, 1e-12), 0)
    out[:, :, 3] = out_alpha
    with open(target, "wb") as f:
        f.write(struct.pack("<II", width, height))
        f.write(numpy.clip(numpy.rint(out), 0, 255).astype(numpy.uint8).tobytes())
    return 0


if __name__ == "__main__":
    sys.exit(main())
