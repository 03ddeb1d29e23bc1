#!/usr/bin/env python3
"""Draws the program's icons: a glossy sphere lit from the upper left with a
darker rim, carrying a bold white T with a soft shadow to its lower right.
The application icon is a resource; the tray pictures are drawn by the
program itself from a table of the sphere's shading (res/traysphere.h), one
per sphere size, so that five near-copies of one picture stay out of the file.
The table draws exactly the pictures of res/icons/tray_*.ico.

    python3 res/draw_icons.py                   writes res/icons/*.ico and res/traysphere.h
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

# The tray pictures, 16 pixels: (table name, sphere diameter, [(file, colour)]).
# The colours are the program's (TrayPictureColour). The files are not
# resources: they show the pictures, and the tests hold the program's drawing
# to them.
TRAY_SIZE = 16
TRAY = [
    ("kTraySphereBios", 14, [("tray_bios.ico", 0xAEAEAE)]),
    ("kTraySphereLevel", 12, [("tray_level0.ico", 0x42C1EF), ("tray_level1.ico", 0xF3E834),
                              ("tray_level2.ico", 0xF6A934), ("tray_level3.ico", 0xF44D37)]),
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


def _rgb(colour):
    return ((colour >> 16) & 255, (colour >> 8) & 255, colour & 255)


def render(size, diameter, colour):
    """Rows of (r, g, b, a) bytes, top row first, straight (not premultiplied)."""
    rgb = _rgb(colour)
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
                row.append((0, 0, 0, 0))
                continue
            c = [ch / inside for ch in acc]
            s = 0.5 * shadow[y][x]
            c = [ch * (1.0 - s) for ch in c]
            w = t[y][x]
            c = [ch + (255.0 - ch) * w for ch in c]
            alpha = inside * 255.0 / (SUPER * SUPER)
            row.append(tuple(int(round(min(255.0, v))) for v in c) + (int(round(alpha)),))
        rows.append(row)
    return rows


SHADE_BITS = 10  # fraction bits of A and B in the program's arithmetic


def table_pixels(sphere, colour):
    """The picture the program draws from `sphere` in `colour`, rows of
    (r, g, b, a): its integer arithmetic (ui/traypicture.cpp)."""
    left, box, alpha, shade = sphere
    rgb = _rgb(colour)
    rows = [[(0, 0, 0, 0)] * TRAY_SIZE for _ in range(TRAY_SIZE)]
    for y in range(box):
        for x in range(box):
            i = y * box + x
            if alpha[i]:
                a, b = shade[i] >> 18, shade[i] & 0x3FFFF
                rows[left + y][left + x] = tuple(
                    min(255, (a * ch + b) >> SHADE_BITS) for ch in rgb) + (alpha[i],)
    return rows


def _fit(samples):
    """The smallest A, then B, with min(255, (A * ch + B) >> SHADE_BITS) == v
    for every (ch, v) of `samples`, or None."""
    one = 1 << SHADE_BITS
    for a in range(one):
        lo, hi = 0, (256 << SHADE_BITS) - 1
        for ch, v in samples:
            lo = max(lo, v * one - a * ch)
            if v < 255:
                hi = min(hi, (v + 1) * one - a * ch - 1)
        if lo <= hi:
            return a, lo
    return None


def sphere_table(diameter, colours):
    """The sphere of `diameter` in the tray's picture as the program stores it:
    (left, box, alpha, shade) for the square box of its pixels. Every step of
    the shading is affine in the sphere's colour, so each pixel has an A and a
    B that give exactly the drawn picture's channels for every colour drawn
    on it; shade holds A << 18 | B."""
    pictures = [render(TRAY_SIZE, diameter, c) for c in colours]
    seen = [(x, y) for y in range(TRAY_SIZE) for x in range(TRAY_SIZE) if pictures[0][y][x][3]]
    left = min(x for x, _ in seen)
    box = max(x for x, _ in seen) - left + 1
    assert min(y for _, y in seen) == left and max(y for _, y in seen) - left + 1 == box
    alpha, shade = [], []
    for y in range(left, left + box):
        for x in range(left, left + box):
            a = pictures[0][y][x][3]
            alpha.append(a)
            if not a:
                shade.append(0)
                continue
            fit = _fit([(ch, p[y][x][i]) for c, p in zip(colours, pictures)
                        for i, ch in enumerate(_rgb(c))])
            if fit is None:
                raise SystemExit("no table entry draws pixel %d,%d of the %d px sphere" %
                                 (x, y, diameter))
            shade.append(fit[0] << 18 | fit[1])
    sphere = (left, box, alpha, shade)
    for c, p in zip(colours, pictures):
        assert table_pixels(sphere, c) == [list(row) for row in p], "table differs"
    return sphere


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


def table_header(spheres):
    out = ["// Drawn by res/draw_icons.py; run it again rather than editing this file.",
           "// The spheres of the tray's pictures: for each a square box of pixels,",
           "// rows from the top, at (Left, Left) in the 16 x 16 picture; per pixel its",
           "// alpha, and its shade A << 18 | B: a channel is (A * ch + B) >> %d for the" % SHADE_BITS,
           "// sphere colour's channel ch, at most 255 (ui/traypicture.cpp).",
           "#ifndef QUORVEL_RES_TRAYSPHERE_H",
           "#define QUORVEL_RES_TRAYSPHERE_H",
           "",
           "#include <stdint.h>",
           ""]
    for name, (left, box, alpha, shade) in spheres:
        out.append("enum { %sLeft = %d, %sBox = %d };" % (name, left, name, box))
        out.append("// A row of pixels a line.")
        out.append("// clang-format off")
        out.append("static const uint8_t %sAlpha[%d] = {" % (name, len(alpha)))
        for y in range(0, len(alpha), box):
            out.append("    " + " ".join("%d," % v for v in alpha[y:y + box]))
        out.append("};")
        out.append("static const uint32_t %sShade[%d] = {" % (name, len(shade)))
        for y in range(0, len(shade), box):
            out.append("    " + " ".join("%d," % v for v in shade[y:y + box]))
        out.append("};")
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
    spheres = []
    for name, diameter, colours in TRAY:
        sphere = sphere_table(diameter, [c for _, c in colours])
        spheres.append((name, sphere))
        for file_name, colour in colours:
            picture = table_pixels(sphere, colour)
            every.append(picture)
            with open(os.path.join(icon_dir, file_name), "wb") as f:
                f.write(ico_bytes([picture]))
    with open(os.path.join(out_dir or here, "traysphere.h"), "w") as f:
        f.write(table_header(spheres))
    if preview_path:
        with open(preview_path, "wb") as f:
            f.write(preview(every))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
