#!/usr/bin/python3
"""Makes the animated PNG files of the frame reader's tests, one named case at a time.

Usage: make_apng.py CASE OUTPUT

Every frame is drawn with Pillow and written as a PNG of its own (by Pillow, or converted by
ImageMagick for 16-bit samples and Adam7 interlacing); the animation takes each frame's IHDR
colour settings, PLTE, tRNS and IDAT data as an APNG file lays them out: acTL before
the image data, an fcTL per frame, the first frame's data as IDAT (or a default image outside the
animation before it), the others' as fdAT chunks, one sequence for fcTL and fdAT. A case may
also damage the file the way the reader must refuse it.
"""
import io
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image, ImageDraw

SIGNATURE = b"\x89PNG\r\n\x1a\n"
WIDTH, HEIGHT = 12, 8


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def chunks_of(png):
    if png[:8] != SIGNATURE:
        raise ValueError("not a PNG")
    at, found = 8, []
    while at < len(png):
        length, = struct.unpack(">I", png[at:at + 4])
        found.append((png[at + 4:at + 8], png[at + 8:at + 8 + length]))
        at += 12 + length
    return found


def draw(size, fill, rects=(), mode="RGBA"):
    image = Image.new(mode, size, fill)
    painter = ImageDraw.Draw(image)
    for box, colour in rects:
        painter.rectangle(box, fill=colour)
    return image


def encode(image, kind="plain", palette=None, transparency=None):
    """The frame as a PNG file: 8-bit by Pillow (a palette or a transparent colour given), or
    "rgba16" / "interlaced" by ImageMagick."""
    out = io.BytesIO()
    if palette is not None:
        image.putpalette(palette)
    if transparency is not None:
        image.save(out, "PNG", transparency=transparency)
        return out.getvalue()
    image.save(out, "PNG")
    if kind == "plain":
        return out.getvalue()
    with tempfile.TemporaryDirectory() as folder:
        source = folder + "/frame.png"
        with open(source, "wb") as handle:
            handle.write(out.getvalue())
        target = "PNG64:-" if kind == "rgba16" else "PNG32:-"
        arguments = ["-interlace", "PNG"] if kind == "interlaced" else []
        return subprocess.run(["/usr/bin/convert", source] + arguments + [target],
                              check=True, capture_output=True).stdout


class Frame:
    def __init__(self, png, x=0, y=0, delay=(10, 100), dispose=0, blend=0):
        self.png, self.x, self.y, self.delay = png, x, y, delay
        self.dispose, self.blend = dispose, blend


def assemble(frames, plays=0, default_image=None, declared=None, sequence_gap=False):
    """The APNG of `frames`; `default_image` (a PNG of the canvas) stands outside the animation.
    `declared` overrides acTL's frame count; `sequence_gap` skips a sequence number."""
    parts = [chunks_of(frame.png) for frame in frames]
    header = dict(parts[0])[b"IHDR"]
    settings = header[8:]
    for part in parts:
        if dict(part)[b"IHDR"][8:] != settings:
            raise ValueError("frames differ in bit depth, colour type or interlacing")
    out = [SIGNATURE, chunk(b"IHDR", struct.pack(">II", WIDTH, HEIGHT) + settings)]
    out.append(chunk(b"acTL", struct.pack(">II", len(frames) if declared is None else declared,
                                          plays)))
    colours = [(kind, data) for kind, data in parts[0] if kind in (b"PLTE", b"tRNS")]
    out += [chunk(kind, data) for kind, data in colours]
    sequence = 0

    def control(frame):
        nonlocal sequence
        width, height = struct.unpack(">II", dict(chunks_of(frame.png))[b"IHDR"][:8])
        data = struct.pack(">IIIIIHHBB", sequence, width, height, frame.x, frame.y,
                           frame.delay[0], frame.delay[1], frame.dispose, frame.blend)
        sequence += 1
        return chunk(b"fcTL", data)

    def image_data(part):
        return [data for kind, data in part if kind == b"IDAT"]

    rest = frames
    if default_image is None:
        out.append(control(frames[0]))
        out += [chunk(b"IDAT", data) for data in image_data(parts[0])]
        rest, parts = frames[1:], parts[1:]
    else:
        out += [chunk(b"IDAT", data) for data in image_data(chunks_of(default_image))]
    for frame, part in zip(rest, parts):
        if sequence_gap and frame is rest[-1]:
            sequence += 1
        out.append(control(frame))
        for data in image_data(part):
            out.append(chunk(b"fdAT", struct.pack(">I", sequence) + data))
            sequence += 1
    out.append(chunk(b"IEND", b""))
    return b"".join(out)


RED, LIME, BLUE, YELLOW, CLEAR = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), \
    (255, 255, 0, 255), (0, 0, 0, 0)


def three_frames(dispose=(0, 0, 0), blend=(0, 1, 0), opaque=False, kind="plain"):
    """A canvas-sized frame, then two smaller ones inside the canvas; the second has a hole."""
    first = draw((WIDTH, HEIGHT), YELLOW if opaque else CLEAR, [((1, 1, 7, 5), RED)])
    second = draw((5, 3), LIME, [((2, 1, 2, 1), CLEAR)])
    third = draw((4, 4), BLUE, [((0, 0, 1, 1), (0, 0, 255, 96))])
    return [Frame(encode(first, kind), delay=(20, 100), dispose=dispose[0], blend=blend[0]),
            Frame(encode(second, kind), 6, 4, (7, 100), dispose[1], blend[1]),
            Frame(encode(third, kind), 0, 0, (30, 100), dispose[2], blend[2])]


def palette_frames():
    palette = [0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255] + [0] * (256 * 3 - 12)
    alphas = bytes([0, 255, 255, 160])
    first = draw((WIDTH, HEIGHT), 0, [((1, 1, 7, 5), 1)], mode="P")
    second = draw((5, 3), 2, [((2, 1, 2, 1), 0), ((0, 0, 0, 0), 3)], mode="P")
    return [Frame(encode(first, palette=palette, transparency=alphas)),
            Frame(encode(second, palette=palette, transparency=alphas), 6, 4, dispose=1, blend=1),
            Frame(encode(draw((3, 3), 3, mode="P"), palette=palette, transparency=alphas), 2, 2)]


def truecolour_frames():
    """RGB frames whose tRNS colour (magenta) is transparent."""
    key = (255, 0, 255)
    first = draw((WIDTH, HEIGHT), key, [((1, 1, 7, 5), (255, 0, 0))], mode="RGB")
    second = draw((5, 3), (0, 255, 0), [((2, 1, 2, 1), key)], mode="RGB")
    return [Frame(encode(first, transparency=key)),
            Frame(encode(second, transparency=key), 6, 4, dispose=2, blend=1),
            Frame(encode(draw((4, 4), (0, 0, 255), mode="RGB"), transparency=key), 0, 0)]


def grey_frames():
    """Grey frames with alpha."""
    first = draw((WIDTH, HEIGHT), (0, 0), [((1, 1, 7, 5), (200, 255))], mode="LA")
    second = draw((5, 3), (90, 255), [((2, 1, 2, 1), (0, 0))], mode="LA")
    return [Frame(encode(first)), Frame(encode(second), 6, 4, dispose=1, blend=1),
            Frame(encode(draw((4, 4), (30, 255), mode="LA")), 0, 0)]


def translucent_frames():
    """Translucent pixels laid over translucent ones, where Pillow 9.4's paste departs from
    the format's blending (it blends alpha like a colour)."""
    first = draw((WIDTH, HEIGHT), (200, 40, 40, 120), [((0, 0, 3, 3), RED)])
    second = draw((6, 6), (20, 60, 220, 90))
    return [Frame(encode(first)), Frame(encode(second), 2, 1, blend=1)]


def cases():
    default_image = encode(draw((WIDTH, HEIGHT), (0, 128, 128, 255), [((0, 0, 2, 2), RED)]))
    one = [Frame(encode(draw((WIDTH, HEIGHT), YELLOW, [((3, 3, 5, 5), BLUE)])))]
    delays = three_frames()
    delays[0].delay, delays[1].delay, delays[2].delay = (0, 100), (5, 0), (3, 20)
    past = three_frames()
    past[2].x, past[2].y = 10, 6
    return {
        "dispose none": lambda: assemble(three_frames(), plays=2),
        "dispose background": lambda: assemble(three_frames(dispose=(1, 1, 1))),
        "dispose previous": lambda: assemble(three_frames(dispose=(0, 2, 0))),
        "dispose previous first": lambda: assemble(three_frames(dispose=(2, 0, 0))),
        "blend source": lambda: assemble(three_frames(blend=(0, 0, 0))),
        "blend over translucent": lambda: assemble(translucent_frames()),
        "opaque canvas": lambda: assemble(three_frames(dispose=(0, 1, 0), opaque=True)),
        "default image outside": lambda: assemble(three_frames(), default_image=default_image),
        "zero delays": lambda: assemble(delays, plays=3),
        "one frame": lambda: assemble(one),
        "palette with tRNS": lambda: assemble(palette_frames()),
        "truecolour with tRNS": lambda: assemble(truecolour_frames()),
        "grey with alpha": lambda: assemble(grey_frames()),
        "16-bit RGBA": lambda: assemble(three_frames(dispose=(0, 2, 1), kind="rgba16")),
        "interlaced": lambda: assemble(three_frames(dispose=(0, 1, 0), kind="interlaced")),
        # Damaged files.
        "frame past the canvas": lambda: assemble(past),
        "sequence gap": lambda: assemble(three_frames(), sequence_gap=True),
        "more frames declared": lambda: assemble(three_frames(), declared=4),
        "fewer frames declared": lambda: assemble(three_frames(), declared=2),
    }


def main():
    name, target = sys.argv[1:3]
    made = cases()[name]()
    with open(target, "wb") as out:
        out.write(made)
    return 0


if __name__ == "__main__":
    sys.exit(main())
