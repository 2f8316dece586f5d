#!/usr/bin/env python3
"""Draws the page's icons (web/icon-192.png, web/icon-512.png, web/icon-maskable-512.png):
four tiles in the game's two tile colours on white. The maskable one keeps its tiles
inside the central 80% circle that launchers may crop to. Python's standard library
only:  python3 scripts/make-icons.py"""
import os
import struct
import zlib

WHITE = (255, 255, 255)
DEFAULT = (56, 77, 107)    # the game's default tile colour (0.22, 0.30, 0.42)
SELECTED = (250, 158, 41)  # the game's selected tile colour (0.98, 0.62, 0.16)
RING = (179, 84, 0)        # the ring of a selected tile on white (0.70, 0.33, 0)


def inside_round_rect(x, y, box, r):
    x0, y0, x1, y1 = box
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def icon(size, inset, corner):
    """Tiles in the square [inset, size - inset]; `corner` rounds the icon's own edge
    (0: a full-bleed square)."""
    gap = (size - 2 * inset) * 0.08
    tile = (size - 2 * inset - gap) / 2
    shapes = []  # (box, radius, colour), drawn in order
    for row in range(2):
        for col in range(2):
            x0 = inset + col * (tile + gap)
            y0 = inset + row * (tile + gap)
            selected = (row + col) % 2 == 1
            box = (x0, y0, x0 + tile, y0 + tile)
            if selected:
                ring = tile * 0.06
                shapes.append((box, tile * 0.18, RING))
                box = (x0 + ring, y0 + ring, x0 + tile - ring, y0 + tile - ring)
                shapes.append((box, tile * 0.18 - ring, SELECTED))
            else:
                shapes.append((box, tile * 0.18, DEFAULT))
    rows = []
    ss = 4  # samples a side per pixel
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(ss):
                for sx in range(ss):
                    x, y = px + (sx + 0.5) / ss, py + (sy + 0.5) / ss
                    if corner and not inside_round_rect(x, y, (0, 0, size, size), corner):
                        continue
                    colour = WHITE
                    for box, r, c in shapes:
                        if inside_round_rect(x, y, box, r):
                            colour = c
                    acc[0] += colour[0]
                    acc[1] += colour[1]
                    acc[2] += colour[2]
                    acc[3] += 255
            n = ss * ss
            a = acc[3] / n
            if a == 0:
                row += bytes(4)
            else:
                k = acc[3] / 255
                row += bytes([round(acc[0] / k), round(acc[1] / k), round(acc[2] / k), round(a)])
        rows.append(bytes(row))
    raw = b''.join(rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    web = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'web')
    for name, size, inset, corner in [('icon-192.png', 192, 192 * 0.1, 192 * 0.19),
                                      ('icon-512.png', 512, 512 * 0.1, 512 * 0.19),
                                      ('icon-maskable-512.png', 512, 512 * 0.22, 0)]:
        with open(os.path.join(web, name), 'wb') as f:
            f.write(icon(size, inset, corner))
        print(name)


if __name__ == '__main__':
    main()
