#!/usr/bin/env python3
"""Draws the storyboard's icons into share/tessaly-plexivo/: audio.gif (a
speaker, 16 x 16), flash.png (a film frame with a play mark, 32 x 32) and
"web object.png" (a globe, 32 x 32), the CD's icon tsycon.ico (a blue
16 x 16 square, an icon file holding one PNG), and the learning games' type
pictures choices.gif, wordquiz.gif and sequence.gif (140 x 105: answer
buttons, a word of hidden letters, ordered steps), which the game wizard
shows and the publish takes as game slides' thumbnails. Standard library
only; run it again after changing a drawing."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tessaly-plexivo")


def png(path, pixels, size):
    """pixels: rows of (r, g, b, a)."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def gif(path, indexes, size, palette):
    """indexes: rows of palette indexes (4 colours, index 0 transparent);
    size: the side of a square picture, or (width, height)."""
    width, height = size if isinstance(size, tuple) else (size, size)
    # Three-bit codes, a clear code before every two pixels, so the code
    # width never grows: simple and valid for any decoder.
    clear, end, bits = 4, 5, 3
    codes = []
    flat = [i for row in indexes for i in row]
    for k in range(0, len(flat), 2):
        codes.append(clear)
        codes.extend(flat[k:k + 2])
    codes.append(end)
    acc = nbits = 0
    data = bytearray()
    for code in codes:
        acc |= code << nbits
        nbits += bits
        while nbits >= 8:
            data.append(acc & 255)
            acc >>= 8
            nbits -= 8
    if nbits:
        data.append(acc & 255)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + bytes(data[i:i + 255]) for i in range(0, len(data), 255))
    with open(path, "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0))
        f.write(bytes(c for rgb in palette for c in rgb))
        f.write(b"\x21\xf9\x04\x01\0\0\0\0")  # index 0 is transparent
        f.write(b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0))
        f.write(b"\x02" + blocks + b"\0\x3b")


def audio():
    size = 16
    rows = [[0] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            if 2 <= x <= 4 and 6 <= y <= 9:
                rows[y][x] = 1  # speaker body
            elif 5 <= x <= 8 and abs(y - 7.5) <= (x - 3):
                rows[y][x] = 1  # cone
            else:
                r = math.hypot(x - 8, y - 7.5)
                if x > 9 and (4.6 <= r <= 5.6 or 6.8 <= r <= 7.8):
                    rows[y][x] = 2  # sound waves
    gif(os.path.join(OUT, "audio.gif"), rows, size, [(255, 255, 255), (40, 40, 40), (30, 110, 200), (0, 0, 0)])


def flash():
    size = 32
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            px = (0, 0, 0, 0)
            if 2 <= x <= 29 and 5 <= y <= 26:
                px = (50, 50, 60, 255)
                if (x < 5 or x > 26) and (y - 5) % 4 < 2:
                    px = (230, 230, 230, 255)  # sprocket holes
                dx, dy = x - 16, y - 15.5
                if -5 <= dx <= 6 and abs(dy) <= (6 - dx) * 0.75:
                    px = (220, 60, 40, 255)  # play mark
            row.append(px)
        pixels.append(row)
    png(os.path.join(OUT, "flash.png"), pixels, size)


def web_object():
    size = 32
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x - 15.5, y - 15.5
            r = math.hypot(dx, dy)
            px = (0, 0, 0, 0)
            if r <= 13.5:
                px = (60, 140, 220, 255)
                lines = abs(dy) < 0.7 or abs(abs(dy) - 7) < 0.7 or abs(dx) < 0.7
                meridian = abs(math.hypot(dx * 2.2, dy) - 13.5) < 1.2
                if lines or meridian or r > 12.5:
                    px = (20, 70, 140, 255)
            row.append(px)
        pixels.append(row)
    png(os.path.join(OUT, "web object.png"), pixels, size)


GAME_W, GAME_H = 140, 105
# Panel, ink, accent: index 0 (transparent) is not used, the pictures are opaque.
GAME_PALETTE = [(255, 255, 255), (232, 238, 248), (30, 70, 150), (240, 150, 30)]


def game_picture(name, draw):
    rows = [[1] * GAME_W for _ in range(GAME_H)]

    def box(x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(GAME_H, y1)):
            for x in range(max(0, x0), min(GAME_W, x1)):
                rows[y][x] = colour

    box(0, 0, GAME_W, 3, 2)  # frame
    box(0, GAME_H - 3, GAME_W, GAME_H, 2)
    box(0, 0, 3, GAME_H, 2)
    box(GAME_W - 3, 0, GAME_W, GAME_H, 2)
    box(10, 10, GAME_W - 10, 20, 2)  # the question line
    draw(box)
    gif(os.path.join(OUT, name), rows, (GAME_W, GAME_H), GAME_PALETTE)


def choices(box):
    # Three answer buttons, the second one chosen.
    for i in range(3):
        y = 30 + i * 23
        box(18, y, GAME_W - 18, y + 17, 3 if i == 1 else 2)
        box(20, y + 2, GAME_W - 20, y + 15, 3 if i == 1 else 1)
        box(26, y + 6, 60 + 15 * i, y + 11, 2)


def word_quiz(box):
    # Seven letter boxes, three of them revealed.
    for i in range(7):
        x = 14 + i * 16
        box(x, 40, x + 13, 60, 2)
        box(x + 2, 42, x + 11, 58, 3 if i in (1, 3, 4) else 1)
        box(x, 63, x + 13, 65, 2)
    for i in range(10):  # the letter pad
        x = 12 + i * 12
        box(x, 78, x + 9, 90, 2)


def sequence(box):
    # Four steps in order, an arrow down their side.
    for i in range(4):
        y = 28 + i * 18
        box(30, y, GAME_W - 14, y + 13, 2)
        box(32, y + 2, 32 + 10, y + 11, 3)
    box(16, 30, 20, 92, 3)
    for k in range(6):
        box(12 + k, 86 + k, 24 - k, 87 + k, 3)


def cd_icon():
    size = 16
    png(os.path.join(OUT, "tsycon.png"), [[(40, 90, 200, 255)] * size] * size, size)
    with open(os.path.join(OUT, "tsycon.png"), "rb") as f:
        image = f.read()
    os.remove(os.path.join(OUT, "tsycon.png"))
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    with open(os.path.join(OUT, "tsycon.ico"), "wb") as f:
        f.write(header + entry + image)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    audio()
    flash()
    web_object()
    cd_icon()
    game_picture("choices.gif", choices)
    game_picture("wordquiz.gif", word_quiz)
    game_picture("sequence.gif", sequence)
