#!/usr/bin/env python3
"""Draws every picture of the programs from simple shapes: the built-in look
(data/pictures/: program icons, buttons, menu pictures, type pictures) and the
skin "Tidewater" (data/skins/Tidewater/). Only the Python standard library is
used; the output is the same on every run.

    python3 pictures/draw.py [repository folder]
"""
import math
import os
import struct
import sys

SAMPLES = 3  # samples per pixel and axis for smooth edges


def bgr(value):
    """A colour of the skin file (0x00BBGGRR) as (r, g, b)."""
    return (value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


class Canvas:
    def __init__(self, w, h, color=(0, 0, 0), alpha=255):
        self.w, self.h = w, h
        self.px = [[color[0], color[1], color[2], alpha] for _ in range(w * h)]

    def blend(self, x, y, color, cover):
        if cover <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        p = self.px[y * self.w + x]
        a = p[3] / 255.0
        out_a = cover + a * (1 - cover)
        if out_a <= 0:
            return
        for i in range(3):
            p[i] = (color[i] * cover + p[i] * a * (1 - cover)) / out_a
        p[3] = out_a * 255

    def shape(self, inside, color, box=None):
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0) - 1), max(0, int(y0) - 1)
        x1, y1 = min(self.w, int(math.ceil(x1)) + 1), min(self.h, int(math.ceil(y1)) + 1)
        n = SAMPLES * SAMPLES
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES):
                            hits += 1
                self.blend(x, y, color, hits / n)

    def rect(self, x0, y0, x1, y1, color):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.blend(x, y, color, 1.0)

    def vgradient(self, x0, y0, x1, y1, top, bottom):
        for y in range(max(0, y0), min(self.h, y1)):
            c = mix(top, bottom, (y - y0) / max(1, y1 - y0 - 1))
            for x in range(max(0, x0), min(self.w, x1)):
                self.blend(x, y, c, 1.0)

    def circle(self, cx, cy, r, color):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, color,
                   (cx - r, cy - r, cx + r, cy + r))

    def ring(self, cx, cy, r, width, color, start=0.0, end=360.0):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if abs(d - r) > width / 2:
                return False
            a = math.degrees(math.atan2(cy - y, x - cx)) % 360
            return start <= a <= end if start <= end else (a >= start or a <= end)
        self.shape(inside, color, (cx - r - width, cy - r - width, cx + r + width, cy + r + width))

    def round_rect(self, x0, y0, x1, y1, radius, color):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
        self.shape(inside, color, (x0, y0, x1, y1))

    def polygon(self, points, color):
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
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.shape(inside, color, (min(xs), min(ys), max(xs), max(ys)))

    def line(self, ax, ay, bx, by, width, color):
        def inside(x, y):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            return math.hypot(x - ax - t * dx, y - ay - t * dy) <= width / 2
        self.shape(inside, color, (min(ax, bx) - width, min(ay, by) - width,
                                   max(ax, bx) + width, max(ay, by) + width))

    def bmp(self):
        """A 24-bit Windows bitmap, rows bottom up."""
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for x in range(self.w):
                r, g, b, _ = self.px[y * self.w + x]
                line += bytes((int(round(b)), int(round(g)), int(round(r))))
            data += line + b"\0" * (row - len(line))
        head = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        return head + info + bytes(data)

    def ico_image(self):
        """The 32-bit image of an icon entry: header, colour rows, mask rows."""
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                data += bytes((int(round(b)), int(round(g)), int(round(r)), int(round(a))))
        mask_row = ((self.w + 31) // 32) * 4
        mask = bytearray()
        for y in range(self.h - 1, -1, -1):
            bits = bytearray(mask_row)
            for x in range(self.w):
                if self.px[y * self.w + x][3] < 128:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h * 2, 1, 32, 0,
                           len(data) + len(mask), 0, 0, 0, 0)
        return info + bytes(data) + bytes(mask)


def ico(canvases):
    head = struct.pack("<HHH", 0, 1, len(canvases))
    images = [c.ico_image() for c in canvases]
    offset = 6 + 16 * len(canvases)
    entries = b""
    for c, image in zip(canvases, images):
        entries += struct.pack("<BBBBHHII", c.w % 256, c.h % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return head + entries + b"".join(images)


# Palettes: the built-in look uses the default colour set; Tidewater is our skin.
BUILT_IN = {
    "Windowback": 16575188, "Windowbottom": 16777215, "Headerback": 16777215,
    "Headerbottom": 16769478, "frameback": 16775668, "frame3": 16774122,
    "frameoutline1": 14005401, "framebottom": 16575188, "FontMouseOver": 12487521,
    "Fontdark": 7622704, "Fontdeactivated": 12224602, "Listback1": 16774634,
    "ListItemselected": 16768961, "Listback2": 16775924, "FontWarningState4": 255,
    "accent": 0x9C5A2E, "accent2": 0x3C8CD8,
}
TIDEWATER = {
    "Windowback": 0xE6EEDC, "Windowbottom": 0xF7FAF2, "Headerback": 0xF7FAF2,
    "Headerbottom": 0xC9D9AE, "Headerfont": 0x2E3A16, "frameback": 0xEEF3E6,
    "frame1": 0xF1F5EA, "frame2": 0xE9F0DD, "frame3": 0xDDE8CC, "frame4": 0xD2E0BC,
    "frame5": 0xD6E3C3, "frame6": 0xFFFFFF, "frameoutline1": 0x8FA56A, "framebottom": 0xD0DDB8,
    "FontSectionHeadline": 0x2E3A16, "Fontregular": 0x1E1E1E, "FontWarningState1": 0x1F7A1F,
    "FontWarningState2": 0x2C6E9E, "FontWarningState3": 0x1050A0, "FontWarningState4": 0x0000C8,
    "Fontdark": 0x4B5E2A, "Fontdeactivated": 0x9AA48C, "FontMouseOver": 0x2A8C1E,
    "FontLink": 0x5A4A10, "FontButton": 0x1E1E1E, "FontButtonDeactivated": 0x9AA48C,
    "HintColor": 0xF7FAF2, "Listback1": 0xF4F8EE, "Listback2": 0xFAFCF6,
    "ListItemselected": 0xC9DCA8, "ListItemFont": 0x1E1E1E, "Listheader": 0xDCE7C8,
    "Listheaderfont": 0x2E3A16, "ListItemselectedFont": 0x1A2A00, "ListSelectionRectangle": 0x8FB05A,
    "KestrinFrame": 0xD6E3C3, "KestrinEventback": 0xF4F8EE, "KestrinStatusbar1": 0xDCE7C8,
    "KestrinStatusbar2": 0xF4F8EE, "Kestrinoptionbar": 0xE6EEDC,
    "accent": 0x7A8C2A, "accent2": 0x2A9CC8,
}


def c(palette, key):
    return bgr(palette[key])


def large_button(p, state):
    """The large buttons: normal, mouse over, pressed."""
    w, h = 120, 28
    cv = Canvas(w, h, c(p, "Windowback"))
    top, bottom = c(p, "Windowbottom"), c(p, "frame3")
    if state == 1:
        bottom = c(p, "ListItemselected")
    if state == 2:
        top, bottom = c(p, "ListItemselected"), c(p, "Windowbottom")
    cv.round_rect(0.5, 0.5, w - 0.5, h - 0.5, 5, c(p, "frameoutline1"))
    x0, y0, x1, y1, r = 1.5, 1.5, w - 1.5, h - 1.5, 4

    def inner(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    for row in range(h):
        cv.shape(lambda x, y, row=row: row <= y < row + 1 and inner(x, y),
                 mix(top, bottom, row / (h - 1)), (0, row, w, row + 1))
    return cv


def menu_picture(p, index, state):
    """The five menu pictures: monitor, settings, quarantine, update, about."""
    s = 48
    cv = Canvas(s, s, c(p, "Headerback"))
    ring = c(p, "accent") if state != 1 else c(p, "FontMouseOver")
    fill = c(p, "Windowbottom") if state != 2 else c(p, "ListItemselected")
    cv.circle(24, 24, 21, ring)
    cv.circle(24, 24, 18.5, fill)
    ink = c(p, "accent")
    warm = c(p, "accent2")
    if index == 0:  # an eye: the monitor watching
        cv.shape(lambda x, y: abs(y - 24) <= 9 * math.cos(min(1.0, abs(x - 24) / 13) * math.pi / 2)
                 and abs(x - 24) <= 13, ink, (10, 14, 38, 34))
        cv.circle(24, 24, 6, fill)
        cv.circle(24, 24, 3.5, warm)
    elif index == 1:  # a cog: settings
        for k in range(8):
            a = k * math.pi / 4
            cv.line(24 + 8 * math.cos(a), 24 + 8 * math.sin(a),
                    24 + 14 * math.cos(a), 24 + 14 * math.sin(a), 4.5, ink)
        cv.circle(24, 24, 10, ink)
        cv.circle(24, 24, 4.5, fill)
    elif index == 2:  # a closed box: quarantine
        cv.polygon([(12, 20), (24, 14), (36, 20), (24, 26)], warm)
        cv.polygon([(12, 20), (24, 26), (24, 38), (12, 32)], ink)
        cv.polygon([(36, 20), (24, 26), (24, 38), (36, 32)], mix(ink, fill, 0.35))
    elif index == 3:  # a round arrow: update
        cv.ring(24, 24, 10, 4, ink, 60, 330)
        cv.polygon([(29, 10), (38, 15), (30, 21)], ink)
        cv.circle(24, 24, 3, warm)
    else:  # an "i": about
        cv.circle(24, 15, 3, ink)
        cv.rect(22, 20, 27, 34, ink)
        cv.rect(20, 32, 29, 35, ink)
    return cv


def help_button(p, pressed):
    cv = Canvas(20, 20, c(p, "Headerback"))
    cv.circle(10, 10, 9, c(p, "accent") if not pressed else c(p, "Fontdark"))
    cv.circle(10, 10, 7.5, c(p, "Windowbottom") if not pressed else c(p, "ListItemselected"))
    ink = c(p, "accent")
    cv.ring(10, 7.5, 3, 1.8, ink, 300, 180)
    cv.line(10, 10.5, 10, 12, 1.8, ink)
    cv.circle(10, 14.6, 1.1, ink)
    return cv


def warning_sign(p, size=32, back=None):
    cv = Canvas(size, size, back or c(p, "Windowback"))
    k = size / 32
    cv.polygon([(16 * k, 2 * k), (30.5 * k, 29 * k), (1.5 * k, 29 * k)], (200, 40, 20))
    cv.polygon([(16 * k, 6.5 * k), (27 * k, 27 * k), (5 * k, 27 * k)], (255, 214, 64))
    cv.round_rect(14.6 * k, 11 * k, 17.4 * k, 21 * k, 1.2 * k, (40, 30, 20))
    cv.circle(16 * k, 24 * k, 1.6 * k, (40, 30, 20))
    return cv


def nothing_found(p, size=32):
    """The scanning page's picture after a scan that found nothing: a tick in a ring."""
    cv = Canvas(size, size, c(p, "Windowbottom"))
    green = (40, 140, 40)
    cv.circle(16, 16, 14.5, green)
    cv.circle(16, 16, 12.5, c(p, "Windowbottom"))
    cv.line(9, 16.5, 14, 21.5, 3, green)
    cv.line(14, 21.5, 23, 10.5, 3, green)
    return cv


def arrow(p, down):
    cv = Canvas(12, 12, c(p, "Windowback"))
    pts = [(3, 4), (9, 4), (6, 8.5)] if down else [(4, 3), (8.5, 6), (4, 9)]
    cv.polygon(pts, c(p, "Fontdark"))
    return cv


def glyph(p, index, back=None):
    cv = Canvas(16, 16, back or c(p, "Windowbottom"))
    ink, warm = c(p, "accent"), c(p, "accent2")
    if index == 0:  # tick
        cv.line(3, 8.5, 6.5, 12, 2.2, (40, 140, 40))
        cv.line(6.5, 12, 13, 4, 2.2, (40, 140, 40))
    elif index == 1:  # cross
        cv.line(4, 4, 12, 12, 2.2, (190, 40, 30))
        cv.line(12, 4, 4, 12, 2.2, (190, 40, 30))
    elif index == 2:  # folder
        cv.round_rect(1.5, 4, 7, 7, 1, warm)
        cv.round_rect(1.5, 5.5, 14.5, 13.5, 1, warm)
        cv.rect(2, 7, 14, 8, mix(warm, (255, 255, 255), 0.4))
    elif index == 3:  # key
        cv.ring(5, 8, 2.6, 1.8, ink)
        cv.line(7.5, 8, 14, 8, 1.8, ink)
        cv.line(12, 8, 12, 11, 1.6, ink)
        cv.line(14, 8, 14, 10.5, 1.6, ink)
    elif index == 4:  # arrow to the right
        cv.line(2.5, 8, 11, 8, 2.2, ink)
        cv.polygon([(9, 3.5), (14, 8), (9, 12.5)], ink)
    else:  # magnifier
        cv.ring(6.5, 6.5, 4, 1.8, ink)
        cv.line(9.5, 9.5, 14, 14, 2.4, ink)
    return cv


def check_box(p, kind):
    """1 checked, 2 unchecked, 3 deactivated, 4 the tree's check mark."""
    cv = Canvas(13, 13, c(p, "Windowback"))
    edge = c(p, "Fontdeactivated") if kind == 3 else c(p, "frameoutline1")
    cv.rect(0, 0, 13, 13, edge)
    cv.rect(1, 1, 12, 12, c(p, "Windowbottom") if kind != 3 else c(p, "frame3"))
    if kind in (1, 4):
        mark = c(p, "accent") if kind == 1 else c(p, "Fontdark")
        cv.line(3, 6.5, 5.5, 9.5, 1.8, mark)
        cv.line(5.5, 9.5, 10, 3.5, 1.8, mark)
    return cv


def slider(p):
    cv = Canvas(11, 20, c(p, "Windowback"))
    cv.polygon([(0.5, 0.5), (10.5, 0.5), (10.5, 14), (5.5, 19.5), (0.5, 14)], c(p, "frameoutline1"))
    cv.polygon([(1.5, 1.5), (9.5, 1.5), (9.5, 13.5), (5.5, 18), (1.5, 13.5)], c(p, "Windowbottom"))
    return cv


def row_tile(p, selected):
    cv = Canvas(4, 18)
    if selected:
        cv.vgradient(0, 0, 4, 18, c(p, "Windowbottom"), c(p, "ListItemselected"))
    else:
        cv.vgradient(0, 0, 4, 18, c(p, "Listback2"), c(p, "Listback1"))
    return cv


def banner(p):
    w, h = 520, 70
    cv = Canvas(w, h)
    cv.vgradient(0, 0, w, h, c(p, "Headerbottom"), c(p, "Headerback"))
    wave = mix(c(p, "Headerbottom"), c(p, "accent"), 0.25)
    for k, amp in ((0, 6), (1, 4)):
        base = 46 + 10 * k
        cv.shape(lambda x, y, base=base, amp=amp, k=k:
                 y >= base + amp * math.sin(x / (38 + 14 * k) + k), mix(wave, c(p, "Headerback"), 0.4 * k),
                 (0, base - amp, w, h))
    return cv


def header_picture(p):
    w, h = 180, 70
    cv = Canvas(w, h)
    cv.vgradient(0, 0, w, h, c(p, "Headerbottom"), c(p, "Headerback"))
    shield(cv, 120, 6, 56, p)
    return cv


def page_background(p):
    cv = Canvas(64, 64, c(p, "Windowback"))
    dot = mix(c(p, "Windowback"), c(p, "frameoutline1"), 0.18)
    for y in range(4, 64, 16):
        for x in range(4 + (y // 16 % 2) * 8, 64, 16):
            cv.circle(x, y, 1.1, dot)
    return cv


def shield(cv, x0, y0, size, p):
    k = size / 48
    outline = [(x0 + 24 * k, y0 + 2 * k), (x0 + 42 * k, y0 + 9 * k), (x0 + 40 * k, y0 + 28 * k),
               (x0 + 24 * k, y0 + 46 * k), (x0 + 8 * k, y0 + 28 * k), (x0 + 6 * k, y0 + 9 * k)]
    cv.polygon(outline, bgr(p["accent"]))
    inner = [(x0 + 24 * k, y0 + 6 * k), (x0 + 38.5 * k, y0 + 11.5 * k), (x0 + 36.5 * k, y0 + 27 * k),
             (x0 + 24 * k, y0 + 41.5 * k), (x0 + 11.5 * k, y0 + 27 * k), (x0 + 9.5 * k, y0 + 11.5 * k)]
    cv.polygon(inner, (250, 252, 255))
    cv.ring(x0 + 22 * k, y0 + 21 * k, 7 * k, 3.2 * k, bgr(p["accent2"]))
    cv.line(x0 + 27 * k, y0 + 26 * k, x0 + 33 * k, y0 + 33 * k, 3.6 * k, bgr(p["accent2"]))


def orvane_icon(size):
    cv = Canvas(size, size, (0, 0, 0), 0)
    shield(cv, 0, 0, size, BUILT_IN)
    return cv


def kestrin_icon(size):
    """A falcon's head in a ring: the monitor keeping watch."""
    k = size / 48
    cv = Canvas(size, size, (0, 0, 0), 0)
    cv.circle(24 * k, 24 * k, 22.5 * k, bgr(BUILT_IN["accent"]))
    cv.circle(24 * k, 24 * k, 19.5 * k, (250, 252, 255))
    brown = (150, 90, 40)
    cv.polygon([(12 * k, 36 * k), (14 * k, 18 * k), (24 * k, 11 * k), (34 * k, 14 * k),
                (39 * k, 21 * k), (33 * k, 24 * k), (28 * k, 36 * k)], brown)
    cv.polygon([(34 * k, 14 * k), (41 * k, 19 * k), (38 * k, 25 * k), (35 * k, 21 * k)], (60, 60, 70))
    cv.circle(29 * k, 18.5 * k, 2.6 * k, (255, 210, 60))
    cv.circle(29.3 * k, 18.5 * k, 1.3 * k, (20, 20, 20))
    cv.polygon([(26 * k, 22 * k), (25 * k, 31 * k), (22 * k, 24 * k)], (60, 50, 40))
    return cv


def type_picture(index):
    """The object types: key, value, data, file, folder, process, LSP, NSP,
    style-sheet hijack, hosts file."""
    p = BUILT_IN
    cv = Canvas(16, 16, (255, 255, 255))
    ink, warm = bgr(p["accent"]), bgr(p["accent2"])
    paper = (255, 255, 255)
    if index in (0, 1, 2):  # registry: a cube with a mark per kind
        cv.polygon([(2, 5), (8, 2), (14, 5), (8, 8)], mix(ink, paper, 0.45))
        cv.polygon([(2, 5), (8, 8), (8, 14.5), (2, 11.5)], ink)
        cv.polygon([(14, 5), (8, 8), (8, 14.5), (14, 11.5)], mix(ink, (0, 0, 0), 0.25))
        if index == 1:
            cv.circle(11, 10, 2, warm)
        if index == 2:
            cv.rect(9, 9, 14, 11, warm)
            cv.rect(9, 12, 13, 14, warm)
    elif index == 3:  # file
        cv.polygon([(3, 1.5), (10, 1.5), (13, 4.5), (13, 14.5), (3, 14.5)], ink)
        cv.polygon([(4, 2.5), (9.5, 2.5), (12, 5), (12, 13.5), (4, 13.5)], paper)
        for y in (6, 8, 10, 12):
            cv.rect(5, y, 11, y + 1, mix(ink, paper, 0.4))
    elif index == 4:  # folder
        cv.round_rect(1.5, 3, 7, 6, 1, warm)
        cv.round_rect(1.5, 4.5, 14.5, 13.5, 1, warm)
        cv.rect(2, 6, 14, 7, mix(warm, paper, 0.45))
    elif index == 5:  # process: a window with a title bar
        cv.rect(1, 2, 15, 14, ink)
        cv.rect(2, 5, 14, 13, paper)
        cv.rect(3, 7, 9, 8, mix(ink, paper, 0.5))
        cv.rect(3, 9, 12, 10, mix(ink, paper, 0.5))
    elif index in (6, 7):  # network providers: three linked nodes
        col = ink if index == 6 else warm
        cv.line(4, 12, 8, 4, 1.4, col)
        cv.line(8, 4, 12, 12, 1.4, col)
        cv.line(4, 12, 12, 12, 1.4, col)
        for x, y in ((4, 12), (8, 4), (12, 12)):
            cv.circle(x, y, 2.4, col)
        cv.circle(8, 4, 1.1, paper)
    elif index == 8:  # style sheet: a page with a brush stroke
        cv.polygon([(3, 1.5), (13, 1.5), (13, 14.5), (3, 14.5)], ink)
        cv.rect(4, 2, 12, 14, paper)
        cv.line(5, 12, 11, 5, 2.2, warm)
    else:  # hosts file: a page with a globe
        cv.polygon([(3, 1.5), (13, 1.5), (13, 14.5), (3, 14.5)], ink)
        cv.rect(4, 2, 12, 14, paper)
        cv.ring(8, 8, 3.5, 1.2, warm)
        cv.line(4.5, 8, 11.5, 8, 1, warm)
        cv.line(8, 4.5, 8, 11.5, 1, warm)
    return cv


def skin_ini(p):
    keys = ["Windowback", "Windowbottom", "Headerback", "Headerbottom", "Headerfont", "frameback",
            "frame1", "frame2", "frame3", "frame4", "frame5", "frame6", "frameoutline1",
            "framebottom", "FontSectionHeadline", "Fontregular", "FontWarningState1",
            "FontWarningState2", "FontWarningState3", "FontWarningState4", "Fontdark",
            "Fontdeactivated", "FontMouseOver", "FontLink", "FontButton", "FontButtonDeactivated",
            "HintColor", "Listback1", "Listback2", "ListItemselected", "ListItemFont", "Listheader",
            "Listheaderfont", "ListItemselectedFont", "ListSelectionRectangle", "KestrinFrame",
            "KestrinEventback", "KestrinStatusbar1", "KestrinStatusbar2", "Kestrinoptionbar"]
    lines = ["; Tidewater: sea green and sand, drawn by pictures/draw.py", "[Colorset]"]
    lines += ["%s=%d" % (k, p[k]) for k in keys]
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def skin_set(p):
    """The bitmaps a skin folder may hold, by file name."""
    files = {"main.bmp": banner(p), "bck1.bmp": header_picture(p), "bck2.bmp": page_background(p),
             "sprite1.bmp": warning_sign(p), "arrow1.bmp": arrow(p, False), "arrow2.bmp": arrow(p, True),
             "slider.bmp": slider(p), "bt61.bmp": help_button(p, False), "bt62.bmp": help_button(p, True),
             "ksgrad1.bmp": row_tile(p, True), "ksgrad2.bmp": row_tile(p, False)}
    for state in range(3):
        files["defbtn%d.bmp" % (state + 1)] = large_button(p, state)
        for index in range(5):
            files["bt%d%d.bmp" % (index + 1, state + 1)] = menu_picture(p, index, state)
    for index in range(6):
        files["glyph%d.bmp" % (index + 1)] = glyph(p, index)
    for kind in range(1, 5):
        files["checkbox%d.bmp" % kind] = check_box(p, kind)
    return files


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    skin = os.path.join(root, "data", "skins", "Tidewater")
    for name, cv in skin_set(TIDEWATER).items():
        write(os.path.join(skin, name), cv.bmp())
    write(os.path.join(skin, "Tidewater.ini"), skin_ini(TIDEWATER))

    built_in = os.path.join(root, "data", "pictures")
    for name, cv in skin_set(BUILT_IN).items():
        write(os.path.join(built_in, name), cv.bmp())
    for index in range(10):
        write(os.path.join(built_in, "type%d.bmp" % index), type_picture(index).bmp())
    write(os.path.join(built_in, "nothingfound.bmp"), nothing_found(BUILT_IN).bmp())
    write(os.path.join(built_in, "Orvane.ico"), ico([orvane_icon(s) for s in (16, 32, 48)]))
    write(os.path.join(built_in, "Kestrin.ico"), ico([kestrin_icon(s) for s in (16, 32, 48)]))


if __name__ == "__main__":
    main()
