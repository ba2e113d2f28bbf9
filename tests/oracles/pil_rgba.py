#!/usr/bin/python3
"""Decodes pictures with Pillow into raw RGBA, as a reference for the readers' tests.

Usage: pil_rgba.py FORMAT LIST
LIST holds one "input<TAB>output" pair a line. For every input that Pillow decodes, the output
file gets the width and the height (little-endian, 32 bits each) and then width * height pixels
of red, green, blue, alpha, top row first. Inputs Pillow cannot decode get no output file.

The pixels follow the readers' rules where they differ from Pillow's defaults:
- PNG: the transparency chunk is applied to palette pictures only; 16-bit samples keep their
  high byte.
- BMP: an alpha mask gives alpha, also where Pillow ignores it; without one, the fourth byte of
  a plain 32-bit pixel is its alpha unless it is 0 throughout; pixels that RLE data skips are
  transparent black; ImageMagick gives the colours of RLE files, whose runs after a delta and
  RLE4 runs Pillow 9.4 misplaces.
- JPEG: every pixel is opaque; "jpeg-upright" turns the picture as its EXIF orientation says.
- TGA: ImageMagick decodes instead of Pillow, which misreads run-length packets that run on
  from one row into the next; -auto-orient puts files stored bottom row first upright.
"""
import struct
import subprocess
import sys

from PIL import Image, ImageFile, ImageOps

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


class BmpFields:
    """The header fields that decide the alpha of a BMP file, read independently of Pillow."""

    def __init__(self, data):
        self.offset = struct.unpack_from("<I", data, 10)[0]
        self.info = struct.unpack_from("<I", data, 14)[0]
        if self.info == 12:
            self.width, self.height, _, self.bits = struct.unpack_from("<HHHH", data, 18)
            self.compression = 0
            self.masks = [0, 0, 0, 0]
            return
        self.width, self.height, _, self.bits, self.compression = struct.unpack_from(
            "<iiHHI", data, 18)
        masks = [0, 0, 0, 0]
        if self.info >= 52:
            masks[:3] = struct.unpack_from("<III", data, 54)
        elif self.compression in (3, 6):
            count = 4 if self.compression == 6 else 3
            masks[:count] = struct.unpack_from("<" + "I" * count, data, 14 + self.info)
        if self.info >= 56:
            masks[3] = struct.unpack_from("<I", data, 66)[0]
        if self.compression not in (3, 6):
            masks = [0, 0, 0, 0]
        self.masks = masks


def bmp_pixel_values(data, fields):
    """Each pixel of an uncompressed 16 or 32-bit file as an integer, top row first."""
    height = abs(fields.height)
    size = fields.bits // 8
    stride = (fields.width * size + 3) & ~3
    values = []
    for y in range(height):
        file_row = y if fields.height < 0 else height - 1 - y
        row = fields.offset + file_row * stride
        for x in range(fields.width):
            values.append(int.from_bytes(data[row + x * size:row + x * size + size], "little"))
    return values


def bmp_rle_written(data, fields):
    """Which pixels the RLE data of the file writes (top row first); the rest are transparent."""
    width, height = fields.width, fields.height
    written = bytearray(width * height)
    four = fields.compression == 2
    pos, x, y = fields.offset, 0, 0
    while pos + 1 < len(data):
        count, value = data[pos], data[pos + 1]
        pos += 2
        if count:
            for _ in range(count):
                if x < width and y < height:
                    written[(height - 1 - y) * width + x] = 1
                x += 1
        elif value == 0:
            x, y = 0, y + 1
        elif value == 1:
            break
        elif value == 2:
            x, y = x + data[pos], y + data[pos + 1]
            pos += 2
        else:
            for _ in range(value):
                if x < width and y < height:
                    written[(height - 1 - y) * width + x] = 1
                x += 1
            length = (value + 1) // 2 if four else value
            pos += length + (length & 1)
    return written


def scaled(value, mask):
    if mask == 0:
        return 255
    shift = (mask & -mask).bit_length() - 1
    return ((value & mask) >> shift) * 255 // (mask >> shift)


def magick_rgba(path, width, height):
    """ImageMagick's pixels, also where it complains about the file, if it gives them all."""
    pixels = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgba:-"],
                            capture_output=True).stdout
    if len(pixels) != width * height * 4:
        raise ValueError("ImageMagick could not decode the file")
    return bytearray(pixels)


def bmp_decode(path):
    """Pillow's colours (ImageMagick's for RLE files, and where Pillow refuses bit fields of whole
    bytes in an unusual order or header); alpha as the reader's rules give it: from an alpha mask, from the fourth byte of
    plain 32-bit pixels unless it is 0 throughout, and 0 with black where RLE data skips
    pixels."""
    with open(path, "rb") as f:
        data = f.read()
    fields = BmpFields(data)
    width, height = fields.width, abs(fields.height)
    if fields.compression in (1, 2):
        # Pillow 9.4 misplaces RLE4 runs and the pixels after a delta; ImageMagick decodes them
        # as bmpsuite's reference renderings show.
        rgba = magick_rgba(path, width, height)
    else:
        try:
            image = Image.open(path)
            image.load()
            rgba = bytearray(image.convert("RGBA").tobytes())
        except Exception:
            # ImageMagick 6 shifts narrower or wider fields instead of scaling them, so it
            # stands in only for fields of eight bits.
            if any(mask and mask >> ((mask & -mask).bit_length() - 1) != 0xFF
                   for mask in fields.masks):
                raise
            rgba = magick_rgba(path, width, height)
    return width, height, bmp_alpha_rules(data, fields, rgba)


def bmp_alpha_rules(data, fields, rgba):
    if fields.compression in (1, 2):
        for i, was_written in enumerate(bmp_rle_written(data, fields)):
            if not was_written:
                rgba[i * 4:i * 4 + 4] = b"\0\0\0\0"
        return bytes(rgba)
    if fields.bits not in (16, 32):
        return bytes(rgba)
    alpha_mask = fields.masks[3]
    plain = fields.compression == 0 or fields.masks[:3] == [0xFF0000, 0xFF00, 0xFF]
    if alpha_mask == 0 and not (fields.bits == 32 and plain):
        rgba[3::4] = b"\xff" * (len(rgba) // 4)
        return bytes(rgba)
    values = bmp_pixel_values(data, fields)
    if alpha_mask == 0:
        alpha = bytes((v >> 24) & 0xFF for v in values)
        if not any(alpha):
            alpha = b"\xff" * len(alpha)
    else:
        alpha = bytes(scaled(v, alpha_mask) for v in values)
    rgba[3::4] = alpha
    return bytes(rgba)


def jpeg_rgba(image):
    return image.convert("RGB").convert("RGBA").tobytes()


def tga_reference(path):
    """ImageMagick's pixels; Pillow's for 16-bit greyscale (grey and alpha), which ImageMagick 6
    reads as one 16-bit grey sample."""
    with open(path, "rb") as f:
        header = f.read(18)
    if header[2] in (3, 11) and header[16] == 16:
        image = Image.open(path)
        image.load()
        return image.width, image.height, image.convert("RGBA").tobytes()
    return tga_with_magick(path)


def tga_with_magick(path):
    size = subprocess.run(["/usr/bin/identify", "-format", "%w %h", path],
                          check=True, capture_output=True, text=True).stdout.split()
    pixels = subprocess.run(["/usr/bin/convert", path, "-auto-orient", "-depth", "8", "rgba:-"],
                            check=True, capture_output=True).stdout
    return int(size[0]), int(size[1]), pixels


def decode(kind, path):
    if kind == "tga":
        return tga_reference(path)
    if kind == "bmp":
        return bmp_decode(path)
    image = Image.open(path)
    image.load()
    if kind == "png":
        pixels = png_rgba(image)
    elif kind == "jpeg":
        pixels = jpeg_rgba(image)
    elif kind == "jpeg-upright":
        image = ImageOps.exif_transpose(image)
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
