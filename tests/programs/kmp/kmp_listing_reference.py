#!/usr/bin/env python3
"""Renders the print list "DRUCK.LST" that KMP writes for the entries of one
pair of the component database: the list's opening records, each entry with
its name and type, its layers or its window values, the notes, a partial k,
the block of a layer range, the sketch records and the diffusion table, and
the closing record. Entries of the current record layout only.

    kmp_listing_reference.py KLNAUS.MSK INDEX DATA KIND OPTION RULES DRAWINGS OUT

The mask file is the built one (DOS code page, CR LF); INDEX and DATA are the
pair's files (200- and 100-byte records); KIND is 1 walls, 2 ceilings and
roofs, 3 windows; OPTION 1 draws the sketches. RULES holds what the rules of
the ordinance give for each entry, one "name-in-hex key value" a line: "perm"
the permitted k, "fixed" the code that comes with it, "mass" the area mass
(reals as C hex floats). DRAWINGS names the drawing files in the order the
sketches take them, one a line. Every entry of the pair is listed.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'kalon2'))
from listing_reference import Listing, f32, fmt_f, fmt_i, read_masks  # noqa: E402

HEADINGS = {1: 'BAUTEILDATENBANK: WAND', 2: 'BAUTEILDATENBANK: DECKE', 3: 'BAUTEILDATENBANK: FENSTER'}


def i32(b, at):
    return struct.unpack_from('<i', b, at)[0]


def r32(b, at):
    return struct.unpack_from('<f', b, at)[0]


def text(b, at, n):
    return b[at:at + n].decode('latin-1')


class Entry:
    """One index record and its layers, as the bytes of the pair hold them."""

    def __init__(self, rec, data):
        self.layers = i32(rec, 0)
        first = i32(rec, 4)
        self.name = text(rec, 8, 23)
        self.k = r32(rec, 31)
        self.side = (i32(rec, 35), i32(rec, 39))
        self.split = i32(rec, 43)
        self.types = i32(rec, 47)
        self.value5 = r32(rec, 51)
        self.supp = [r32(rec, 55 + 4 * i) for i in range(10)]
        self.range_word = i32(rec, 95)
        self.range_layers = (i32(rec, 99), i32(rec, 103))
        self.partial = rec[107] == 1
        self.value6 = r32(rec, 108)
        self.rsi = r32(rec, 116)
        self.r = r32(rec, 120)
        self.rse = r32(rec, 124)
        self.texts = (text(rec, 128, 30), text(rec, 158, 30))
        assert rec[188:189] == b'1', 'an entry of the older layout'
        self.sub = rec[189]
        self.layer = []
        for j in range(self.layers):
            d = data[(first - 1 + j) * 100:(first + j) * 100]
            vapour = d[69:70] != b'N'
            self.layer.append({
                'text': text(d, 0, 25),
                'v': [r32(d, 25 + 4 * i) for i in range(4)],
                'code': text(d, 41, 27),
                'mu': [r32(d, 69), r32(d, 73)] if vapour else [0.0, 0.0],
            })

    def supplementary(self, i):
        return self.supp[i - 1]


def nearest(v):
    """The whole number nearest to v + 0.1, halves away from 0."""
    x = f32(v + f32(0.1))
    if not math.isfinite(x) or abs(x) >= 1.0e6:
        return -1
    return int(math.copysign(math.floor(abs(x) + 0.5), x))


def F(L, col, v, w, d):
    L.f(col, f32(v), w, d)


def I(L, col, v, w):
    L.value(col, fmt_i(v, w))


class Printer(Listing):
    def blank_line(self):
        self.blank()

    def write_n(self, n):
        self.out.append(''.join(self.buf[:n]))

    def print_n(self, line, n):
        self.take(line)
        self.write_n(n)


def window(L, e, rules):
    L.print_line(4)
    L.print_line(5)
    L.blank()
    L.clear()
    first = e.layer[0]
    L.text(2, first['text'], 27)
    F(L, 28, first['v'][0], 5, 3)
    F(L, 35, first['v'][1], 5, 3)
    F(L, 41, e.value6, 5, 3)
    L.write()
    perm = rules['perm']
    if e.partial:
        L.print_n(21, 45)
    L.take(16)
    F(L, 17, perm, 7, 3)
    L.write()
    if e.k > f32(perm + f32(0.0001)):
        L.print_line(17)
    L.mask(40)
    L.print_line(1)
    L.print_line(2)


def range_line(L, first, value, tail):
    L.take(first)
    F(L, 17, value, 7, 3)
    L.text(31, L.line(tail))
    L.write()


def range_values(L, e, kind, rules):
    L.mask(113)
    perm = rules['perm']
    t = e.types
    outer = (t & 0x110) != 0 or ((t & 0x84) != 0 and abs(f32(e.rse - f32(0.08))) <= f32(0.0001))
    required = rules['fixed'] == 0 and perm > 0
    range_line(L, 2, e.value6, 3)
    if required:
        range_line(L, 5, f32(f32(1.0 / perm) - f32(0.21 if outer else 0.17)), 3)
    range_line(L, 2, e.supplementary(10), 4)
    if required:
        less = 0.55 if kind == 1 else (0.45 if t & 0x100 else 0.8)
        range_line(L, 5, less, 4)
    L.mask(11)


def range_block(L, e):
    word = e.range_word
    L.mask(30)
    L.blank()
    L.record(9, 3)
    L.print_line(1)
    L.take(2)
    I(L, 36, e.range_layers[0], 2)
    I(L, 57, e.range_layers[1], 2)
    L.write()
    L.take(9)
    F(L, 15, e.supplementary(9), 6, 3)
    L.text(25, L.line(10 if word & 0x40 else 11))
    L.write()
    L.record(9, 7)
    L.print_line(3)
    # Two columns: insert 1 from column 1 (values from 15, its name from 16),
    # insert 2 from column 38 (values and name from 52).
    sides = ((0x4, 0, 1, 15, 16, 37), (0x8, 1, 38, 52, 52, 80))
    for row in range(6):
        L.clear()
        for bit, which, col, vcol, ncol, to in sides:
            if not word & bit:
                if row == 0:
                    L.text(col, L.line(4), to)
                continue
            name = e.texts[which]
            if row == 0:
                L.text(col, L.line(12), to)
                L.text(ncol, name[:15], ncol + 14)
            elif row == 1:
                L.text(ncol, name[15:30], ncol + 14)
            else:
                L.text(col, L.line(row + 3), to)
                F(L, vcol, e.supplementary(4 * which + row - 1), 6, 3)
        L.write()
    L.mask(22)


def layers(L, e, kind, rules):
    n = e.layers
    L.record(13, 0)
    L.print_line(2)
    warmer_first = e.side[0] > e.side[1]
    if kind == 1:
        g = 23 if warmer_first else 3
    else:
        g = 3 if warmer_first else 23
    if not e.types & 0x2:
        g = 23 if g == 3 else 3
    L.print_line(g)
    L.blank()
    L.record(14, 0)
    note_a = note_b = False
    for j, lay in enumerate(e.layer, 1):
        code = lay['code']
        catalogue = code[11] != '1'
        value_kind = nearest(lay['v'][0])
        L.clear()
        I(L, 1, j, 2)
        L.text(4, '-', 4)
        L.text(6, lay['text'], 30)
        L.text(32, code[:11], 42)
        if not (catalogue and code[13:15] == '10') and value_kind != 1:
            F(L, 44, lay['v'][1], 7, 3)
        if value_kind == 0:
            F(L, 53, f32(lay['v'][2] * f32(100.0)), 5, 1)
        F(L, 60, lay['v'][3], 6, 3)
        L.write()
        note_a = note_a or lay['v'][3] < f32(0.0001)
        note_b = note_b or (catalogue and code[15:19] == ' 408')
    L.record(15, 0)
    if note_a or note_b:
        L.mask(113)
        if note_a:
            L.record(9, 2)
            L.print_line(6)
            L.print_line(7)
        if note_b:
            L.record(9, 2)
            L.print_line(8)
            L.print_line(9)
        L.mask(11)
    L.blank()
    if e.partial:
        L.take(18)
        I(L, 43, e.split, 2)
        I(L, 50, e.split + 1, 2)
        L.write()
        L.take(19)
        F(L, 17, e.value5, 7, 3)
        L.write()
        L.take(19)
        L.text(1, '', 11)
        F(L, 17, 0.35, 7, 3)
        L.write()
    L.take(6)
    F(L, 17, e.rsi, 6, 2)
    L.write()
    ranged = bool(e.range_word & 0x2)
    if ranged:
        range_values(L, e, kind, rules)
    L.take(15)
    F(L, 17, e.r, 7, 3)
    if ranged:
        L.text(31, L.line(22))
    L.write()
    L.take(7)
    F(L, 17, e.rse, 6, 2)
    L.write()
    L.take(8)
    F(L, 17, e.k, 7, 3)
    L.write()
    perm = rules['perm']
    # A permitted k of 0 (no limit for the type) is not listed.
    if perm > 0:
        L.take(16)
        F(L, 17, perm, 7, 3)
        L.write()
    if e.types & (0x4 | 0x8 | 0x10 | 0x80 | 0x100):
        L.take(20)
        F(L, 16, rules['mass'], 8, 3)
        if ranged:
            L.text(31, L.line(24))
        L.write()
    if perm > 0 and e.k > perm:
        L.print_line(17)
    if ranged:
        range_block(L, e)


SKETCH = (('\\  27  15  11', '80 6 8 24 0'), ('\\  27   5  15', '1 24 79 1 25 80'),
          ('\\  27  99   1', ' '), ('\\  24  24   1', ' '))


def sketch(L, drawing):
    L.mask(22)
    for head, t in SKETCH:
        L.out.append(head + t)
    L.out.append('\\  25   0  11' + drawing[:11])
    L.mask(11)


def diffusion(L, e):
    if e.layers == 0 or any(lay['v'][2] == 0.0 for lay in e.layer):
        return
    L.mask(121)
    L.record(9, 6)
    L.take(1)
    L.text(43, e.name, 65)
    L.write_n(65)
    L.blank()
    L.mask(122)
    L.record(13, 0)
    for line in (1, 2, 3):
        L.print_n(line, 55)
    L.record(14, 0)
    for j, lay in enumerate(e.layer, 1):
        L.clear()
        I(L, 1, j, 4)
        L.text(8, lay['text'], 32)
        F(L, 34, f32(lay['v'][2] * f32(100.0)), 5, 1)
        for v in (1, 2):
            L.text(31 + 8 * v, (' ' + fmt_f(f32(lay['mu'][v - 1]), 8, 0))[:8], 38 + 8 * v)
        L.write_n(55)
    L.record(15, 0)


def entry(L, e, kind, option, rules, drawings):
    window_kind = kind == 3
    L.record(9, 12 if window_kind else (10 if e.sub == 2 or e.sub >= 12 else 9))
    L.mask(11)
    L.record(30, 0, HEADINGS[kind])
    L.blank()
    L.mask(111)
    type_text = ''
    for b in range(1, 11):
        if e.types & (1 << (b + 1)):
            type_text = L.line(b)
    if e.types & 0x800:
        type_text = L.line(11)
    sub_line = {2: 12, 12: 12, 21: 13, 22: 14}.get(e.sub, e.sub - 16 if e.sub > 30 else 0)
    sub_text = L.line(sub_line) if 1 <= sub_line <= 24 else ''
    L.mask(11)
    L.clear()
    L.text(4, e.name, 26)
    L.text(29, type_text)
    L.write()
    if e.sub == 2 or e.sub >= 12:
        L.clear()
        L.text(29, sub_text)
        L.write()
    L.mask(11)
    L.blank()
    if window_kind:
        window(L, e, rules)
    else:
        layers(L, e, kind, rules)
        if option == 1:
            sketch(L, drawings.pop(0))
    L.mask(11)
    L.blank()
    if not window_kind:
        diffusion(L, e)


def read_rules(path):
    rules = {}
    for line in open(path, encoding='ascii'):
        name, key, value = line.split()
        name = bytes.fromhex(name).decode('latin-1')
        rules.setdefault(name, {})[key] = int(value) if key == 'fixed' else float.fromhex(value)
    return rules


def main():
    mask_path, index_path, data_path, kind, option, rules_path, drawings_path, out_path = sys.argv[1:9]
    kind, option = int(kind), int(option)
    masks = read_masks(mask_path)
    index = open(index_path, 'rb').read()
    data = open(data_path, 'rb').read()
    rules = read_rules(rules_path)
    drawings = open(drawings_path, encoding='ascii').read().split()
    L = Printer(masks)
    L.record(16, 0)
    for code, n, t in ((18, 16, ''), (19, 50, ''), (22, 50, ''), (20, 50, 'DATENBANK'), (21, 5, 'DATEN')):
        L.record(code, 0, t.ljust(n)[:n])
    for e in range(i32(index, 0)):
        rec = index[(e + 1) * 200:(e + 2) * 200]
        one = Entry(rec, data)
        entry(L, one, kind, option, rules[one.name], drawings)
    L.record(2, 0)
    with open(out_path, 'wb') as f:
        f.write(''.join(line + '\r\n' for line in L.out).encode('latin-1'))


if __name__ == '__main__':
    main()
