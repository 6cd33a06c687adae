#!/usr/bin/python3
"""Packs Tavenor's application icon, the PNG pictures in data/icons/ at 16, 32, 48 and 128
pixels, into the multi-size Windows icon data/windows/tavenor.ico that the Windows program
carries as its resource. The icon is committed; run this again after changing the pictures:

    /usr/bin/python3 scripts/make-windows-icon.py

Each size is stored as a 32-bit bitmap with its alpha channel and an AND mask, the form every
Windows version and wine read (PNG entries inside an icon only from Windows Vista on). Only the
standard library is used.
"""

import os
import struct
import sys
import zlib

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZES = (16, 32, 48, 128)


def read_png(path):
    """Width, height and rows of (r, g, b, a) from an 8-bit RGBA or RGB PNG without interlace."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    at = 8
    idat = b""
    width = height = colour_type = None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour_type not in (2, 6) or interlace != 0:
                sys.exit(f"{path}: only 8-bit RGB or RGBA pictures without interlace are read")
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    channels = 4 if colour_type == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else up_left)
                line[i] = (line[i] + pred) & 0xFF
            elif kind != 0:
                sys.exit(f"{path}: unknown PNG filter {kind}")
        previous = line
        pixels = []
        for x in range(width):
            p = line[x * channels:(x + 1) * channels]
            pixels.append((p[0], p[1], p[2], p[3] if channels == 4 else 255))
        rows.append(pixels)
    return width, height, rows


def icon_image(width, height, rows):
    """An icon directory image: BITMAPINFOHEADER (twice the height), BGRA rows from the bottom,
    then the AND mask (1 where transparent), rows padded to 32 bits."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((width + 31) // 32) * 4
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (r, g, b, a) in enumerate(row):
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def main():
    images = []
    for size in SIZES:
        path = os.path.join(TOP, "data", "icons", f"{size}x{size}", "tavenor.png")
        width, height, rows = read_png(path)
        if (width, height) != (size, size):
            sys.exit(f"{path}: {width}x{height}, expected {size}x{size}")
        images.append((size, icon_image(width, height, rows)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in images:
        dimension = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dimension, dimension, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    for _, image in images:
        out += image
    target = os.path.join(TOP, "data", "windows", "tavenor.ico")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as f:
        f.write(out)
    print(f"wrote {os.path.relpath(target, TOP)} ({', '.join(str(s) for s in SIZES)} px)")


if __name__ == "__main__":
    main()
