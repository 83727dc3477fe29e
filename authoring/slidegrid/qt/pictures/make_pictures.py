#!/usr/bin/env python3
# Draws the slide grid's pictures (our own): object-type icons, group glyphs
# and the bars' gradients. Run in this folder; the PNGs are committed.
import struct, zlib, math


def png(name, w, h, pixel):
    raw = b''.join(b'\x00' + b''.join(struct.pack('BBBB', *pixel(x, y)) for x in range(w))
                   for y in range(h))
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    open(name, 'wb').write(data)


CLEAR = (0, 0, 0, 0)


def icon(name, draw):
    png(name, 16, 16, lambda x, y: draw(x, y) or CLEAR)


def box(x, y, l, t, r, b):
    return l <= x <= r and t <= y <= b


def slide(x, y):
    if box(x, y, 1, 2, 14, 13):
        if x in (1, 14) or y in (2, 13): return (90, 90, 110, 255)
        if box(x, y, 3, 4, 12, 5): return (60, 110, 200, 255)
        if box(x, y, 3, 7, 10, 7) or box(x, y, 3, 9, 11, 9) or box(x, y, 3, 11, 8, 11):
            return (150, 150, 160, 255)
        return (255, 255, 255, 255)


def flash(x, y):
    if box(x, y, 1, 1, 14, 14):
        if box(x, y, 6, 3, 11, 5) or box(x, y, 6, 3, 8, 12) or box(x, y, 4, 7, 10, 8):
            return (255, 255, 255, 255)
        return (200, 30, 40, 255)


def web(x, y):
    d = math.hypot(x - 7.5, y - 7.5)
    if d <= 7:
        if abs(x - 7.5) < 0.8 or abs(y - 7.5) < 0.8 or abs(d - 4.5) < 0.6:
            return (230, 240, 255, 255)
        return (40, 110, 200, 255)


def game(x, y):
    if box(x, y, 1, 1, 14, 14):
        if math.hypot(x - 5, y - 5) <= 1.6 or math.hypot(x - 10, y - 10) <= 1.6 or \
           math.hypot(x - 10, y - 5) <= 1.6 or math.hypot(x - 5, y - 10) <= 1.6:
            return (255, 255, 255, 255)
        return (40, 150, 70, 255)


def quiz(x, y):
    if box(x, y, 1, 1, 14, 14):
        on_check = (3 <= x <= 6 and abs(y - (x + 5)) <= 1) or (6 <= x <= 12 and abs(y - (17 - x)) <= 1)
        return (255, 255, 255, 255) if on_check else (230, 130, 20, 255)


def glyph(plus):
    def draw(x, y):
        if box(x, y, 3, 3, 12, 12):
            if x in (3, 12) or y in (3, 12): return (255, 255, 255, 255)
            if box(x, y, 5, 7, 10, 8) or (plus and box(x, y, 7, 5, 8, 10)): return (255, 255, 255, 255)
            return (105, 105, 105, 255)
    return draw


icon('slide.png', slide)
icon('flash.png', flash)
icon('webobject.png', web)
icon('game.png', game)
icon('quiz.png', quiz)
icon('plus.png', glyph(True))
icon('minus.png', glyph(False))
# Gradients of the three bars, stretched by the dialog.
png('top.png', 4, 40, lambda x, y: (int(30 + y * 1.5), int(60 + y * 1.8), int(120 + y * 2.5), 255))
png('bar.png', 4, 26, lambda x, y: (int(250 - y * 1.2), int(250 - y * 1.2), int(252 - y), 255))
png('bottom.png', 4, 46, lambda x, y: (int(233 - y * 0.6), int(233 - y * 0.6), int(236 - y * 0.5), 255))
