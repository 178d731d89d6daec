#!/usr/bin/env python3
# Checks the headless demonstration's screenshot: a PNG of the whole screen whose drawing
# view shows the plan (the walls, door, table) and its dimension, not an empty or black
# view.   demo_check.py SHOT.png
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    at, idat, head = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit(f"{path}: a PNG of a form this check does not read")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b, c = prev[i], prev[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, step, rows


width, height, step, rows = read_png(sys.argv[1])
# The drawing view lies below the tool bar, above the status bar and left of the scroll
# bar (on the 1280 x 1024 screen).
counts = {}
for y in range(80, 975):
    row = rows[y]
    for x in range(10, 1240):
        px = row[x * step:x * step + 3]
        counts[px] = counts.get(px, 0) + 1
total = sum(counts.values())
background, most = max(counts.items(), key=lambda kv: kv[1])
green = counts.get(b"\x00\xff\x00", 0)
red = counts.get(b"\xff\x00\x00", 0)
print(f"view: background {background.hex()} on {most} of {total} pixels; wall colour {green}, dimension colour {red}")
ok = background == b"\xff\xff\xff" and green > 4000 and red > 1500
sys.exit(0 if ok else 1)
