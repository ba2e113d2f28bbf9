#!/usr/bin/python3
"""Decodes pictures with Pillow into raw RGBA, as a reference for the readers' tests.

Usage: pil_rgba.py FORMAT LIST
LIST holds one "input<TAB>output" pair a line. For every input that Pillow decodes, the output
file gets the width and the height (little-endian, 32 bits each) and then width * height pixels
of red, green, blue, alpha, top row first. Inputs Pillow cannot decode get no output file.

The pixels follow the readers' rules where they differ from Pillow's defaults:
- PNG: the transparency chunk is applied to palette pictures only; 16-bit samples keep their
  high byte.
- BMP: the fourth byte of a 32-bit pixel is its alpha, also where Pillow ignores it.
- JPEG: every pixel is opaque.
- TGA: ImageMagick decodes instead of Pillow, which misreads run-length packets that run on
  from one row into the next; -auto-orient puts files stored bottom row first upright.
"""
import struct
import subprocess
import sys

from PIL import Image, ImageFile

ImageFile.LOAD_TRUNCATED_IMAGES = True


def png_rgba(image):
    if image.mode in ("P", "PA"):
        return image.convert("RGBA").tobytes()
    image.info.pop("transparency", None)
    if image.mode in ("I", "I;16", "I;16B", "I;16L"):
        out = bytearray()
        for value in image.getdata():
            grey = (value >> 8) & 0xFF
            out += bytes((grey, grey, grey, 255))
        return bytes(out)
    return image.convert("RGBA").tobytes()


def bmp_alpha(path, width, height):
    """The fourth byte of each pixel of an uncompressed 32-bit file, top row first."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    stride = (width * 4 + 3) & ~3
    alpha = bytearray()
    for y in range(height):
        row = offset + (height - 1 - y) * stride
        alpha += data[row + 3:row + width * 4:4]
    return alpha


def bmp_rgba(image, path):
    bits = struct.unpack_from("<H", open(path, "rb").read(30), 28)[0]
    rgba = bytearray(image.convert("RGBA").tobytes())
    if bits == 32 and image.mode != "RGBA":
        rgba[3::4] = bmp_alpha(path, image.width, image.height)
    return bytes(rgba)


def jpeg_rgba(image):
    return image.convert("RGB").convert("RGBA").tobytes()


def tga_with_magick(path):
    size = subprocess.run(["/usr/bin/identify", "-format", "%w %h", path],
                          check=True, capture_output=True, text=True).stdout.split()
    pixels = subprocess.run(["/usr/bin/convert", path, "-auto-orient", "-depth", "8", "rgba:-"],
                            check=True, capture_output=True).stdout
    return int(size[0]), int(size[1]), pixels


def decode(kind, path):
    if kind == "tga":
        return tga_with_magick(path)
    image = Image.open(path)
    image.load()
    if kind == "png":
        pixels = png_rgba(image)
    elif kind == "bmp":
        pixels = bmp_rgba(image, path)
    elif kind == "jpeg":
        pixels = jpeg_rgba(image)
    else:
        pixels = image.convert("RGBA").tobytes()
    return image.width, image.height, pixels


def main():
    kind, listing = sys.argv[1], sys.argv[2]
    with open(listing, encoding="utf-8") as f:
        pairs = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    for source, target in pairs:
        try:
            width, height, pixels = decode(kind, source)
        except Exception as error:  # any decoder failure: no reference for this file
            print(f"{source}: {error}", file=sys.stderr)
            continue
        with open(target, "wb") as out:
            out.write(struct.pack("<II", width, height))
            out.write(pixels)
    return 0


if __name__ == "__main__":
    sys.exit(main())
