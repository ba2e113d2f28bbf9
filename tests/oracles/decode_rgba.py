#!/usr/bin/python3
"""Decodes a picture with an independent decoder and writes its pixels as raw RGBA.

Usage: decode_rgba.py [--magick] PICTURE OUTPUT
Prints "WIDTH HEIGHT" on standard output. Uses Pillow; with --magick, ImageMagick's convert
(with -auto-orient, which TGA files stored bottom row first need).
"""
import subprocess
import sys


def decode_with_pillow(path):
    from PIL import Image
    with Image.open(path) as image:
        rgba = image.convert("RGBA")
        return rgba.width, rgba.height, rgba.tobytes()


def decode_with_magick(path):
    size = subprocess.run(["/usr/bin/identify", "-format", "%w %h", path + "[0]"],
                          check=True, capture_output=True, text=True).stdout.split()
    pixels = subprocess.run(["/usr/bin/convert", path + "[0]", "-auto-orient", "-depth", "8",
                             "rgba:-"], check=True, capture_output=True).stdout
    return int(size[0]), int(size[1]), pixels


def main():
    args = sys.argv[1:]
    use_magick = args[:1] == ["--magick"]
    if use_magick:
        args = args[1:]
    source, output = args
    width, height, pixels = (decode_with_magick if use_magick else decode_with_pillow)(source)
    with open(output, "wb") as out:
        out.write(pixels)
    print(width, height)


if __name__ == "__main__":
    main()
