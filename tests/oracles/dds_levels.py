#!/usr/bin/python3
"""Reads a DDS texture independently of the program and checks its mip levels with numpy.

Usage: dds_levels.py FILE [REFERENCE]

Parses the header (magic, sizes, flags, pixel format, level count) and every level: 32-bit
BGRA levels as they are stored, BC1 (DXT1) and BC3 (DXT5) levels through Pillow's BCn decoder.
Pillow's DDS plugin and ImageMagick also decode level 0, which must equal this script's own
reading of it (for compressed files, Pillow's BCn decoder's).
Prints one line per fact:

  format BGRA32|DXT1|DXT5
  size WIDTH HEIGHT
  levels COUNT
  pillow-level0 same|different|unreadable
  magick-level0 same|different|unreadable
  level INDEX WIDTH HEIGHT MAXDIFF
  psnr INDEX DECIBELS
  psnr all DECIBELS

MAXDIFF is the largest difference, over every channel of every texel, between the level and
an average of the level above computed here: alpha the mean of the texels above; colour their
colours' mean weighted by alpha (premultiplied), the plain mean where they are all transparent
(`-` for level 0, and for compressed levels, whose error hides it). With a REFERENCE (the
uncompressed DDS of the same picture), each level's PSNR against the reference's level over the
four channels, and over every level together. Errors go to standard error with exit code 1.
"""
import math
import struct
import subprocess
import sys

import numpy as np
from PIL import Image

DDPF_FOURCC = 0x4
DDPF_RGB = 0x40
DDSD_MIPMAPCOUNT = 0x20000


def fail(message):
    sys.stderr.write(f"dds_levels: {message}\n")
    sys.exit(1)


def read_levels(path):
    data = open(path, "rb").read()
    if len(data) < 128 or data[:4] != b"DDS ":
        fail(f"{path}: not a DDS file")
    (size, flags, height, width, _pitch, _depth, mips) = struct.unpack_from("<7I", data, 4)
    if size != 124:
        fail(f"{path}: header size {size}")
    (pf_size, pf_flags, fourcc, bits, red, green, blue, alpha) = struct.unpack_from(
        "<2I4s5I", data, 76)
    if pf_size != 32:
        fail(f"{path}: pixel format size {pf_size}")
    count = mips if flags & DDSD_MIPMAPCOUNT else 1
    if pf_flags & DDPF_FOURCC:
        kind = fourcc.decode("ascii", "replace")
        if kind not in ("DXT1", "DXT5"):
            fail(f"{path}: four-character code {kind}")
    elif pf_flags & DDPF_RGB:
        if (bits, red, green, blue, alpha) != (32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000):
            fail(f"{path}: not 32-bit BGRA")
        kind = "BGRA32"
    else:
        fail(f"{path}: pixel format flags {pf_flags:#x}")
    levels = []
    offset = 128
    w, h = width, height
    for _ in range(count):
        if kind == "BGRA32":
            length = w * h * 4
        else:
            block = 8 if kind == "DXT1" else 16
            bw, bh = (w + 3) // 4, (h + 3) // 4
            length = bw * bh * block
        if offset + length > len(data):
            fail(f"{path}: level {len(levels)} ends past the file")
        if kind == "BGRA32":
            raw = np.frombuffer(data, np.uint8, length, offset).reshape(h, w, 4)
            rgba = raw[:, :, [2, 1, 0, 3]].copy()
        else:
            n = 1 if kind == "DXT1" else 3
            image = Image.frombytes("RGBA", (bw * 4, bh * 4), data[offset:offset + length],
                                    "bcn", n, kind)
            rgba = np.asarray(image, np.uint8)[:h, :w].copy()
        levels.append(rgba)
        offset += length
        w, h = max(1, w // 2), max(1, h // 2)
    if offset != len(data):
        fail(f"{path}: {len(data) - offset} bytes after the last level")
    return kind, width, height, levels


def premultiplied_average(above):
    h, w, _ = above.shape
    sy, sx = (2 if h > 1 else 1), (2 if w > 1 else 1)
    blocks = above[:h // sy * sy, :w // sx * sx].astype(np.float64)
    blocks = blocks.reshape(h // sy, sy, w // sx, sx, 4)
    alpha = blocks[..., 3].sum(axis=(1, 3))
    weighted = (blocks[..., :3] * blocks[..., 3:4]).sum(axis=(1, 3))
    plain = blocks[..., :3].mean(axis=(1, 3))
    with np.errstate(invalid="ignore", divide="ignore"):
        colour = np.where(alpha[..., None] > 0, weighted / alpha[..., None], plain)
    mean_alpha = alpha / (sy * sx)
    return np.concatenate([colour, mean_alpha[..., None]], axis=2)


def psnr(a, b):
    mse = np.mean((a.astype(np.float64) - b.astype(np.float64)) ** 2)
    return math.inf if mse == 0 else 10 * math.log10(255.0 ** 2 / mse)


def main():
    if len(sys.argv) not in (2, 3):
        fail("usage: dds_levels.py FILE [REFERENCE]")
    kind, width, height, levels = read_levels(sys.argv[1])
    print(f"format {kind}")
    print(f"size {width} {height}")
    print(f"levels {len(levels)}")
    try:
        pillow = np.asarray(Image.open(sys.argv[1]).convert("RGBA"), np.uint8)
        same = pillow.shape == levels[0].shape and np.array_equal(pillow, levels[0])
        print(f"pillow-level0 {'same' if same else 'different'}")
    except Exception:  # Pillow refusing the file is a result, not an error of this script
        print("pillow-level0 unreadable")
    height, width = levels[0].shape[:2]
    magick = subprocess.run(["convert", f"{sys.argv[1]}[0]", "-depth", "8", "rgba:-"],
                            capture_output=True, check=False)
    if magick.returncode != 0 or len(magick.stdout) < width * height * 4:
        print("magick-level0 unreadable")
    else:
        decoded = np.frombuffer(magick.stdout, np.uint8, width * height * 4)
        same = np.array_equal(decoded.reshape(height, width, 4), levels[0])
        print(f"magick-level0 {'same' if same else 'different'}")
    for index, level in enumerate(levels):
        h, w, _ = level.shape
        if index == 0 or kind != "BGRA32":
            print(f"level {index} {w} {h} -")
            continue
        expected = premultiplied_average(levels[index - 1])
        diff = np.abs(level.astype(np.float64) - expected).max()
        print(f"level {index} {w} {h} {diff:.3f}")
    if len(sys.argv) == 3:
        _, _, _, reference = read_levels(sys.argv[2])
        if len(reference) != len(levels):
            fail("the reference has another number of levels")
        for index, (level, ref) in enumerate(zip(levels, reference)):
            print(f"psnr {index} {psnr(level, ref):.2f}")
        every = np.concatenate([l.reshape(-1) for l in levels])
        every_ref = np.concatenate([r.reshape(-1) for r in reference])
        print(f"psnr all {psnr(every, every_ref):.2f}")


if __name__ == "__main__":
    main()
