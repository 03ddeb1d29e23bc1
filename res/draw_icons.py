#!/usr/bin/env python3
"""Draws the program's icons: a glossy sphere lit from the upper left with a
darker rim, carrying a bold white T with a soft shadow to its lower right.
The application icon is a resource; the tray pictures are drawn by the
program itself from a table of the sphere's shading (res/traysphere.h), one
per sphere size, so that five near-copies of one picture stay out of the file.

    python3 res/draw_icons.py                   writes res/icons/app.ico and res/traysphere.h
    python3 res/draw_icons.py --out DIR         writes them to DIR instead
    python3 res/draw_icons.py --preview x.png   also writes an enlarged preview

Standard library only, and deterministic: the same run gives the same bytes,
so the committed .ico files can be checked by running it again.
"""

import math
import os
import struct
import sys
import zlib

# (file, sphere colour, [(image size, sphere diameter in pixels)]). The
# application icon has the sizes Windows XP's shell shows; a larger frame
# would only add to the program file.
ICONS = [
    ("app.ico", 0x6BBAD8, [(16, 15), (32, 30), (48, 45)]),
]

# The tray pictures, 16 pixels: (table name, sphere diameter, the colours
# drawn on it). The colours are the program's (TrayPictureColour); here they
# serve the preview.
TRAY_SIZE = 16
TRAY = [
    ("kTraySphereBios", 14, [0xAEAEAE]),
    ("kTraySphereLevel", 12, [0x42C1EF, 0xF3E834, 0xF6A934, 0xF44D37]),
]

SUPER = 8  # subsamples per pixel edge for the sphere's outline
LIGHT = (-0.48, -0.58, 0.66)  # towards the upper left and the viewer


def _unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def _smoothstep(a, b, x):
    t = min(1.0, max(0.0, (x - a) / (b - a)))
    return t * t * (3 - 2 * t)


def _shade(rgb, nx, ny):
    """Colour of the sphere at unit-disc point (nx, ny), floats 0..255."""
    r2 = nx * nx + ny * ny
    nz = math.sqrt(max(0.0, 1.0 - r2))
    lx, ly, lz = _unit(LIGHT)
    diffuse = max(0.0, nx * lx + ny * ly + nz * lz)
    # The body keeps its own colour where it faces the light at a middle
    # angle; it lightens towards the light and darkens away from it and at
    # the rim.
    if diffuse >= 0.25:
        lift = 0.30 * (diffuse - 0.25)
        c = [ch + (255.0 - ch) * lift for ch in rgb]
    else:
        c = [ch * (1.0 - 0.9 * (0.25 - diffuse)) for ch in rgb]
    rim = 1.0 - 0.45 * _smoothstep(0.80, 1.0, math.sqrt(r2))
    c = [ch * rim for ch in c]
    # The gloss: a soft white spot up and left of the centre.
    d2 = (nx + 0.36) ** 2 + (ny + 0.42) ** 2
    gloss = 0.85 * math.exp(-d2 / (2 * 0.17 ** 2))
    return [ch + (255.0 - ch) * gloss for ch in c]


def _t_mask(size, cx, cy, radius):
    """Coverage (0/1) of the letter T, its edges snapped to whole pixels so
    that the small sizes stay crisp."""
    def px(v):
        return int(round(v))

    bar_l, bar_r = px(cx - 0.52 * radius), px(cx + 0.52 * radius)
    bar_t = px(cy - 0.56 * radius)
    bar_b = max(bar_t + 1, px(cy - 0.22 * radius))
    half_stem = max(1, px(0.17 * radius))
    stem_l, stem_r = px(cx) - half_stem, px(cx) + half_stem
    stem_b = px(cy + 0.60 * radius)
    m = [[0.0] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            if (bar_t <= y < bar_b and bar_l <= x < bar_r) or (
                    bar_b <= y < stem_b and stem_l <= x < stem_r):
                m[y][x] = 1.0
    return m


def _shift_blur(mask, dx, dy, radius):
    size = len(mask)
    shifted = [[0.0] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            sx, sy = x - dx, y - dy
            if 0 <= sx < size and 0 <= sy < size:
                shifted[y][x] = mask[sy][sx]
    if radius <= 0:
        return shifted
    # Weights of a small tent filter: soft, but still visible at 16 pixels.
    ws = [(i, radius + 1 - abs(i)) for i in range(-radius, radius + 1)]
    total = sum(w for _, w in ws)
    out = shifted
    for horizontal in (True, False):
        nxt = [[0.0] * size for _ in range(size)]
        for y in range(size):
            for x in range(size):
                acc = 0.0
                for i, w in ws:
                    sx, sy = (x + i, y) if horizontal else (x, y + i)
                    if 0 <= sx < size and 0 <= sy < size:
                        acc += w * out[sy][sx]
                nxt[y][x] = acc / total
        out = nxt
    return out


def _render(size, diameter, rgb):
    """Rows of ([r, g, b] floats, alpha 0..255 int), top row first, straight
    (not premultiplied), not yet rounded or clipped."""
    cx = cy = size / 2.0
    radius = diameter / 2.0
    t = _t_mask(size, cx, cy, radius)
    offset = max(1, round(size / 16))
    shadow = _shift_blur(t, offset, offset, max(1, round(size / 24)) if size > 16 else 0)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            inside = 0
            acc = [0.0, 0.0, 0.0]
            for sy in range(SUPER):
                for sx in range(SUPER):
                    nx = ((x + (sx + 0.5) / SUPER) - cx) / radius
                    ny = ((y + (sy + 0.5) / SUPER) - cy) / radius
                    if nx * nx + ny * ny <= 1.0:
                        inside += 1
                        for i, ch in enumerate(_shade(rgb, nx, ny)):
                            acc[i] += ch
            if inside == 0:
                row.append(([0.0, 0.0, 0.0], 0))
                continue
            c = [ch / inside for ch in acc]
            s = 0.5 * shadow[y][x]
            c = [ch * (1.0 - s) for ch in c]
            w = t[y][x]
            c = [ch + (255.0 - ch) * w for ch in c]
            row.append((c, int(round(inside * 255.0 / (SUPER * SUPER)))))
        rows.append(row)
    return rows


def _rgb(colour):
    return ((colour >> 16) & 255, (colour >> 8) & 255, colour & 255)


def render(size, diameter, colour):
    """Rows of (r, g, b, a) bytes, top row first, straight (not premultiplied)."""
    return [[tuple(int(round(min(255.0, v))) for v in c) + (a,) if a else (0, 0, 0, 0)
             for c, a in row] for row in _render(size, diameter, _rgb(colour))]


def sphere_table(size, diameter):
    """Per pixel (alpha, A, B): every step of the shading is affine in the
    sphere's colour, so a channel ch comes out as B + A * ch / 255. The
    program draws the tray pictures from this table (ui/traypicture.cpp)."""
    dark = _render(size, diameter, (0, 0, 0))
    light = _render(size, diameter, (255, 255, 255))
    table = []
    for dark_row, light_row in zip(dark, light):
        for (d, a), (l, _) in zip(dark_row, light_row):
            if a == 0:
                table.append((0, 0, 0))
                continue
            b = d[0]
            table.append((a, min(255, max(0, int(round(l[0] - b)))), min(255, int(round(b)))))
    return table


def table_pixels(table, colour):
    """The picture the program draws from `table`: its integer arithmetic."""
    rgb = _rgb(colour)
    out = []
    for a, k, b in table:
        if a == 0:
            out.append((0, 0, 0, 0))
        else:
            out.append(tuple(min(255, b + (k * ch + 127) // 255) for ch in rgb) + (a,))
    return out


def ico_bytes(images):
    """An .ico of 32-bit BGRA images, each with its AND mask (set where fully
    transparent, for systems that ignore the alpha channel)."""
    blobs = []
    for rows in images:
        size = len(rows)
        header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
        xor = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
        stride = ((size + 31) // 32) * 4
        mask = bytearray()
        for row in reversed(rows):
            line = bytearray(stride)
            for x, px in enumerate(row):
                if px[3] == 0:
                    line[x // 8] |= 0x80 >> (x % 8)
            mask += line
        blobs.append(header + xor + bytes(mask))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for rows, blob in zip(images, blobs):
        size = len(rows)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


def png_bytes(rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def preview(all_images, zoom=8):
    """Every image enlarged side by side over a checkerboard, which shows the
    transparency, and below at its real size on a dark and on a light band."""
    gap, band = 8, 80
    top = 64 * zoom + 2 * gap
    width = sum(len(r) * zoom + gap for r in all_images) + gap
    canvas = [[(200, 200, 200)] * width for _ in range(top)]
    canvas += [[(40, 40, 40)] * width for _ in range(band)]
    canvas += [[(240, 240, 240)] * width for _ in range(band)]

    def put(x, y, px, bg):
        r, g, b, a = px
        canvas[y][x] = tuple((v * a + bg * (255 - a)) // 255 for v in (r, g, b))

    x0 = gap
    for rows in all_images:
        size = len(rows)
        for y in range(size * zoom):
            for x in range(size * zoom):
                bg = 255 if ((x // 4) + (y // 4)) % 2 else 170
                put(x0 + x, gap + y, rows[y // zoom][x // zoom], bg)
        for i, bg in enumerate((40, 240)):
            for y in range(size):
                for x in range(size):
                    put(x0 + x, top + i * band + gap + y, rows[y][x], bg)
        x0 += size * zoom + gap
    return png_bytes(canvas)


def table_header(tables):
    out = ["// Drawn by res/draw_icons.py; run it again rather than editing this file.",
           "// The tray pictures' spheres, 16 x 16 pixels from the top left: per pixel",
           "// its alpha, then A and B of a channel B + A * ch / 255 for the sphere",
           "// colour's channel ch (ui/traypicture.cpp).",
           "#ifndef QUORVEL_RES_TRAYSPHERE_H",
           "#define QUORVEL_RES_TRAYSPHERE_H",
           "",
           "#include <stdint.h>",
           "",
           "// A row of pixels a line.",
           "// clang-format off"]
    for name, table in tables:
        out.append("static const uint8_t %s[%d][3] = {" % (name, len(table)))
        for y in range(0, len(table), TRAY_SIZE):
            row = table[y:y + TRAY_SIZE]
            out.append("    " + " ".join("{%d, %d, %d}," % px for px in row))
        out.append("};")
        out.append("")
    out.append("// clang-format on")
    out.append("")
    out.append("#endif")
    return "\n".join(out) + "\n"


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = None
    preview_path = None
    args = argv[1:]
    while args:
        if len(args) < 2 or args[0] not in ("--out", "--preview"):
            sys.stderr.write(__doc__)
            return 2
        if args[0] == "--out":
            out_dir = args[1]
        else:
            preview_path = args[1]
        args = args[2:]
    icon_dir = out_dir or os.path.join(here, "icons")
    os.makedirs(icon_dir, exist_ok=True)
    every = []
    for name, colour, sizes in ICONS:
        images = [render(size, diameter, colour) for size, diameter in sizes]
        every += images
        with open(os.path.join(icon_dir, name), "wb") as f:
            f.write(ico_bytes(images))
    tables = [(name, sphere_table(TRAY_SIZE, diameter)) for name, diameter, _ in TRAY]
    with open(os.path.join(out_dir or here, "traysphere.h"), "w") as f:
        f.write(table_header(tables))
    for (_, table), (_, _, colours) in zip(tables, TRAY):
        for colour in colours:
            flat = table_pixels(table, colour)
            every.append([flat[y:y + TRAY_SIZE] for y in range(0, len(flat), TRAY_SIZE)])
    if preview_path:
        with open(preview_path, "wb") as f:
            f.write(preview(every))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
