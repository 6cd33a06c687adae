#!/usr/bin/python3
"""Draws Tavenor's pictures and writes them into data/: the two glyphs of the tray menu's first
item (bmp/), the pictures the program carries for the other menu items and its buttons
(glyphs/), and the application icon (icons/). The files are committed; run this again after
changing a picture:

    /usr/bin/python3 scripts/make-pictures.py

Only the standard library is used. Shapes are drawn with 4x4 supersampling. A BMP has no alpha:
its bottom-left pixel holds the colour that is drawn transparent (magenta here), and an edge
pixel is either blended over a light button face or left transparent, so no pink fringe shows.
"""

import math
import os
import struct
import sys
import zlib

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(TOP, "data")
# The application ID, which names the icon for the desktop entry and the AppStream file.
APP_ID = "cz.orvelin.Tavenor"

KEY = (255, 0, 255)
FACE = (236, 236, 236)

NAVY = (0, 0, 128, 255)
CREAM = (255, 255, 224, 255)
RED = (200, 30, 30, 255)
DARK_RED = (140, 10, 10, 255)
GREEN = (20, 140, 40, 255)
BLUE = (30, 90, 200, 255)
WHITE = (255, 255, 255, 255)
GREY = (128, 128, 128, 255)
DARK = (40, 40, 40, 255)
YELLOW = (240, 200, 60, 255)
BROWN = (170, 120, 30, 255)


class Canvas:
    """RGBA picture of floats in 0..1 premultiplied by nothing: colour plus coverage."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [[(0.0, 0.0, 0.0, 0.0) for _ in range(width)] for _ in range(height)]

    def fill(self, inside, colour, x0=0, y0=0, x1=None, y1=None):
        """Paints colour over the pixels where the predicate inside(x, y) holds, in the unit
        square [0, 1] of the picture (so one drawing serves every size)."""
        samples = 4
        r, g, b, a = (c / 255.0 for c in colour)
        for py in range(self.height):
            for px in range(self.width):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        x = (px + (sx + 0.5) / samples) / self.width
                        y = (py + (sy + 0.5) / samples) / self.height
                        if inside(x, y):
                            hits += 1
                if hits == 0:
                    continue
                cover = a * hits / (samples * samples)
                dr, dg, db, da = self.pixels[py][px]
                out_a = cover + da * (1 - cover)
                if out_a <= 0:
                    continue
                mix = lambda s, d: (s * cover + d * da * (1 - cover)) / out_a
                self.pixels[py][px] = (mix(r, dr), mix(g, dg), mix(b, db), out_a)

    def grey_copy(self):
        """The disabled state: the same picture in light grey."""
        copy = Canvas(self.width, self.height)
        for y in range(self.height):
            for x in range(self.width):
                r, g, b, a = self.pixels[y][x]
                v = 0.55 + 0.35 * (0.3 * r + 0.59 * g + 0.11 * b)
                copy.pixels[y][x] = (v, v, v, a)
        return copy


def disc(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def ring(cx, cy, outer, inner):
    return lambda x, y: inner ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= outer ** 2


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def segment(ax, ay, bx, by, width):
    length2 = (bx - ax) ** 2 + (by - ay) ** 2

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / length2))
        px, py = ax + t * (bx - ax), ay + t * (by - ay)
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2

    return inside


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result

    return inside


def arc(cx, cy, outer, inner, gap_from, gap_to):
    """A ring with a gap between two angles (degrees, 0 = up, clockwise)."""
    def inside(x, y):
        if not inner ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= outer ** 2:
            return False
        angle = math.degrees(math.atan2(x - cx, cy - y)) % 360
        return not (gap_from <= angle <= gap_to or gap_from <= angle - 360 <= gap_to)

    return inside


# The drawings, each on the unit square.

def draw_clock(c, hands=True):
    c.fill(disc(0.22, 0.2, 0.13), NAVY)
    c.fill(disc(0.78, 0.2, 0.13), NAVY)
    c.fill(segment(0.3, 0.88, 0.2, 0.97, 0.08), NAVY)
    c.fill(segment(0.7, 0.88, 0.8, 0.97, 0.08), NAVY)
    c.fill(disc(0.5, 0.55, 0.42), NAVY)
    c.fill(disc(0.5, 0.55, 0.33), CREAM)
    if hands:
        c.fill(segment(0.5, 0.55, 0.5, 0.32, 0.07), NAVY)
        c.fill(segment(0.5, 0.55, 0.68, 0.55, 0.07), NAVY)


def draw_window(c, minimized_bar):
    c.fill(box(0.06, 0.1, 0.94, 0.9), NAVY)
    c.fill(box(0.13, 0.3, 0.87, 0.83), WHITE)
    if minimized_bar:
        c.fill(box(0.25, 0.62, 0.75, 0.74), NAVY)


def draw_restore(c):
    c.fill(box(0.3, 0.08, 0.94, 0.62), NAVY)
    c.fill(box(0.37, 0.24, 0.87, 0.55), WHITE)
    c.fill(box(0.06, 0.38, 0.7, 0.92), NAVY)
    c.fill(box(0.13, 0.54, 0.63, 0.85), WHITE)


def draw_cancel(c):
    draw_clock(c)
    c.fill(segment(0.5, 0.5, 0.95, 0.95, 0.16), RED)
    c.fill(segment(0.95, 0.5, 0.5, 0.95, 0.16), RED)


def draw_info(c):
    c.fill(disc(0.5, 0.5, 0.46), BLUE)
    c.fill(disc(0.5, 0.27, 0.08), WHITE)
    c.fill(box(0.43, 0.42, 0.57, 0.78), WHITE)


def draw_power(c):
    c.fill(disc(0.5, 0.5, 0.47), DARK_RED)
    c.fill(arc(0.5, 0.54, 0.32, 0.21, -40, 40), WHITE)
    c.fill(segment(0.5, 0.14, 0.5, 0.5, 0.12), WHITE)


def draw_arm(c):
    draw_clock(c)
    c.fill(segment(0.42, 0.76, 0.6, 0.92, 0.15), GREEN)
    c.fill(segment(0.6, 0.92, 0.96, 0.5, 0.15), GREEN)


def draw_quit(c):
    c.fill(segment(0.18, 0.18, 0.82, 0.82, 0.2), RED)
    c.fill(segment(0.82, 0.18, 0.18, 0.82, 0.2), RED)


def draw_folder(c):
    c.fill(polygon([(0.05, 0.2), (0.38, 0.2), (0.46, 0.3), (0.9, 0.3), (0.9, 0.85), (0.05, 0.85)]), BROWN)
    c.fill(polygon([(0.16, 0.45), (0.98, 0.45), (0.86, 0.85), (0.05, 0.85)]), YELLOW)


def draw_icon(c):
    draw_clock(c)


# Writers.

def bmp_pixel(pixel):
    r, g, b, a = pixel
    if a < 0.5:
        return KEY
    blend = lambda s, f: int(round(255 * (s * a) + f * (1 - a)))
    return (blend(r, FACE[0]), blend(g, FACE[1]), blend(b, FACE[2]))


def write_bmp(path, canvases):
    """A 24-bit BMP; several canvases go side by side (the states of a button glyph). The
    bottom-left pixel is forced to the transparent colour: that is how the picture is keyed."""
    height = canvases[0].height
    width = sum(c.width for c in canvases)
    rows = []
    for y in range(height):
        row = []
        for canvas in canvases:
            row.extend(bmp_pixel(p) for p in canvas.pixels[y])
        rows.append(row)
    rows[height - 1][0] = KEY
    stride = (width * 3 + 3) // 4 * 4
    body = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        body += line
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    save(path, header + info + bytes(body))


def write_png(path, canvas):
    raw = bytearray()
    for row in canvas.pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes(int(round(255 * v)) for v in (r, g, b, a))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)
    save(path, b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def save(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(content)
    print("wrote", os.path.relpath(path, TOP))


def drawn(drawing, width, height=None):
    canvas = Canvas(width, height or width)
    drawing(canvas)
    return canvas


def main():
    # The tray menu's first item, in its two states (the names the program looks for).
    write_bmp(os.path.join(DATA, "bmp", "obnovit.bmp"), [drawn(draw_restore, 16)])
    write_bmp(os.path.join(DATA, "bmp", "minimalizovat.bmp"), [drawn(lambda c: draw_window(c, True), 16)])

    # The pictures the program carries for its menu items, at the sizes the menu was made with.
    write_bmp(os.path.join(DATA, "glyphs", "menu-minimalizovat.bmp"), [drawn(lambda c: draw_window(c, True), 16)])
    write_bmp(os.path.join(DATA, "glyphs", "menu-zrusit-alarm.bmp"), [drawn(draw_cancel, 32)])
    write_bmp(os.path.join(DATA, "glyphs", "menu-o-aplikaci.bmp"), [drawn(draw_info, 27)])
    write_bmp(os.path.join(DATA, "glyphs", "menu-konec.bmp"), [drawn(draw_power, 18)])

    # The main window's buttons: normal and disabled side by side, except "O aplikaci".
    for name, drawing in (("aktivovat", draw_arm), ("konec", draw_quit), ("hledat", draw_folder)):
        picture = drawn(drawing, 16)
        write_bmp(os.path.join(DATA, "glyphs", name + ".bmp"), [picture, picture.grey_copy()])
    write_bmp(os.path.join(DATA, "glyphs", "o-aplikaci.bmp"), [drawn(draw_info, 16)])

    # The application icon, for the windows, the tray and the desktop's menus.
    for size in (16, 32, 48, 128):
        write_png(os.path.join(DATA, "icons", "%dx%d" % (size, size), APP_ID + ".png"), drawn(draw_icon, size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
