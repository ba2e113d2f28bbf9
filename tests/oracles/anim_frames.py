#!/usr/bin/python3
"""Decodes every frame of an animation independently, as a reference for the frame reader's tests.

Usage: anim_frames.py DECODER INPUT OUTPUT
DECODER is "pillow" (Pillow's ImageSequence, each frame converted to RGBA) or "magick"
(ImageMagick's -coalesce, which composites GIF frames on a transparent canvas as browsers do,
where Pillow 9.4 fills an opaque GIF's first canvas and its disposal to background with the
background colour). OUTPUT gets, little-endian 32 bits each: the frame count, the width, the
height, the loop value the file declares (-1 without one), then per frame its declared
duration in milliseconds and width * height pixels of red, green, blue, alpha, top row first.
"""
import struct
import subprocess
import sys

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


def main():
    decoder, source, target = sys.argv[1:4]
    width, height, loop, frames = (pillow_frames if decoder == "pillow" else magick_frames)(source)
    with open(target, "wb") as out:
        out.write(struct.pack("<iiii", len(frames), width, height, loop))
        for duration, pixels in frames:
            out.write(struct.pack("<i", duration))
            out.write(pixels)
    return 0


if __name__ == "__main__":
    sys.exit(main())
