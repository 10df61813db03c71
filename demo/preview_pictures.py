"""Preview pictures for the demo catalogue, written as baseline JPEG with the standard library only.

A picture is a grid of 8 x 8 pixel blocks, each of one colour, so every block is its DC
coefficient alone and the encoder stays a page long: the mod number in large block digits on a
colour of the mod's own, with one dot per picture of the mod's gallery.
"""

import colorsys
import struct

# The standard DC table (ITU T.81, K.3): how many codes of each length 1..16, and the
# categories in code order.
DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_VALUES = list(range(12))
# Flat blocks have no AC coefficients: the only AC symbol is end-of-block, coded "0".
AC_BITS = [1] + [0] * 15
AC_VALUES = [0]
# With every quantiser at 8, a flat block's quantised DC is its level minus 128.
QUANTISER = 8

FONT = {  # 3 x 5 digits, top row first
    "0": ["###", "#.#", "#.#", "#.#", "###"], "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"], "3": ["###", "..#", "###", "..#", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"], "5": ["###", "#..", "###", "..#", "###"],
    "6": ["###", "#..", "###", "#.#", "###"], "7": ["###", "..#", "..#", "..#", "..#"],
    "8": ["###", "#.#", "###", "#.#", "###"], "9": ["###", "#.#", "###", "..#", "###"],
}
WHITE = (250, 250, 245)


def huffman_codes(bits, values):
    """The canonical codes of a table (T.81, annex C): value -> (code, length)."""
    codes, code, k = {}, 0, 0
    for length, count in enumerate(bits, start=1):
        for _ in range(count):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out, self.acc, self.count = bytearray(), 0, 0

    def write(self, value, length):
        self.acc, self.count = (self.acc << length) | value, self.count + length
        while self.count >= 8:
            self.count -= 8
            byte = (self.acc >> self.count) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)  # a 0xFF in the coded data is followed by 0, or it reads as a marker
        self.acc &= (1 << self.count) - 1

    def finish(self):
        if self.count:
            self.write((1 << (8 - self.count)) - 1, 8 - self.count)  # padded with 1 bits
        return bytes(self.out)


def segment(marker, payload):
    return struct.pack(">HH", marker, len(payload) + 2) + payload


def blocky_jpeg(blocks):
    """A baseline JPEG of flat 8 x 8 blocks: blocks[row][column] = (red, green, blue)."""
    height, width = len(blocks) * 8, len(blocks[0]) * 8
    dc, ac = huffman_codes(DC_BITS, DC_VALUES), huffman_codes(AC_BITS, AC_VALUES)
    bits = BitWriter()
    previous = [0, 0, 0]  # DC is coded as the difference to the previous block of the component
    for row in blocks:
        for r, g, b in row:
            ycbcr = (0.299 * r + 0.587 * g + 0.114 * b,
                     128 - 0.168736 * r - 0.331264 * g + 0.5 * b,
                     128 + 0.5 * r - 0.418688 * g - 0.081312 * b)
            for component, value in enumerate(ycbcr):
                level = max(-128, min(127, round(value) - 128))
                diff, previous[component] = level - previous[component], level
                category = abs(diff).bit_length()
                bits.write(*dc[category])
                if category:
                    bits.write(diff if diff > 0 else diff + (1 << category) - 1, category)
                bits.write(*ac[0])
    tables = bytes([0x00] + DC_BITS + DC_VALUES + [0x10] + AC_BITS + AC_VALUES)
    return (b"\xff\xd8"
            + segment(0xFFE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
            + segment(0xFFDB, bytes([0] + [QUANTISER] * 64))
            + segment(0xFFC0, struct.pack(">BHHB", 8, height, width, 3) + bytes([1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0]))
            + segment(0xFFC4, tables)
            + segment(0xFFDA, bytes([3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0]))
            + bits.finish()
            + b"\xff\xd9")


def preview_picture(number, index):
    """Picture index (0 main, 1 and 2 the gallery) of mod number: 320 x 176 pixels."""
    columns, rows, scale = 40, 22, 3
    hue = int(number) * 47 % 360 / 360
    background = tuple(round(255 * c) for c in colorsys.hsv_to_rgb(hue, 0.65, 0.85 - 0.2 * index))
    blocks = [[background] * columns for _ in range(rows)]
    left = (columns - (4 * len(number) - 1) * scale) // 2
    top = (rows - 5 * scale) // 2
    for d, digit in enumerate(number):
        for y, line in enumerate(FONT[digit]):
            for x, mark in enumerate(line):
                if mark == "#":
                    for dy in range(scale):
                        for dx in range(scale):
                            blocks[top + y * scale + dy][left + (4 * d + x) * scale + dx] = WHITE
    for dot in range(index + 1):
        blocks[rows - 2][1 + 2 * dot] = WHITE
    return blocky_jpeg(blocks)
