#!/usr/bin/python3
"""Renders the README's before/after picture of --edge-fill and --fit-outline, and of own mip levels.

Usage: docs/render_clean_edges.py VELLUMAR OUTPUT.png

A cut-out sign (a plate on a green background the colour key clears) is converted by the
command-line program VELLUMAR: plain (--convert=png --color-key), with --edge-fill
--fit-outline, and as a DDS with its own mip levels (--convert=dds --edge-fill --fit-outline).
Each result is drawn by a small software renderer that does what the host does with an
accessory: a PNG copy's mip levels are made by averaging 2 x 2 texels of straight (not
premultiplied) colour and alpha, a DDS copy's are the file's own; the mesh of the .x file is
drawn with bilinear sampling in the mip level that fits its screen size, blended over the
background by alpha, and every drawn pixel writes depth, transparent or not. The sign is drawn
first, in front of a grey post drawn after it, over a dark background. The top row shows the
sign near (mip level 3, enlarged four times, nearest neighbour, so the edges can be seen): plain
and with the two options. The bottom row shows it far (mip level 5, enlarged eight times): the
PNG copy with both options, whose small levels the host makes, and the DDS copy with its own.
"""
import math
import os
import re
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw

BACKGROUND = (28, 30, 40)
SCREEN = (96, 80)  # rendered size of each panel
ZOOM = 4


def make_sign(path):
    side = 512
    big = Image.new("RGB", (side * 4, side * 4), (0, 255, 0))
    draw = ImageDraw.Draw(big)
    draw.rounded_rectangle((160, 360, 1888, 1688), radius=260, fill=(150, 30, 40))
    draw.rounded_rectangle((300, 500, 1748, 1548), radius=160, fill=(235, 200, 60))
    draw.ellipse((760, 760, 1288, 1288), fill=(150, 30, 40))
    # Down-sampled with a box filter: anti-aliased edges blend the plate with the green, as a
    # drawing on a keyed background does; the key clears only the pure green.
    sign = big.resize((side, side), Image.BOX)
    sign.save(path)


def dds_levels(path):
    """The levels of an uncompressed 32-bit BGRA DDS file, as RGBA images."""
    data = open(path, "rb").read()
    height, width = int.from_bytes(data[12:16], "little"), int.from_bytes(data[16:20], "little")
    count = int.from_bytes(data[28:32], "little")
    levels, at = [], 128
    for _ in range(count):
        size = width * height * 4
        levels.append(Image.frombytes("RGBA", (width, height), data[at:at + size], "raw", "BGRA"))
        at += size
        width, height = max(1, width // 2), max(1, height // 2)
    return levels


def convert(vellumar, folder, arguments, extension="png"):
    for name in ("sign." + extension, "sign.x"):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            os.remove(path)
    subprocess.run([vellumar, "--convert=" + extension, "--color-key", *arguments, "sign.bmp"],
                   cwd=folder, check=True, capture_output=True)
    with open(os.path.join(folder, "sign.x"), encoding="cp932") as f:
        text = f.read()
    copy = os.path.join(folder, "sign." + extension)
    if extension == "dds":
        levels = dds_levels(copy)
    else:
        levels = mip_chain(Image.open(copy).convert("RGBA"))
    return levels, parse_mesh(text)


def numbers(block):
    return [float(n) for n in re.findall(r"-?\d+(?:\.\d+)?", block)]


def parse_mesh(text):
    """The quads of the accessory: four (x, y, u, v) corners each."""
    body = text[text.index("\nMesh {"):]
    values = numbers(body[:body.index("MeshMaterialList")])
    count = int(values[0])
    positions = [values[1 + i * 3:3 + i * 3] for i in range(count)]
    faces_at = 1 + count * 3
    face_count = int(values[faces_at])
    faces = [values[faces_at + 2 + i * 5:faces_at + 6 + i * 5] for i in range(face_count)]
    coords_block = body[body.index("MeshTextureCoords"):body.index("MeshVertexColors")]
    coords = numbers(coords_block)[1:]
    uvs = [coords[i * 2:i * 2 + 2] for i in range(count)]
    return [[(*positions[int(k)], *uvs[int(k)]) for k in face] for face in faces]


def mip_chain(image):
    levels = [image]
    while levels[-1].width > 1 and levels[-1].height > 1:
        src = levels[-1]
        w, h = src.width // 2, src.height // 2
        pixels = src.load()
        out = Image.new("RGBA", (w, h))
        dst = out.load()
        for y in range(h):
            for x in range(w):
                quad = [pixels[2 * x + dx, 2 * y + dy] for dx in (0, 1) for dy in (0, 1)]
                dst[x, y] = tuple((sum(p[c] for p in quad) + 2) // 4 for c in range(4))
        levels.append(out)
    return levels


def bilinear(level, u, v):
    pixels = level.load()
    x = u * level.width - 0.5
    y = v * level.height - 0.5
    x0, y0 = math.floor(x), math.floor(y)
    fx, fy = x - x0, y - y0
    result = [0.0] * 4
    for dy, wy in ((0, 1 - fy), (1, fy)):
        for dx, wx in ((0, 1 - fx), (1, fx)):
            px = min(max(x0 + dx, 0), level.width - 1)
            py = min(max(y0 + dy, 0), level.height - 1)
            p = pixels[px, py]
            for c in range(4):
                result[c] += p[c] * wx * wy
    return result


def draw_quads(frame, depth, quads, z, sample, to_screen):
    """Draws quads (corner lists of x, y, u, v) at depth z: depth test, depth write for every
    drawn pixel, colour blended by the sampled alpha."""
    pixels = frame.load()
    for quad in quads:
        corners = [(*to_screen(x, y), u, v) for x, y, u, v in quad]
        xs = [c[0] for c in corners]
        ys = [c[1] for c in corners]
        left, right = min(xs), max(xs)
        top, bottom = min(ys), max(ys)
        # The quads are axis-aligned rectangles on screen: u and v vary linearly along x and y.
        u_left = min(corners, key=lambda c: (c[0], c[1]))[2]
        u_right = max(corners, key=lambda c: (c[0], c[1]))[2]
        v_top = min(corners, key=lambda c: (c[1], c[0]))[3]
        v_bottom = max(corners, key=lambda c: (c[1], c[0]))[3]
        for sy in range(max(0, math.ceil(top - 0.5)), min(frame.height, math.ceil(bottom - 0.5))):
            for sx in range(max(0, math.ceil(left - 0.5)), min(frame.width, math.ceil(right - 0.5))):
                if depth[sy][sx] <= z:
                    continue
                fx = (sx + 0.5 - left) / (right - left)
                fy = (sy + 0.5 - top) / (bottom - top)
                r, g, b, a = sample(u_left + (u_right - u_left) * fx,
                                    v_top + (v_bottom - v_top) * fy)
                alpha = a / 255
                old = pixels[sx, sy]
                pixels[sx, sy] = tuple(round(old[i] * (1 - alpha) + (r, g, b)[i] * alpha)
                                       for i in range(3))
                depth[sy][sx] = z


def render(levels, quads, index=3, zoom=ZOOM):
    """The sign drawn with mip level `index` (512 texels across become 512 >> index pixels) on
    a panel that, enlarged `zoom` times, is as large as the near one."""
    screen = (SCREEN[0] * ZOOM // zoom, SCREEN[1] * ZOOM // zoom)
    frame = Image.new("RGB", screen, BACKGROUND)
    depth = [[math.inf] * screen[0] for _ in range(screen[1])]
    scale = (512 >> index) / (512 * 0.0015)
    to_screen = lambda x, y: (screen[0] / 2 + x * scale, screen[1] / 2 - 4 * ZOOM // zoom - y * scale)
    level = levels[index]
    draw_quads(frame, depth, quads, 1.0, lambda u, v: bilinear(level, u, v), to_screen)
    # A grey post behind the sign, drawn after it.
    post = [[(-0.05, -0.6, 0, 0), (0.05, -0.6, 1, 0), (0.05, 0.6, 1, 1), (-0.05, 0.6, 0, 1)]]
    draw_quads(frame, depth, post, 2.0, lambda u, v: (150, 150, 160, 255), to_screen)
    return frame.resize((screen[0] * zoom, screen[1] * zoom), Image.NEAREST)


def main():
    vellumar, output = sys.argv[1], sys.argv[2]
    both = ["--edge-fill", "--fit-outline"]
    with tempfile.TemporaryDirectory() as folder:
        make_sign(os.path.join(folder, "sign.bmp"))
        plain = convert(vellumar, folder, [])
        clean = convert(vellumar, folder, both)
        own = convert(vellumar, folder, both, "dds")
        panels = [render(*plain), render(*clean), render(*clean, 5, 8), render(*own, 5, 8)]
    gap = 8
    width, height = panels[0].width, panels[0].height
    out = Image.new("RGB", (width * 2 + gap, height * 2 + gap), (255, 255, 255))
    for i, panel in enumerate(panels):
        out.paste(panel, ((i % 2) * (width + gap), (i // 2) * (height + gap)))
    out.save(output)


if __name__ == "__main__":
    main()
