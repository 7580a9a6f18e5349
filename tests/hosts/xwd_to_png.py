#!/usr/bin/env python3
"""Converts a screenshot taken with `xwd` (TrueColor, ZPixmap, 32-bit pixels) to PNG, with the standard
library alone. Usage: xwd_to_png.py IN.xwd OUT.png"""
import struct
import sys
import zlib


def convert(source, target):
    data = open(source, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14:17]
    colormap_entries = fields[19]
    # Depth 24 is stored in 32-bit pixels (Xvfb's screens, and most others).
    if pixmap_format != 2 or bits_per_pixel not in (24, 32) or bytes_per_line < 4 * width:
        sys.exit(f"{source}: only ZPixmap screenshots with 32-bit pixels are supported")
    offset = header_size + 12 * colormap_entries
    order = "<" if byte_order == 0 else ">"
    shifts = [(mask, (mask & -mask).bit_length() - 1) for mask in (red_mask, green_mask, blue_mask)]
    rows = bytearray()
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + 4 * width]
        rows.append(0)
        for (pixel,) in struct.iter_unpack(order + "I", line):
            rows.extend((pixel & mask) >> shift for mask, shift in shifts)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")
    open(target, "wb").write(png)


if __name__ == "__main__":
    convert(sys.argv[1], sys.argv[2])
