#!/usr/bin/python3
"""The installer's wizard picture, made from the program's own icon:

    wizard_picture.py ICON OUTPUT.bmp

A 164 × 314 bitmap (the size the Czech wizard's welcome and finish pages show at 96 dpi) of the
program's sky blue fading to white downwards, with the icon's 128 × 128 image near its top,
blended by its alpha. Only the standard library: the icon's image is the 32-bit DIB that
data/windows/tavenor.ico carries at that size.
"""

import struct
import sys

WIDTH, HEIGHT = 164, 314
SIDE = 128
TOP = (166, 202, 240)  # the program's "Modrá" (clSkyBlue), as red, green, blue
BOTTOM = (255, 255, 255)


def icon_image(path):
    """The icon's 128 × 128 image as rows of (blue, green, red, alpha), top row first."""
    data = open(path, "rb").read()
    count = struct.unpack_from("<H", data, 4)[0]
    for index in range(count):
        width, height, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        if (width, height, bits) == (SIDE, SIDE, 32) and data[offset:offset + 4] == b"(\0\0\0":
            header = struct.unpack_from("<I", data, offset)[0]
            pixels = data[offset + header:offset + header + SIDE * SIDE * 4]
            rows = [pixels[row * SIDE * 4:(row + 1) * SIDE * 4] for row in range(SIDE)]
            return list(reversed(rows))  # a DIB is stored bottom row first
    raise SystemExit("wizard_picture: %s has no %d × %d 32-bit image" % (path, SIDE, SIDE))


def main():
    icon = icon_image(sys.argv[1])
    left, top = (WIDTH - SIDE) // 2, 36
    stride = (WIDTH * 3 + 3) // 4 * 4
    rows = []
    for y in range(HEIGHT):
        share = y / (HEIGHT - 1)
        back = [round(TOP[i] + (BOTTOM[i] - TOP[i]) * share) for i in range(3)]
        row = bytearray()
        for x in range(WIDTH):
            red, green, blue = back
            if left <= x < left + SIDE and top <= y < top + SIDE:
                b, g, r, a = icon[y - top][(x - left) * 4:(x - left) * 4 + 4]
                red = (r * a + red * (255 - a)) // 255
                green = (g * a + green * (255 - a)) // 255
                blue = (b * a + blue * (255 - a)) // 255
            row += bytes((blue, green, red))
        rows.append(bytes(row) + b"\0" * (stride - WIDTH * 3))
    image = b"".join(reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(image), 3780, 3780, 0, 0)
    with open(sys.argv[2], "wb") as out:
        out.write(header + info + image)


if __name__ == "__main__":
    main()
