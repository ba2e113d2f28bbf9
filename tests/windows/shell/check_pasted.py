"""Reads the pictures the paste test saved with Pillow, an independent PNG decoder, and compares
them pixel for pixel with the pattern the test put on the clipboard.

Run as: /usr/bin/python3 check_pasted.py FOLDER
"""

import os
import sys

from PIL import Image

WIDTH, HEIGHT = 5, 3


def pattern(x, y):
    return (x * 40 % 256, (y * 60 + 10) % 256, 200, 255 - (x + y) * 30)


def main():
    folder = sys.argv[1]
    failures = 0
    for name in ("from-png.png", "from-dib.png"):
        path = os.path.join(folder, name)
        with Image.open(path) as picture:
            picture = picture.convert("RGBA")
            if picture.size != (WIDTH, HEIGHT):
                print(f"{name}: size {picture.size}", file=sys.stderr)
                failures += 1
                continue
            for y in range(HEIGHT):
                for x in range(WIDTH):
                    got = picture.getpixel((x, y))
                    if got != pattern(x, y):
                        print(f"{name}: pixel ({x}, {y}) is {got}, expected {pattern(x, y)}",
                              file=sys.stderr)
                        failures += 1
    if failures:
        return 1
    print("check_pasted: both pasted pictures hold the pattern")
    return 0


if __name__ == "__main__":
    sys.exit(main())
