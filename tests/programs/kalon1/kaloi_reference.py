#!/usr/bin/env python3
"""Independent renderer of the body of the input-data listing (Kaloi1).

Usage: kaloi_reference.py MASKFILE VALUES OUT

MASKFILE is the print mask file as installed (DOS code page, CR LF), VALUES
the values of the position that the test writes (one field a line:
"name index... = value", reals as hexadecimal floats, texts after "'" to the
end of the line in the DOS code page), OUT receives the bytes the listing
must write after its control record (26, 0).

The layout is built from the listing's description alone: 80-column line
buffers, values in the columns of their Fortran formats, 66-character lines
(45, 34 or 40 where said), a blank line as one blank, control records
"('\\',I4,I4,I4,A)", CR LF. Reals are single precision; every product and
quotient is rounded to single precision as the program computes it.
"""
import struct
import sys
from decimal import ROUND_HALF_UP, Decimal, getcontext

getcontext().prec = 200


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


# ---- Fortran formats -------------------------------------------------------

def fmt_i(v, w, m=None):
    s = str(abs(v))
    if m is not None:
        s = s.rjust(m, '0')
    if v < 0:
        s = '-' + s
    return '*' * w if len(s) > w else s.rjust(w)


def fmt_f(v, w, d):
    if v != v or v in (float('inf'), float('-inf')):
        return '-' * w
    q = Decimal(v).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP)
    neg = q < 0
    s = format(abs(q), 'f')
    if d == 0:
        s += '.'
    elif s.startswith('0.'):
        s = s[1:]
    if neg:
        s = '-' + s
    return '*' * w if len(s) > w else s.rjust(w)


def fmt_e(v, w, d):
    if v != v or v in (float('inf'), float('-inf')):
        return '-' * w
    x = Decimal(v)
    neg = x < 0
    x = abs(x)
    if x == 0:
        mant, exp = Decimal(0).quantize(Decimal(1).scaleb(-d)), 0
    else:
        exp = x.adjusted() + 1
        mant = (x.scaleb(-exp)).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP)
        if mant >= 1:
            exp += 1
            mant = (x.scaleb(-exp)).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP)
    digits = format(mant, 'f')[1:]  # ".ddd"
    s = '%sE%s%02d' % (digits, '-' if exp < 0 else '+', abs(exp))
    if neg:
        s = '-' + s
    return '*' * w if len(s) > w else s.rjust(w)


def fmt(spec, v):
    kind = spec[0]
    body = spec[1:]
    if kind == 'I':
        if '.' in body:
            w, m = body.split('.')
            return fmt_i(v, int(w), int(m))
        return fmt_i(v, int(body))
    w, d = (int(p) for p in body.split('.'))
    return fmt_f(v, w, d) if kind == 'F' else fmt_e(v, w, d)


# ---- Inputs -------------------------------------------------------------

def read_masks(path):
    data = open(path, 'rb').read().decode('latin-1').split('\r\n')
    masks = {}
    i = 0
    while i < len(data):
        if data[i].startswith('#') and i + 1 < len(data) and data[i + 1][:5].strip().isdigit():
            number = int(data[i + 1][:5])
            header = data[i + 3].split()
            count = min(int(header[2]), 24)
            lines = [l[:80].ljust(80) for l in data[i + 4:i + 4 + count]]
            masks.setdefault(number, lines + [' ' * 80] * (24 - len(lines)))
            i += 4 + count
        else:
            i += 1
    return masks


class Values:
    def __init__(self, path):
        self.fields = {}
        for raw in open(path, 'rb').read().decode('latin-1').split('\n'):
            if not raw.strip():
                continue
            key, value = raw.split(' = ', 1)
            parts = key.split()
            index = tuple(int(p) for p in parts[1:])
            if value.startswith("'"):
                v = value[1:]
            elif value.startswith('0x') or value.startswith('-0x') or value in ('inf', '-inf', 'nan', '-nan'):
                v = float.fromhex(value) if 'x' in value else float(value)
            else:
                v = int(value)
            self.fields[(parts[0],) + index] = v

    def __call__(self, name, *index, default=0):
        return self.fields.get((name,) + index, default)


# ---- The listing ----------------------------------------------------------

class Listing:
    def __init__(self, masks, val):
        self.masks = masks
        self.v = val
        self.out = []
        self.mask = [' ' * 80] * 24
        self.buf = [' '] * 80

    # mask and buffer
    def read(self, m):
        if m in self.masks:
            self.mask = self.masks[m]

    def t(self, l):
        return self.mask[l - 1] if 1 <= l <= 24 else ' ' * 80

    def take(self, l):
        self.buf = list(self.t(l))

    def clear(self):
        self.buf = [' '] * 80

    def put(self, col, text, to=80):
        for k in range(col, to + 1):
            i = k - col
            self.buf[k - 1] = text[i] if i < len(text) else ' '

    def num(self, col, spec, v, to_end=False):
        s = fmt(spec, v)
        self.put(col, s, 80 if to_end else col + len(s) - 1)

    # output
    def line(self, n=66):
        self.out.append(''.join(self.buf)[:n])

    def mline(self, l, n=66):
        self.take(l)
        self.line(n)

    def blank(self):
        self.out.append(' ')

    def rec(self, mode, value, text=' ', length=1):
        n = min(length, len(text), 80)
        self.out.append('\\%4d%4d%4d%s' % (mode, value, n, text[:n] if n > 0 else ''))

    def heading(self, l):
        t = self.t(l)[:66]
        n = len(t.rstrip(' \0')) or 1
        self.rec(30, 0, t, n)

    def bytes(self):
        return ''.join(l + '\r\n' for l in self.out).encode('latin-1')


def render(masks, v):
    L = Listing(masks, v)
    w = lambda k: v('word', k)
    r = lambda k: v('real', k)
    w23, w24, w13, w2 = w(23) == 1, w(24) == 1, w(13), w(2)

    if w23:
        L.read(123); L.rec(9, 6)
        for l in range(1, 5):
            L.mline(l)
        L.blank()
    if w24:
        L.read(123); L.rec(9, 6)
        for l in (6, 7 + w13, 9, 10, 11 + w13):
            L.mline(l)
        if w2 == 1:
            L.mline(13)
        L.blank()
    L.read(11); L.heading(1); L.blank()

    for c in range(1, w(1) + 1):
        component(L, v, c)

    if not w23 and not w24:
        envelope(L, v)
    elif w24:
        L.read(13)

    if w23 and r(76) > f32(0.001):
        L.read(114); L.blank(); L.mline(5)
        L.take(4); L.num(22, 'F6.3', r(76)); L.num(53, 'F6.3', f32(0.7)); L.line()
        L.mline(6 if r(76) > f32(0.7) else 7)
    if w2 == 1 and (w23 or w24) and max(r(17), r(18), r(32)) >= f32(0.0001):
        L.read(13); L.blank(); L.rec(9, 4); L.mline(16)
        for first, second, l in ((17, 11, 17), (18, 12, 18), (32, 30, 19)):
            if r(first) >= f32(0.0001):
                L.take(l); L.num(13, 'F8.2', r(second)); L.line()
        L.blank()
    if w(35) == 1 and w23:
        a, vol = r(80), r(81)
        q = f32(f32(f32(f32(17.32) * a) / vol) + f32(13.82)) if vol != 0 else float('nan')
        L.read(132); L.blank(); L.rec(9, 5); L.mline(1)
        for l, x in ((2, a), (3, vol), (4, q), (5, f32(q / f32(0.32)) if q == q else q)):
            L.take(l); L.num(33, 'F8.2', x); L.line()
        L.blank()
    return L.bytes()


def has_type(v, c, t):
    return v('type_bits', c) & (1 << (t + 1)) != 0


def component(L, v, c):
    w = lambda k: v('word', k)
    kind = v('kind', c)
    s = v('sub_kind', c)
    is_window = kind & 0x10
    cold10 = has_type(v, c, 10) and w(13) != 1
    L.rec(9, 9 if is_window else 3 if cold10 else 7 if (s > 11 or s in (2, 3)) else 6)

    L.clear(); L.num(1, 'I2.2', c); L.put(4, v('name', c))
    L.read(111)
    for t in range(1, 11):
        if has_type(v, c, t):
            L.put(29, L.t(11 if (t == 10 and not cold10) else t))
    solar = 0.0
    if has_type(v, c, 5) and (w(23) == 1 or (w(24) == 1 and w(2) == 1)):
        o = v('lv', c, 1, 3)
        piece, solar = 3, f32(1.65)
        if abs(o) < f32(0.1):
            piece, solar = 0, f32(0.95)
        elif abs(f32(o - 1)) < f32(0.1):
            piece, solar = 1, f32(1.65)
        elif abs(f32(o - 2)) < f32(0.1):
            piece, solar = 2, f32(2.4)
        L.put(36, L.t(21)[piece * 10:piece * 10 + 10])
    L.line()
    if s in (2, 3, 4, 12, 21, 22) or 31 <= s <= 36:
        L.clear()
        if s in (2, 12):
            L.put(29, L.t(12))
        if s == 21:
            L.put(29, L.t(13))
        if s == 22:
            L.put(29, L.t(14))
        if s > 30:
            L.put(4, L.t(s - 16))
        if s in (3, 4):
            L.mline(22)
            L.take(23 if s == 3 else 24)
        L.line()

    L.read(11); L.blank()
    if cold10:
        L.take(8); L.num(17, 'F7.3', v('cv', c, 4)); L.line()
    else:
        if is_window:
            window(L, v, c, solar)
        else:
            opaque(L, v, c)
        if w(22) == 1:
            L.rec(2, 0)
    L.blank()


def window(L, v, c, solar):
    w = lambda k: v('word', k)
    nw = 66
    if w(13) == 0 and w(2) == 0:
        nw = 34
    if w(24) == 1 and w(2) == 0:
        nw = 34
    if w(23) == 1 and w(2) == 0:
        nw = 40
    L.mline(4, nw); L.mline(5, nw); L.blank()
    wk, g = v('lv', c, 1, 1), v('lv', c, 1, 2)
    L.take(5); L.put(2, v('ltext', c, 1))
    L.num(28, 'F5.3', wk, True); L.num(35, 'F5.3', g, True); L.num(41, 'F5.3', v('cv', c, 6), True)
    L.line(nw)
    k_perm = v('kz_k', c)
    k = v('cv', c, 4)

    def permitted():
        L.take(16); L.num(17, 'F7.3', k_perm); L.line(nw)
        if f32(k_perm + f32(0.0001)) < k:
            L.mline(17, nw)

    if w(23) == 1:
        L.read(114)
        L.take(1); L.num(17, 'F7.2', v('lv', c, 1, 4)); L.line(nw)
        L.take(2); L.num(17, 'F7.3', f32(wk - f32(g * solar))); L.line(nw)
        L.read(11)
        return
    if v('kind', c) & 0x1000:
        L.mline(21, 45)
    L.blank()
    if w(24) == 1 and w(2) == 1 and v('lv', c, 1, 3) > f32(0.5):
        L.read(114); L.take(1); L.num(17, 'F7.2', v('lv', c, 1, 4)); L.line(nw); L.read(11)
    if w(13) == 1:
        if w(24) == 1:
            permitted()
        L.read(40)
        if w(24) == 0:
            L.mline(4, nw); L.mline(5, nw)
        L.mline(1, nw); L.mline(2, nw)
    else:
        if w(24) == 0:
            permitted()
        L.read(40); L.mline(3, nw)


def opaque(L, v, c):
    w = lambda k: v('word', k)
    kind = v('kind', c)
    n = v('layers', c)
    layered = not kind & 0x800
    two = v('flag3', c) & 0x2
    if layered:
        L.rec(13, 0); L.mline(2)
        colder = v('side', c, 2) < v('side', c, 1)
        inner_first = (not colder) if kind & 0x4 else colder
        if not v('type_bits', c) & 0x2:
            inner_first = not inner_first
        L.mline(3 if inner_first else 23)
        L.blank(); L.rec(14, 0)
        vent = False
        for j in range(1, n + 1):
            code = v('code', c, j)
            kv = v('lv', c, j, 1)
            lk = int(Decimal(f32(kv + f32(0.1))).quantize(Decimal(1), rounding=ROUND_HALF_UP))
            L.clear(); L.num(1, 'I2', j); L.put(4, '-', 4); L.put(6, v('ltext', c, j), 30)
            L.put(32, code[:11], 42)
            if code[13:15] != '10' and lk != 1:
                L.num(44, 'F7.3', v('lv', c, j, 2))
            if lk == 0:
                L.num(52, 'F6.2', f32(v('lv', c, j, 3) * f32(100)))
            L.num(59, 'F6.3', v('lv', c, j, 4))
            L.line()
            vent = vent or (code[11] != '1' and code[15:19] == ' 408')
        L.rec(15, 0)
        b = v('boundary', c)
        if b or vent:
            L.read(113)
            if b:
                L.rec(9, 2)
                L.take(10); L.num(9, 'I2', b); L.line()
                L.take(11); L.num(15, 'I2', b); L.line()
                L.mline(12)
            if vent:
                L.rec(9, 2); L.mline(8); L.mline(9)
            L.read(11)
        L.blank()
    if kind & 0x1000:
        if layered:
            sl = v('split', c)
            L.take(18); L.num(43, 'I2', sl); L.num(50, 'I2', sl + 1); L.line()
        L.take(19); L.num(17, 'F7.3', v('cv', c, 5)); L.put(1, '', 11); L.line()
        L.take(19); L.num(17, 'F7.3', f32(0.35)); L.line()
    L.take(6); L.num(17, 'F6.2', v('cv', c, 1)); L.line()
    if two:
        L.read(113)
        kp = v('fl1_k', c)
        rse08 = abs(f32(v('cv', c, 3) - f32(0.08))) < f32(0.0001)
        wide = has_type(v, c, 3) or ((has_type(v, c, 1) or has_type(v, c, 6)) and rse08) or has_type(v, c, 7)
        req = f32(f32(1 / kp) - f32(0.21 if wide else 0.17)) if kp != 0 else float('nan')
        show = v('fl1_fixed', c) == 0 and w(13) == 1
        limit = f32(0.45) if has_type(v, c, 7) else f32(0.55) if kind & 0x4 else f32(0.8)
        for l, x, lab, cond in ((2, v('cv', c, 6), 3, True), (5, req, 3, show),
                                (2, v('ins', c, 10), 4, True), (5, limit, 4, show)):
            if cond:
                L.take(l); L.num(17, 'F7.3', x); L.put(31, L.t(lab)); L.line()
        L.read(11)
    L.take(15); L.num(17, 'F7.3', v('cv', c, 2))
    if two:
        L.put(31, L.t(22))
    L.line()
    L.take(7); L.num(17, 'F6.2', v('cv', c, 3)); L.line()
    L.take(8); L.num(17, 'F7.3', v('cv', c, 4)); L.line()

    kp = v('kp', c)
    k = v('cv', c, 4)
    if w(13) == 1 or (w(24) == 1 and kp > f32(0.01)):
        by_mass = (any(has_type(v, c, t) for t in (1, 2, 3, 6, 7)) and w(13) == 1
                   and w(23) != 1 and w(24) != 1)
        noted = passed = False
        if by_mass and not two and v('kz_err', c) == 0 and 1 <= v('kz_layer', c) <= n:
            passed = noted = True
            L.clear(); L.line(); L.rec(9, 4); L.read(50); L.mline(1); L.mline(2)
            L.take(3); L.num(28, 'I2', v('kz_ins', c)); L.num(35, 'I2', v('kz_layer', c))
            L.num(53, 'F8.3', v('kz_mass', c)); L.line()
            L.take(4); L.num(17, 'F7.3', v('kz_rreq', c)); L.num(54, 'F7.3', v('kz_rsum', c)); L.line()
            L.read(11)
        if not passed:
            L.take(16); L.num(17, 'F7.3', kp); L.line()
            if by_mass:
                L.take(20); L.num(16, 'F8.3', v('kp_mass', c))
                if two:
                    L.put(31, L.t(24))
                L.line()
        if layered and (w(23) == 1 or w(34) == 1):
            skip = w(24) == 1 and v('sub_kind', c) in (3, 4)
            for j in range(1, n + 1):
                if skip:
                    break
                if v('lv', c, j, 2) < f32(0.2101) and v('lv', c, j, 3) > f32(0.36499) and k > kp:
                    L.read(50)
                    if w(23) == 1:
                        L.mline(5); L.mline(6)
                    if w(24) == 1:
                        L.mline(7); L.mline(8)
                    L.read(11)
                    noted = True
                    break
        if k > kp and not noted:
            L.mline(17)

    if two:
        f3 = v('flag3', c)
        in1, in2 = f3 & 0x4, f3 & 0x8
        L.read(30); L.blank(); L.rec(9, 3); L.mline(1)
        L.take(2); L.num(36, 'I2', v('zone', c, 1)); L.num(57, 'I2', v('zone', c, 2)); L.line()
        L.take(9); L.num(15, 'F6.3', v('ins', c, 9)); L.put(25, L.t(10 if f3 & 0x40 else 11)); L.line()
        L.rec(9, 7); L.mline(3)
        t1, t2 = v('ctext', c, 1), v('ctext', c, 2)
        L.clear()
        if in1:
            L.put(1, L.t(12), 37); L.put(16, t1[:15], 30)
        if in2:
            L.put(38, L.t(12)); L.put(52, t2[:15], 66)
        L.line()
        L.clear()
        if in1:
            L.put(16, t1[15:30], 30)
        if in2:
            L.put(52, t2[15:30], 66)
        L.line()
        for l in (5, 6, 7, 8):
            L.take(l); L.num(15, 'F6.3', v('ins', c, l - 4)); L.put(38, L.t(l)); L.num(52, 'F6.3', v('ins', c, l))
            if l == 6:
                if not in1:
                    L.put(1, L.t(4)[:32], 32)
                if not in2:
                    L.put(39, L.t(4)[:28], 66)
            L.line()
        L.read(22)
    if kind & 0x8000 and w(31) == 1:
        L.read(22)
        # The drawing file of the sketch, numbered on from the position's
        # output counter, and the records that place it.
        number = 101 + v('counter')
        v.fields[('counter',)] = v('counter') + 1
        name = 'dat%04d.%03d' % (v('plan'), number)
        L.rec(27, 15, '80 6 8 24 0', 11)
        L.rec(27, 5, '1 24 79 1 25 80', 15)
        L.rec(27, 99)
        L.rec(24, 24)
        L.rec(25, 0, name, 11)
        L.read(11)


def envelope(L, v):
    w = lambda k: v('word', k)
    r13 = w(13)
    L.read(112); L.rec(9, 16); L.heading(1); L.blank()
    for l in range(4, 13):
        L.mline(l)
    L.blank(); L.rec(13, 0); L.mline(2); L.mline(3); L.blank(); L.rec(14, 0)

    ns = w(10)
    L.read(12)
    large = any(v('sv', i, 1) > f32(999.99) for i in range(1, ns + 1))
    for i in range(1, ns + 1):
        L.clear(); L.num(1, 'I3.2', i, True); L.put(5, v('stext', i)[:14])
        comp = v('sw', i, 1)
        L.put(20, v('name', comp, default=' ' * 23))
        t = v('sw', i, 2)
        if 1 <= t <= 10:
            L.put(44, L.t(t))
        cls = v('sw', i, 3)
        if r13 != 0 and cls in (2, 3, 4):
            L.put(51, L.t(18 + cls))
        o = v('sw', i, 4)
        if t in (1, 5) and (r13 == 1 or w(2) == 1) and 1 <= o <= 9:
            L.put(57, L.t({7: 11, 8: 12, 9: 23}.get(o, 12 + o)))
        a = v('sv', i, 1)
        if a > (9999.0 if large else 999.0):
            L.num(60, 'E7.2', a, True)
        else:
            L.num(61, 'F6.1' if large else 'F6.2', a, True)
        L.line()
    L.rec(15, 0); L.blank()

    L.read(120)
    if ns >= 1 and v('sw', ns, 5) + v('sw', ns, 6) > 1:
        L.rec(9, 8); L.heading(3); L.blank()
        listed = 0
        for i in range(1, ns + 1):
            rows = v('sw', i, 6)
            if rows <= 0:
                continue
            listed += 1
            a = v('sv', i, 1)
            L.take(4); L.num(39, 'I3', i); L.num(56, 'E8.3' if a > 99999.0 else 'F8.2', a)
            if listed > 1:
                L.rec(9, 7)
            L.rec(13, 0); L.line()
            L.take(5); L.put(32, v('stext', i), 45); L.line()
            L.blank(); L.mline(1); L.mline(2); L.blank(); L.rec(14, 0)
            for rr in range(1, rows + 1):
                a_row = v('sw', i, 5) + rr - 1
                k = v('akind', a_row)
                L.clear(); L.num(1, 'I2', rr, True); L.put(4, v('atext', a_row))
                if 1 <= k <= 4 or 11 <= k <= 14:
                    L.put(25, L.t(k + 10 if k < 11 else k))
                if k in (2, 3, 12, 13):
                    L.num(32, 'F6.3', v('av', a_row, 1), True)
                    L.num(39, 'F6.3', v('av', a_row, 2), True)
                if k in (4, 14):
                    L.num(46, 'F6.3', v('av', a_row, 1), True)
                if k not in (1, 11):
                    L.num(53, 'F5.2', v('av', a_row, 3), True)
                x = v('av', a_row, 4)
                L.num(59, 'E8.3' if x > 9999.0 else 'F8.3', x, True)
                L.line()
            L.rec(15, 0); L.blank()

    L.read(13); L.rec(9, 6); L.heading(1); L.blank(); L.rec(13, 0); L.mline(2); L.mline(3); L.blank()
    L.rec(14, 0)
    for i in range(1, w(11) + 1):
        k = v('vkind', i)
        L.clear(); L.num(1, 'I3.2', i, True); L.put(5, v('vtext', i)[:19])
        if k in (1, 11):
            L.put(25, L.t(12))
        if k in (2, 12):
            L.put(25, L.t(13))
            for col, j in ((32, 1), (39, 2), (46, 3)):
                L.num(col, 'F6.3', v('vv', i, j), True)
            L.num(53, 'F5.2', v('vv', i, 5), True)
        x = v('vv', i, 4)
        L.num(59, 'E8.3' if x > 99999.0 else 'F8.2', x, True)
        L.line()
    L.rec(15, 0); L.blank(); L.blank(); L.rec(9, 3); L.blank(); L.heading(23)

    if r13 == 1:
        L.take(4)
        if w(12) == 1:
            L.put(19, L.t(5))
        if w(17) == 1:
            L.put(19, L.t(6)); L.num(63, 'F4.0', v('real', 29)); L.put(66, '', 66)
        if w(18) == 1:
            L.put(19, L.t(10))
        if w(19) == 1:
            L.put(19, L.t(11))
        L.line()
    L.take(7); L.put(19, L.t(9 if r13 != 0 else 8)); L.line()
    if w(2) == 1:
        L.mline(21)
    if w(4) == 1:
        L.mline(22)
    if w(6) == 1 and w(12) == 1:
        L.mline(20)
    if r13 == 1 and w(20) == 1:
        L.mline(14); L.mline(15)


def main():
    masks = read_masks(sys.argv[1])
    values = Values(sys.argv[2])
    with open(sys.argv[3], 'wb') as out:
        out.write(render(masks, values))


if __name__ == '__main__':
    main()
