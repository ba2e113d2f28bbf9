#!/usr/bin/python3
"""Decodes every frame of an animation independently, as a reference for the frame reader's tests.

Usage: anim_frames.py DECODER INPUT OUTPUT
DECODER is "pillow" (Pillow's ImageSequence, each frame converted to RGBA), "magick"
(ImageMagick's -coalesce, which composites GIF frames on a transparent canvas as browsers do,
where Pillow 9.4 fills an opaque GIF's first canvas and its disposal to background with the
background colour) or "apngdis" (the APNG disassembler, which writes each frame of an animated PNG
composited on the canvas; its frames' files are read back by Pillow). OUTPUT gets, little-endian 32 bits each: the frame count, the width, the
height, the loop value the file declares (-1 without one), then per frame its declared
duration in milliseconds and width * height pixels of red, green, blue, alpha, top row first.
"""
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

from PIL import Image, ImageSequence


def pillow_frames(path):
    image = Image.open(path)
    frames = []
    for frame in ImageSequence.Iterator(image):
        frame.load()  # a WebP frame's duration is set when the frame is loaded
        frames.append((frame.info.get("duration", 0), frame.convert("RGBA").tobytes()))
    return image.width, image.height, image.info.get("loop", -1), frames


def magick_frames(path):
    described = subprocess.run(["/usr/bin/identify", "-format", "%T %W %H %w %h\n", path],
                               check=True, capture_output=True, text=True).stdout.split("\n")
    rows = [line.split() for line in described if line.strip()]
    width, height = int(rows[0][1]), int(rows[0][2])
    pixels = subprocess.run(["/usr/bin/convert", path, "-coalesce", "-depth", "8", "rgba:-"],
                            check=True, capture_output=True).stdout
    canvas = width * height * 4
    if len(pixels) != canvas * len(rows):
        raise ValueError("ImageMagick gave %d bytes for %d frames" % (len(pixels), len(rows)))
    frames = [(int(row[0]) * 10, pixels[i * canvas:(i + 1) * canvas]) for i, row in enumerate(rows)]
    loop = Image.open(path).info.get("loop", -1)
    return width, height, loop, frames


def apngdis_frames(path):
    image = Image.open(path)
    width, height, loop = image.width, image.height, image.info.get("loop", -1)
    frames = []
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, "animation.png")
        shutil.copyfile(path, copy)
        subprocess.run(["/usr/bin/apngdis", copy, "frame"], check=True, capture_output=True)
        names = glob.glob(os.path.join(folder, "frame*.png"))
        names.sort(key=lambda name: int(re.search(r"(\d+)\.png$", name).group(1)))
        for name in names:
            with open(name[:-4] + ".txt") as described:
                numerator, denominator = re.search(r"delay=(\d+)/(\d+)", described.read()).groups()
            denominator = int(denominator) or 100
            duration = (int(numerator) * 1000 + denominator // 2) // denominator
            frames.append((duration, Image.open(name).convert("RGBA").tobytes()))
    return width, height, loop, frames


DECODERS = {"pillow": pillow_frames, "magick": magick_frames, "apngdis": apngdis_frames}


def main():
    decoder, source, target = sys.argv[1:4]
    width, height, loop, frames = DECODERS[decoder](source)
    with open(target, "wb") as out:
        out.write(struct.pack("<iiii", len(frames), width, height, loop))
        for duration, pixels in frames:
            out.write(struct.pack("<i", int(round(duration))))  # an APNG's is a float
            out.write(pixels)
    return 0


if __name__ == "__main__":
    sys.exit(main())
