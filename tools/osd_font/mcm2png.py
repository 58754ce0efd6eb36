#!/usr/bin/python3
"""Render a MAX7456 character set (.mcm) as the OSD editor's font image.

Usage: mcm2png.py INPUT.mcm OUTPUT.png

The image is 192 x 288 RGBA: 256 glyphs of 12 x 18 pixels in a 16 x 16 grid,
glyph i at column i % 16 and row i // 16. A glyph takes 64 lines of the file
after the "MAX7456" header; only its first 54 (3 bytes per pixel row, 18 rows)
carry pixels, the other 10 are padding. Every byte holds four 2-bit pixels,
most significant pair first: 00 is opaque black, 10 opaque white, 01 and 11
are transparent.
"""
import sys

from PIL import Image

GLYPH_W, GLYPH_H = 12, 18
GRID = 16
GLYPHS = GRID * GRID
LINES_PER_GLYPH = 64
PIXEL_BYTES = GLYPH_W * GLYPH_H * 2 // 8  # 54

BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
PALETTE = {0: BLACK, 1: CLEAR, 2: WHITE, 3: CLEAR}


def read_bytes(path):
    with open(path, 'rb') as f:
        rows = f.read().decode('ascii').splitlines()
    if not rows or rows[0].strip() != 'MAX7456':
        raise SystemExit('%s: missing MAX7456 header' % path)
    body = rows[1:1 + GLYPHS * LINES_PER_GLYPH]
    if len(body) < GLYPHS * LINES_PER_GLYPH:
        raise SystemExit('%s: %d glyph lines, %d needed' % (path, len(body), GLYPHS * LINES_PER_GLYPH))
    out = []
    for n, row in enumerate(body, start=2):
        row = row.strip()
        if len(row) != 8 or set(row) - {'0', '1'}:
            raise SystemExit('%s:%d: not 8 binary digits' % (path, n))
        out.append(int(row, 2))
    return out


def render(values):
    img = Image.new('RGBA', (GLYPH_W * GRID, GLYPH_H * GRID), CLEAR)
    pixels = img.load()
    for index in range(GLYPHS):
        base = index * LINES_PER_GLYPH
        left = (index % GRID) * GLYPH_W
        top = (index // GRID) * GLYPH_H
        for p in range(GLYPH_W * GLYPH_H):
            byte = values[base + p // 4]
            code = (byte >> (6 - 2 * (p % 4))) & 0b11
            pixels[left + p % GLYPH_W, top + p // GLYPH_W] = PALETTE[code]
    return img


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    render(read_bytes(argv[1])).save(argv[2], 'PNG', optimize=True)


if __name__ == '__main__':
    main(sys.argv)
