#!/usr/bin/python3
"""Draws the program's pictures: the colour-key illustration and the two program icons.

Run with Debian's Python (it needs python3-pil):
    /usr/bin/python3 shell/resources/draw_resources.py
It rewrites colour_key.bmp, vellumar.ico and vellumar_small.ico beside this script.
"""
import math
import os
import struct

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
YELLOW = (255, 216, 0)
RED = (224, 0, 0)
GREEN = (0, 176, 0)


def star_points(cx, cy, outer, inner, tips=5):
    """The corners of a star with `tips` points, the first one straight up."""
    points = []
    for i in range(tips * 2):
        radius = outer if i % 2 == 0 else inner
        angle = -math.pi / 2 + i * math.pi / tips
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return points


def draw_star_outline(draw, cx, cy, outer, inner, width):
    points = star_points(cx, cy, outer, inner)
    draw.line(points + [points[0]], fill=YELLOW, width=width, joint="curve")


def draw_arrow(draw, tail, head, width):
    """A straight arrow from `tail` to `head` with a filled triangular point."""
    dx, dy = head[0] - tail[0], head[1] - tail[1]
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    point_len, point_half = 9.0, 6.0
    base = (head[0] - ux * point_len, head[1] - uy * point_len)
    draw.line([tail, base], fill=RED, width=width)
    draw.polygon([head,
                  (base[0] - uy * point_half, base[1] + ux * point_half),
                  (base[0] + uy * point_half, base[1] - ux * point_half)], fill=RED)


def draw_colour_key_panels():
    """300 x 90, 24 bits: two panels on black that show which colours the corner key removes.

    Left: a yellow star outline on white; the red arrow points at the white inside the star,
    which has the corner's colour and so turns transparent too. Right: the same star on green
    with a white inside; only the green, the corner's colour, turns transparent.
    """
    image = Image.new("RGB", (300, 90), BLACK)
    draw = ImageDraw.Draw(image)
    panels = [(8, 4, 142, 86, WHITE), (158, 4, 292, 86, GREEN)]
    for left, top, right, bottom, background in panels:
        draw.rectangle([left, top, right, bottom], fill=background)
        cx, cy = (left + right) / 2, (top + bottom) / 2 + 3
        if background != WHITE:
            draw.polygon(star_points(cx, cy, 36, 15), fill=WHITE)
        draw_star_outline(draw, cx, cy, 36, 15, 3)
    left_cx, left_cy = (8 + 142) / 2, (4 + 86) / 2 + 3
    draw_arrow(draw, (16, 80), (left_cx - 4, left_cy + 2), 3)
    return image


def draw_icon_picture(size):
    """The program's picture: a star on a board held up by a post, on a sky-blue tile."""
    scale = size / 32.0
    image = Image.new("RGB", (size, size), (64, 160, 224))
    draw = ImageDraw.Draw(image)
    s = lambda v: v * scale
    draw.rectangle([s(14), s(22), s(17) - 1, s(31)], fill=(96, 64, 32))
    draw.rectangle([s(3), s(3), s(29) - 1, s(23) - 1], fill=WHITE, outline=(32, 32, 32))
    draw.polygon(star_points(s(16), s(13.5), s(8.5), s(3.6)), fill=YELLOW, outline=(160, 112, 0))
    return image


def icon_entry_image(image):
    """One icon image in the 256-colour DIB form: header, palette, pixels, AND mask."""
    size = image.size[0]
    indexed = image.quantize(colors=256, dither=Image.Dither.NONE)
    palette = indexed.getpalette()[:256 * 3]
    palette += [0] * (256 * 3 - len(palette))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    quads = b"".join(bytes((palette[i * 3 + 2], palette[i * 3 + 1], palette[i * 3], 0))
                     for i in range(256))
    rows = []
    for y in reversed(range(size)):
        row = bytes(indexed.getpixel((x, y)) for x in range(size))
        rows.append(row + b"\0" * ((4 - len(row) % 4) % 4))
    mask_row_bytes = ((size + 31) // 32) * 4
    mask = b"\0" * (mask_row_bytes * size)  # every pixel opaque
    return header + quads + b"".join(rows) + mask


def write_icon(path, image):
    body = icon_entry_image(image)
    size = image.size[0]
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 8, len(body), 6 + 16)
    with open(path, "wb") as out:
        out.write(directory + entry + body)


def main():
    draw_colour_key_panels().save(os.path.join(HERE, "colour_key.bmp"), "BMP")
    write_icon(os.path.join(HERE, "vellumar.ico"), draw_icon_picture(32))
    write_icon(os.path.join(HERE, "vellumar_small.ico"), draw_icon_picture(16))


if __name__ == "__main__":
    main()
