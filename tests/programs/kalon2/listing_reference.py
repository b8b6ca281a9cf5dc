#!/usr/bin/env python3
"""Renders the result part of KALON2's listing (from record (23, 2) on) and the
blocks of the form-sheet data file of a position whose values a dump gives,
with a formatter of its own, for a position with its results listed (the
summer check, the condensation check from the calculation results the dump
gives for each component, the balance with the window notes and the mean-k
note, or the verdict of the simplified component method or of an alteration
of an existing building, the form data and the closing records); with the
results left out of the listing (header word 34 = 0) only what stands
without them. The form-sheet data file is written whole, its first line
included.

    listing_reference.py KLNAUS.MSK VALUES LISTING_OUT FORM_OUT

The mask file is the built one (DOS code page, CR LF). VALUES holds one
"key value" a line: reals as C hex floats, texts as hex bytes. All arithmetic
is done in single precision, each operation rounded as the program rounds it.
"""
import math
import struct
import sys
from decimal import Decimal, ROUND_HALF_UP


def f32(x):
    try:
        return struct.unpack('f', struct.pack('f', x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def c(x):
    """A constant of the program (a float literal)."""
    return f32(x)


# ---- the formatter ----------------------------------------------------------

def fmt_f(v, w, d):
    if math.isnan(v) or math.isinf(v):
        s = 'NaN' if math.isnan(v) else ('-' if v < 0 else '') + 'Infinity'
        return s.rjust(w) if len(s) <= w else '*' * w
    q = Decimal(v).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP)
    neg = q < 0 and q != 0
    s = format(abs(q), 'f')
    if d == 0:
        s = s + '.'
    else:
        whole, frac = s.split('.')
        if whole == '0':
            whole = ''
        s = whole + '.' + frac
    if neg:
        s = '-' + s
    return s.rjust(w) if len(s) <= w else '*' * w


def fmt_e(v, w, d, e=2):
    dv = abs(Decimal(v))
    if dv == 0:
        mant, exp = Decimal(0).quantize(Decimal(1).scaleb(-d)), 0
    else:
        exp = dv.adjusted() + 1
        mant = dv.scaleb(-exp).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP)
        if mant >= 1:
            exp += 1
            mant = dv.scaleb(-exp).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP)
    digits = format(mant, 'f').split('.')[1]
    ex = ('+' if exp >= 0 else '-') + str(abs(exp)).zfill(e)
    s = '.' + digits + ('E' if len(str(abs(exp))) <= e else '') + ex
    if v < 0:
        s = '-' + s
    return s.rjust(w) if len(s) <= w else '*' * w


def fmt_i(v, w, m=None):
    s = str(abs(v))
    if m is not None:
        s = s.zfill(m)
    if v < 0:
        s = '-' + s
    return s.rjust(w) if len(s) <= w else '*' * w


# ---- input --------------------------------------------------------------------

def read_masks(path):
    lines = open(path, 'rb').read().decode('latin-1').split('\r\n')
    masks = {}
    i = 0
    while i < len(lines):
        if lines[i].startswith('#') and i + 1 < len(lines) and lines[i + 1][:5].strip().isdigit():
            n = int(lines[i + 1][:5])
            count = int(lines[i + 3].split()[2])
            masks.setdefault(n, [l.ljust(80)[:80] for l in lines[i + 4:i + 4 + count]])
            i += 4 + count
        else:
            i += 1
    return masks


def read_values(path):
    v = {}
    for line in open(path, encoding='ascii'):
        key, _, value = line.rstrip('\n').rpartition(' ')
        v[key] = value
    return v


class Position:
    def __init__(self, v):
        self.v = v

    def word(self, k):
        return int(self.v['word %d' % k])

    def real(self, k):
        return float.fromhex(self.v['real %d' % k])

    def text(self, key):
        return bytes.fromhex(self.v[key]).decode('latin-1')

    def comp(self, key, c, *more):
        k = ' '.join([key, str(c)] + [str(m) for m in more])
        return float.fromhex(self.v[k]) if key in ('k', 'z', 'lv') else (
            self.text(k) if key == 'name' else int(self.v[k]))

    def sw(self, i, w):
        return int(self.v['sw %d %d' % (i, w)])

    def sv(self, i, k):
        return float.fromhex(self.v['sv %d %d' % (i, k)])


# ---- the listing ------------------------------------------------------------------

class Listing:
    def __init__(self, masks):
        self.masks = masks
        self.current = []
        self.out = []
        self.buf = [' '] * 80

    def mask(self, n):
        self.current = self.masks[n]

    def line(self, n):
        return self.current[n - 1] if 1 <= n <= len(self.current) else ' ' * 80

    def take(self, n):
        self.buf = list(self.line(n))

    def clear(self):
        self.buf = [' '] * 80

    def text(self, col, s, to=80):
        for i in range(col - 1, to):
            k = i - (col - 1)
            self.buf[i] = s[k] if k < len(s) else ' '

    def value(self, col, s, to_end=False):
        self.text(col, s, 80 if to_end else col + len(s) - 1)

    def f(self, col, v, w, d, to_end=False):
        self.value(col, '-' * w if not math.isfinite(v) else fmt_f(v, w, d), to_end)

    def e(self, col, v, w, d, to_end=False):
        self.value(col, '-' * w if not math.isfinite(v) else fmt_e(v, w, d), to_end)

    def write(self):
        self.out.append(''.join(self.buf[:66]))

    def print_line(self, n):
        self.take(n)
        self.write()

    def blank(self):
        self.out.append(' ')

    def record(self, m, v, text=' '):
        self.out.append('\\' + fmt_i(m, 4) + fmt_i(v, 4) + fmt_i(len(text), 4) + text)

    def heading(self, n):
        t = self.line(n)[:66]
        k = max(len(t.rstrip(' \0')), 1)
        self.record(30, 0, t[:k])


def quotient(a, b):
    return f32(a / b) if b != 0 else math.nan


def balance(L, p):
    L.mask(14)
    L.record(9, 7)
    L.heading(1)
    L.blank()
    L.record(13, 0)
    for n in (2, 3, 4):
        L.print_line(n)
    L.blank()
    L.record(14, 0)
    normal = p.word(13) == 1
    n = p.word(10)
    components = p.word(1)

    def area(v):
        if v > c(9999):
            L.e(22, v, 8, 3, True)
        else:
            L.f(23, v, 7, 2, True)

    def h(v):
        if v > c(9999):
            L.e(54, v, 8, 3, True)
        else:
            L.f(55, v, 7, 2, True)

    for i in range(1, n + 1):
        last = i == n
        L.clear()
        L.value(1, fmt_i(i, 3, 2), True)
        L.text(6, p.text('stext %d' % i)[:14], 19)
        a = p.sv(i, 1)
        area(a)
        comp = p.sw(i, 1)
        k = p.comp('k', comp) if 1 <= comp <= components else math.nan
        f = p.sv(i, 3)
        u, keq = c(1), k
        window = p.sw(i, 2) == 5
        if window:
            o = p.sw(i, 4)
            sf = 0.0 if o <= 0 else c(0.95) if o == 1 or o >= 6 else c(2.4) if o == 4 else c(1.65)
            if normal and p.word(20) != 0:
                pair = {1: (10, 16), 2: (11, 17), 6: (11, 17), 3: (30, 32), 7: (30, 32), 4: (12, 18), 8: (12, 18)}.get(o)
                if pair:
                    wall, win = p.real(pair[0]), p.real(pair[1])
                    if not wall > c(0.0001):
                        u = c(0.666667)
                    elif f32(win / f32(wall + win)) > c(0.66667):
                        u = f32(f32(2 * f32(wall + win)) / f32(3 * win))
            if normal and p.word(20) == 1:
                keq = f32(k - f32(p.comp('lv', comp, 2) * sf))
        if window and u <= c(0.999):
            area(f32(a * u))
            L.f(34, keq, 6, 3, True)
            L.f(44, f, 4, 2, True)
            h(f32(f32(f32(a * f) * keq) * u))
            L.write()
            if last:
                L.record(9, 3)
            rest = f32(1 - u)
            area(f32(a * rest))
            L.f(34, k, 6, 3, True)
            L.f(44, f, 4, 2, True)
            h(f32(f32(f32(a * f) * k) * rest))
            L.write()
        else:
            L.f(34, keq, 6, 3, True)
            L.f(44, f, 4, 2, True)
            h(f32(f32(a * f) * keq))
            if last:
                L.record(9, 3)
            L.write()
    L.print_line(5)
    L.take(6)
    for col, v in ((22, p.real(52)), (54, p.real(53))):
        if v > c(99999):
            L.e(col, v, 8, 3, True)
        else:
            L.f(col, v, 8, 2, True)
    L.write()
    L.record(15, 0)
    L.blank()
    L.record(9, 2)
    bits = p.word(16)

    def bal(line, v):
        L.take(line)
        if v > c(999999):
            L.e(45, v, 9, 4)
        else:
            L.f(45, v, 9, 2)
        L.write()

    bal(7, p.real(54))
    bal(8, quotient(p.real(52), p.real(54)))
    if normal and bits & 2:
        bal(10, p.real(56))
        bal(11, p.real(57))
    L.blank()
    bal(9, p.real(55))

    def demand(line, q, permitted):
        L.take(line)
        if q > c(9999):
            L.e(17, q, 7, 2)
        else:
            L.f(17, q, 7, 2)
        L.f(47, permitted, 7, 2)
        L.text(35, '<' if q < permitted else '=' if q == permitted else '>' if q > permitted else ' ', 35)

    if normal:
        for line, k in ((12, 58), (13, 59), (14, 70), (15, 60)):
            bal(line, p.real(k))
        if bits & 4:
            bal(16, p.real(61))
        if bits & 2:
            bal(17, p.real(64))
        L.mask(15)
        L.blank()
        if not bits & 6:
            return
        L.print_line(9 if bits & 6 == 6 else 8 if bits & 2 else 7)
        L.blank()
        ok = True
        if bits & 4:
            demand(1, p.real(61), p.real(62))
            L.record(9, 4 if bits & 2 else 3)
            L.write()
            ok = ok and p.real(61) <= p.real(62)
        if bits & 2:
            demand(2, p.real(64), p.real(65))
            if bits & 4:
                L.text(1, '', 9)
            else:
                L.record(9, 3)
            L.write()
            ok = ok and p.real(64) <= p.real(65)
        L.blank()
        L.print_line(3 if ok else 4)
        return
    L.mask(15)
    bal(5, p.real(68))
    L.blank()
    demand(6, p.real(68), p.real(69))
    L.record(9, 3)
    L.write()
    L.blank()
    L.print_line(3 if p.real(68) <= p.real(69) else 4)


def summer(L, p):
    L.mask(135)
    L.record(9, 8)
    L.heading(1)
    L.blank()
    rows = max(0, min(p.word(37), 100))
    fi = lambda f, k: int(p.v['fi %d %d' % (f, k)])
    fv = lambda f, k: float.fromhex(p.v['fv %d %d' % (f, k)])
    in_list = lambda comp: 1 <= comp <= p.word(1)
    transparent = lambda comp: in_list(comp) and p.comp('types', comp) & 0x40
    previous = 0
    for first in range(1, rows + 1):
        number = fi(first, 2)
        if number == previous:
            continue
        previous = number
        L.record(13, 0)
        L.record(9, 6)
        L.take(2)
        L.value(25, fmt_i(number, 2), True)
        L.write()
        L.blank()
        L.print_line(3)
        L.print_line(4)
        L.blank()
        L.record(14, 0)
        n, aw, ao, sg, sound = 0, 0.0, 0.0, 0.0, True
        for f in range(1, rows + 1):
            if fi(f, 2) != number:
                continue
            n += 1
            comp, kind, area = fi(f, 1), fi(f, 3), fv(f, 3)
            L.clear()
            L.value(1, fmt_i(n, 2), True)
            if in_list(comp):
                L.text(4, p.comp('name', comp))
                L.text(28, L.line(5 if transparent(comp) else 6)[0], 28)
            else:
                sound = False
            kl = {1: 7, 2: 8, 11: 9, 12: 10}.get(kind, 0)
            if kl:
                L.text(30, L.line(kl)[:12], 41)
            else:
                sound = False
            if kind in (2, 12):
                L.f(43, fv(f, 1), 6, 3)
                L.f(50, fv(f, 2), 6, 3)
                L.value(57, fmt_i(fi(f, 4), 2))
            L.f(60, area, 7, 2)
            L.write()
            if transparent(comp):
                aw = f32(aw + area)
                sg = f32(sg + f32(f32(p.comp('lv', comp, 2) * area) * p.comp('z', comp)))
            elif in_list(comp):
                ao = f32(ao + area)
        L.record(15, 0)
        L.blank()
        L.record(9, 3)
        evaluated = sound and aw != 0 and f32(aw + ao) != 0
        sv = f32(sg / aw) if evaluated else math.nan
        fr = f32(aw / f32(aw + ao)) if evaluated else math.nan
        L.take(11)
        L.f(22, aw, 8, 2)
        L.f(56, ao, 8, 2)
        L.write()
        L.take(12)
        L.f(15, fr, 6, 3)
        L.f(36, sv, 6, 3)
        sf = f32(sv * fr) if evaluated else math.nan
        L.f(58, sf, 6, 3)
        L.write()
        if evaluated and math.isfinite(sf):
            L.print_line(14 if sf > c(0.25) else 13)
        L.blank()


def condensation(L, p):
    """The condensation section from the KLNTAU values the dump gives for
    each component after its calculation ("tau C KEY")."""
    marked = [comp for comp in range(1, p.word(1) + 1) if int(p.v['cond %d' % comp]) & 1]
    if not marked:
        return
    L.mask(130)
    L.record(9, 8)
    L.heading(1)
    L.blank()
    m = 0
    drawing = int(p.v['counter'])
    for comp in marked:
        cv = lambda key: p.v['%s %d' % (key, comp)]
        t = lambda key: p.v['tau %d %s' % (comp, key)]
        tf = lambda key: float.fromhex(t(key))
        n = int(cv('layers'))
        layer = lambda key, l: float.fromhex(p.v['%s %d %d' % (key, comp, l)])
        if not 1 <= n <= 12 or any(not layer('d', l) > 0 or not layer('mu1', l) >= 1 or not layer('mu2', l) >= 1
                                   for l in range(1, n + 1)):
            continue
        fall = t('FALL')
        if fall == 'N':
            continue
        flags = int(cv('cond'))
        second = flags & 8 != 0
        clim = lambda j: int(p.v['clim %d %d' % (comp, j)])
        L.record(13, 0)
        if m > 0:
            L.record(9, 6)
        m += 1
        L.take(2)
        L.value(39, fmt_i(comp, 2), True)
        L.write()
        L.blank()
        L.print_line(3)
        L.print_line(16 if int(t('IRICH')) == -1 else 4)
        L.blank()
        L.record(14, 0)
        ianf, iend, irich, nsch = int(t('IANF')), int(t('IEND')), int(t('IRICH')), int(t('NSCH'))
        for l in range(1, n + 1):
            L.clear()
            L.value(1, fmt_i(l, 4), True)
            L.text(8, p.text('ltext %d %d' % (comp, l)))
            L.f(34, f32(layer('d', l) * c(100)), 5, 1, True)
            L.f(40, layer('mu1', l), 8, 0)
            L.f(47, layer('mu2', l), 10, 0)
            # Calculation layer 1 lies at the outer surface.
            k = 0
            if ianf <= l <= iend and nsch >= 1:
                k = l - ianf + 1 if irich == 1 else iend - l + 1
                k = k if 1 <= k <= nsch else 0
            if k:
                L.f(56, abs(tf('SDX %d' % (k + 1)) - tf('SDX %d' % k)), 10, 3, True)
            else:
                L.text(56, '   ------ ')
            L.write()
        L.record(15, 0)
        L.blank()
        L.record(9, 6)
        for l in (5, 6, 18):
            L.print_line(l)

        def climate(base, outside, hours):
            L.take(8)
            L.f(21, outside, 5, 1)
            L.f(58, f32(clim(base + 2) / c(10)), 5, 1)
            L.write()
            L.take(9)
            L.value(21, fmt_i(clim(base + 3), 3))
            L.value(58, fmt_i(clim(base + 4), 3))
            L.write()
            L.take(10)
            L.value(21, fmt_i(hours, 4))
            L.write()

        surface = fall == 'O'
        climate(0, c(-15.0) if surface and second else f32(clim(1) / c(10)), int(p.v['hours %d 1' % comp]))
        if surface and second:
            L.print_line(21)
        L.blank()
        L.record(9, 5)
        L.print_line(7)
        L.print_line(18)
        climate(4, f32(clim(5) / c(10)), int(p.v['hours %d 2' % comp]))
        if int(cv('types')) & 0x80 and not flags & 4:
            L.print_line(17)
        L.blank()
        if fall == 'A':
            L.print_line(19)
            L.blank()
        elif surface:
            L.record(9, 3)
            L.print_line(22)
            L.print_line(23)
            L.take(20)
            ti = f32(clim(2) / c(10))
            te = c(-15.0) if second else f32(clim(1) / c(10))
            r = c(0.17) if second else float.fromhex(cv('rsi'))
            phi = f32(clim(4) / c(100))
            if f32(f32(ti - te) * r) > 0 and phi > 0:
                ts = f32(f32(f32(math.pow(phi, c(0.1247))) * f32(ti + c(109.8))) - c(109.8))
                L.f(17, f32(f32(ti - ts) / f32(f32(ti - te) * r)), 6, 3)
            elif f32(f32(ti - te) * r) > 0:
                L.f(17, 0.0, 6, 3)
            else:
                L.value(17, '------')
            L.write()
        L.mask(131)

        def amount(line, v):
            L.take(line)
            L.f(50, v, 6, 3)
            L.write()

        wt1, wt2, wz1, wz2, wver = tf('WT1'), tf('WT2'), tf('WZUL1'), tf('WZUL2'), tf('WVER')
        if fall in 'BDE':
            L.record(9, 2)
            L.print_line(22)
            L.take(23)
            L.f(20, tf('XB'), 9, 2)
            L.f(55, tf('XA'), 9, 2)
            L.write()
            L.blank()
            zone = int(t('IZUST'))
            if fall in 'BD':
                amount(6, wz1)
                amount(7, wt1)
                amount(5, wver)
                L.blank()
                exceeded = wt1 >= wz1
                L.print_line(12 if exceeded else 11)
                L.blank()
                if not exceeded:
                    L.print_line(15 if wt1 > wver else 14)
                    L.blank()
                amount_max = wt1
            else:
                if zone == 1:
                    L.record(9, 2)
                    amount(6, c(1.0))
                    L.take(1)
                    L.f(50, wz1, 6, 3)
                    L.text(3, '', 13)
                    L.write()
                elif zone == 2:
                    L.record(9, 2)
                    amount(6, c(1.0))
                    amount(2, wz2)
                elif zone == 3:
                    L.record(9, 2)
                    amount(1, wz1)
                    amount(2, wz2)
                else:
                    amount(6, wz1)
                L.record(9, 3)
                amount(3, wt1)
                amount(4, wt2)
                amount(5, wver)
                L.blank()
                total = f32(wt1 + wt2)
                exceeded = {1: wt1 >= wz1 or total >= 1, 2: wt2 >= wz2 or total >= 1,
                            3: wt1 >= wz1 or wt2 >= wz2 or total >= 1}.get(zone, total >= wz1)
                L.print_line((13 if 1 <= zone <= 3 else 12) if exceeded else 11)
                L.blank()
                if not exceeded:
                    L.print_line(15 if total > wver else 14)
                    L.blank()
                amount_max = max(wt1, wt2)
            if int(t('KEINNR')) and not exceeded:
                L.mask(130)
                L.record(9, 3)
                for l in (11, 12, 13, 14):
                    L.print_line(l)
                L.blank()
                L.mask(131)
            L.record(9, 3)
            L.print_line(8)
            L.print_line(9)
            L.take(10)
            r = tf('SDZUS')
            if r > c(99999):
                L.e(20, r, 9, 3)
            else:
                L.f(20, r, 8, 2)
            L.write()
            L.blank()
            if not exceeded and amount_max > c(0.5):
                L.record(9, 4)
                for l in (16, 17, 18, 19):
                    L.print_line(l)
                L.blank()
        pages = p.word(22) == 1
        if p.word(33) == 0 and pages:
            L.record(2, 0)
        if fall != 'O' and p.word(33) == 1:
            L.record(2, 0) if pages else L.record(9, 25)
            for period in (1, 2):
                if period == 2:
                    L.blank()
                    if not pages:
                        L.record(9, 25)
                L.print_line(20 if period == 1 else 21)
                drawing += 1
                L.record(27, 15, '80 6 8 22 0')
                L.record(27, 5, '2 24 78 1 25 80')
                L.record(27, 99)
                L.record(24, 24)
                L.record(25, 0, 'dat%04d.%03d' % (int(p.v['plan']), 100 + drawing))
            if pages:
                L.record(2, 0)
        L.blank()
        L.mask(130)


def window_line(L, p, n, comp, share):
    L.take(19)
    L.value(1, fmt_i(n, 2))
    L.text(6, p.comp('name', comp), 28)
    L.f(38, f32(p.comp('lv', comp, 2) * p.comp('z', comp)), 5, 3)
    L.f(57, share, 5, 3)
    L.value(53, fmt_i(n, 2) if n > 9 else fmt_i(n, 1))
    L.write()
    return n + 1


def window_hint(L, p):
    for comp in range(1, p.word(1) + 1):
        z = p.comp('z', comp)
        if p.comp('kind', comp) & 0x10 and c(0.5) < z < c(1.0):
            for n in (20, 21, 22):
                L.print_line(n)
            return


def window_notes(L, p):
    L.mask(20)
    r = p.real
    if p.word(13) == 1:
        share = False
        for wall, win in ((10, 16), (11, 17), (30, 32), (12, 18)):
            s = f32(r(wall) + r(win))
            share = share or (s > c(0.0001) and f32(r(win) / s) > c(0.66667))
        if share:
            L.blank()
            L.record(9, 3)
            L.print_line(11)
            L.print_line(12)
            if r(40) > c(0.0001):
                L.print_line(14)
    option = p.word(2) == 1
    runs = ((p.word(13) == 1 or option) and p.word(36) == 0 and
            (option or r(24) >= c(0.5) or r(25) >= c(0.5) or r(35) >= c(0.5)) and
            (abs(r(22)) > c(0.0001) or abs(r(23)) > c(0.0001) or abs(r(34)) > c(0.0001)))
    if not runs:
        return
    L.blank()
    L.record(9, 8 if r(22) >= c(0.0001) and r(23) >= c(0.0001) and abs(r(34)) <= c(0.0001) else 7)
    L.print_line(1 if option else 2)
    groups = ((24, 26, 6, 2, 11, 17), (35, 36, 13, 3, 30, 32), (25, 27, 7, 4, 18, 12))
    exceeded = any(f32(r(s) * r(g)) > c(0.25) and (option or r(s) > c(0.5)) for s, g, *_ in groups)
    L.print_line(5 if exceeded else 10)
    window_hint(L, p)
    L.blank()
    for s, g, line, orient, wall, area in groups:
        share = r(s)
        if not share > c(0.0001):
            continue
        L.take(line)
        L.f(20, share, 5, 3)
        L.f(34, r(g), 5, 3)
        L.f(53, f32(share * r(g)), 5, 3)
        if share < c(0.5) and not option:
            L.text(26, '', 80)
        L.write()
        if not (share >= c(0.5) or option):
            continue
        n, listed = 1, set()
        divisor = f32(r(wall) + r(area))
        for i in range(1, p.word(10) + 1):
            comp = p.sw(i, 1)
            if p.sw(i, 2) != 5 or p.sw(i, 4) != orient or comp in listed or not 1 <= comp <= p.word(1):
                continue
            listed.add(comp)
            n = window_line(L, p, n, comp, quotient(p.sv(i, 1), divisor))
    L.print_line(9)


def component_method(L, p):
    r = p.real
    L.mask(114)
    if p.word(23) == 1:
        L.print_line(9 if p.word(26) == 1 else 8)
    else:
        L.print_line(11 if p.word(27) == 1 else 10)
    if p.word(2) != 1:
        return
    L.mask(20)
    L.blank()
    L.record(9, 8)
    if max(r(17), r(18), r(32)) < c(0.0001):
        return
    L.print_line(1)
    exceeded = any(f32(r(a) * r(b)) > c(0.25) for a, b in ((26, 24), (25, 27), (35, 36)))
    L.print_line(5 if exceeded else 10)
    window_hint(L, p)
    L.blank()
    for g, (area, line, share, gz, wall) in enumerate(((17, 6, 24, 26, 11), (18, 7, 25, 27, 12),
                                                        (32, 13, 35, 36, 30))):
        if not r(area) > c(0.0001):
            continue
        L.take(line)
        L.f(20, r(share), 5, 3)
        L.f(34, r(gz), 5, 3)
        L.f(53, f32(r(share) * r(gz)), 5, 3)
        L.write()
        n = 1
        divisor = f32(r(wall) + r(area))
        for comp in range(1, p.word(1) + 1):
            if p.comp('types', comp) & 0x40 and abs(f32(p.comp('lv', comp, 3) - (g + 1))) <= c(0.5):
                n = window_line(L, p, n, comp, quotient(p.comp('lv', comp, 4), divisor))


def mean_k(L, p):
    if p.word(4) != 1 or p.word(13) != 1:
        return
    L.blank()
    L.record(9, 4)
    L.print_line(3)
    L.print_line(4)
    L.print_line(5 if p.real(71) > c(1) else 10)
    L.take(8)
    L.f(10, p.real(71), 5, 3)
    L.write()


# ---- the form value record ------------------------------------------------------

def form_values(p):
    r = [0.0] * 101
    for n in range(49, 57):
        r[n] = c(1.0)
    r[57] = r[58] = c(0.8)
    for n in range(59, 63):
        r[n] = c(0.5)
    r[63] = c(1.0)
    normal = p.word(13) == 1
    grounds = 0
    for i in range(1, p.word(10) + 1):
        t, o, comp = p.sw(i, 2), p.sw(i, 4), p.sw(i, 1)
        if not 1 <= comp <= p.word(1):
            continue
        slot, sf = 0, 0.0
        if t == 1:
            slot = {1: 1, 3: 2, 2: 3, 4: 4}.get(o, 0)
        elif t == 5:
            slot, sf = {1: (5, c(0.95)), 3: (6, c(1.65)), 5: (6, c(1.65)), 7: (6, c(1.65)), 9: (6, c(1.65)),
                        2: (7, c(1.65)), 6: (7, c(1.65)), 4: (8, c(2.4)), 8: (8, c(2.4))}.get(o, (0, 0.0))
        else:
            slot = {6: 9, 7: 9, 3: 10, 9: 11, 2: 12 if normal else 11, 10: 12, 4: 13, 8: 15}.get(t, 0)
        if slot == 0:
            continue
        a = p.sv(i, 1)
        g = p.comp('lv', comp, 2)
        r[slot] = f32(r[slot] + a)
        if p.word(20) == 1 and 5 <= slot <= 8:
            v = f32(p.comp('lv', comp, 1) - f32(g * sf))
        else:
            v = p.comp('k', comp)
        r[slot + 32] = f32(r[slot + 32] + f32(v * a))
        r[slot + 16] = v
        r[slot + 64] = f32(r[slot + 64] + p.sv(i, 2))
        if t == 5:
            gain = {1: (85, 73.6), 2: (87, 126.5), 6: (87, 73.6), 3: (86, 126.5), 5: (86, 126.5), 7: (86, 73.6),
                    9: (86, 73.6), 4: (88, 184.0), 8: (88, 73.6)}.get(o)
            if gain:
                r[gain[0]] = f32(r[gain[0]] + f32(f32(g * a) * c(gain[1])))
        if t == 10:
            grounds += 1
    if p.word(23) == 1:
        return r
    for k in range(4):
        w = r[5 + k]
        s = f32(r[1 + k] + w)
        if w > f32(c(2.0 / 3.0) * s):
            r[85 + k] = f32(f32(f32(s * r[85 + k]) * 2) / f32(3 * w))
    for s in range(5, 9):
        r[s + 32] = r[s + 64]
    for s in range(1, 17):
        if abs(r[s]) > c(0.00001):
            old = r[s + 16]
            r[s + 16] = f32(r[s + 32] / r[s])
            if abs(f32(old - r[s + 16])) > abs(f32(old / 500)):
                r[s + 16] = -r[s + 16]
        r[81] = f32(r[81] + r[s])
        r[82] = f32(r[82] + r[s + 64])
    real = p.real

    def envelope(demand, value, permitted):
        r[93] = r[81]
        r[94] = real(54)
        r[95] = f32(r[93] / r[94]) if r[94] != 0 else 0.0
        r[96] = demand
        r[97] = r[94]
        r[98] = r[95]
        r[99] = real(value)
        r[100] = real(permitted)

    if normal:
        r[83] = f32(c(0.9) * real(55))
        r[84] = f32(c(0.9) * real(58))
        r[89] = real(70)
        r[91 if p.word(6) == 1 else 90] = real(59)
        r[92] = real(60)
        envelope(r[92], 64, 65)
        return r
    r[59] = c(0.5)
    r[90] = c(2.33)
    ground = r[12]
    r[60] = c(0.5) if ground < 100 else c(0.12) if ground > 8000 else f32(c(2.33) / f32(ground ** (1.0 / 3.0)))
    if grounds > 1:
        r[60] = -r[60]
    r[83] = real(55)
    envelope(r[83], 68, 69)
    return r


# ---- the form-sheet blocks ----------------------------------------------------

def f0(v):
    """A value as "F10.2" followed by the literal 0."""
    return fmt_f(v if math.isfinite(v) else 0.0, 10, 2) + '0'


def f113(v):
    return fmt_f(v if math.isfinite(v) else 0.0, 11, 3)


def block34(p, r):
    out = ['## 3 Formblaettertyp', p.text('desc 1') + p.text('desc 2')]
    out += [p.text('desc %d' % l) for l in range(3, 7)]
    bits = p.word(16)
    out.append(' '.join([f0(r[93]), f0(p.real(62) if bits & 4 else 0.0), f0(p.real(61) if bits & 4 else 0.0)]))
    out.append(f0(r[94]))
    out.append(' '.join([f0(r[95]), f0(p.real(65) if bits & 2 else 0.0), f0(p.real(64) if bits & 2 else 0.0)]))
    out.append(' '.join([f0(r[92]), f0(f32(r[83] / c(0.9))), f0(p.real(59))]))
    if p.word(20) == 0:
        out.append(f0(f32(r[84] / c(0.9))) + ' * ' + f0(r[89]) + ' x')
    else:
        out.append(f0(f32(r[84] / c(0.9))) + ' x ' + f0(0.0) + ' *')
    out.append(f0(p.real(56)) + ' ' + f0(p.real(57)))
    # Block 4.
    groups = [(4, []), (4, []), (4, []), (2, []), (2, []), (2, []), (2, []), (2, []), (2, [])]
    for i in range(1, p.word(10) + 1):
        t, o = p.sw(i, 2), p.sw(i, 4)
        g = (0 if t == 1 else 1 if t in (3, 6, 7) else 2 if t in (2, 9, 10) else 3 if t == 8 else 4 if t == 4 else
             (5 if o == 1 else 6 if o in (2, 6) else 7 if o in (3, 5, 7, 9) else 8 if o in (4, 8) else -1)
             if t == 5 else -1)
        if g >= 0:
            groups[g][1].append(i)
    pages = max([1] + [-(-len(m) // rows) for rows, m in groups])
    running = 0
    for page in range(pages):
        out.append('## 4 Formblaettertyp')
        noted = []
        for g, (rows, members) in enumerate(groups):
            for row in range(rows):
                k = page * rows + row
                if k >= len(members):
                    out.append(fmt_i(0, 3) + ' ' + ' ' * 14 + ' ' + f0(0.0) + ' ' + f113(0.0) + ' ' + f0(0.0) + ' ' +
                               f0(0.0))
                    continue
                i = members[k]
                running += 1
                comp = p.sw(i, 1)
                ok = 1 <= comp <= p.word(1)
                window = p.sw(i, 2) == 5
                gv = p.comp('lv', comp, 2) if window and ok else 0.0
                f = p.sv(i, 3) if p.sw(i, 2) in (1, 5) else 0.0
                out.append(fmt_i(running, 3) + ' ' + p.text('stext %d' % i)[:14] + ' ' + f0(p.sv(i, 1)) + ' ' +
                           f113(p.comp('k', comp) if ok else 0.0) + ' ' + f0(gv) + ' ' + f0(f))
                if (g == 0 or g >= 5) and p.sw(i, 3) != 1:
                    noted.append(running)
        out.append(fmt_i(len(noted), 3))
        out += [fmt_i(n, 3) for n in noted]
        out.append(fmt_i(p.word(17), 3) + ' ' + f0(p.real(29) if p.word(17) == 1 else 0.0))
        out.append(fmt_i(p.word(6), 3) + ' ' + fmt_i(p.word(18), 3))
        out += [p.text('prep %d' % l) for l in range(1, 5)]
    return out


def block67(p, r):
    out = ['## 6 Formblaettertyp', p.text('desc 1') + p.text('desc 2')]
    out += [p.text('desc %d' % l) for l in range(3, 7)]
    out.append(' '.join(f0(r[n]) for n in (93, 94, 83)))
    out.append(' '.join(f0(r[n]) for n in (95, 100, 99)))
    groups = [(4, []), (4, []), (4, []), (2, []), (2, []), (4, [])]
    for i in range(1, p.word(10) + 1):
        t = p.sw(i, 2)
        g = 0 if t == 1 else 1 if t in (3, 6, 7) else 2 if t in (2, 9, 10) else 3 if t == 8 else 4 if t == 4 else \
            5 if t == 5 else -1
        if g >= 0:
            groups[g][1].append(i)
    pages = max([1] + [-(-len(m) // rows) for rows, m in groups])
    for page in range(pages):
        out.append('## 7 Formblaettertyp')
        for g, (rows, members) in enumerate(groups):
            for row in range(rows):
                k = page * rows + row
                if k >= len(members):
                    out.append(f0(0.0) + ' ' + f113(0.0) + ' ' + f0(0.0))
                    continue
                i = members[k]
                comp = p.sw(i, 1)
                kv = p.comp('k', comp) if 1 <= comp <= p.word(1) else 0.0
                out.append(f0(p.sv(i, 1)) + ' ' + f113(kv) + ' ' + f0(p.sv(i, 3) if g in (0, 2) else 0.0))
        out += [p.text('prep %d' % l) for l in range(1, 5)]
    return out


def component_pages(p, header, preparers):
    groups = [(4, []), (4, []), (4, []), (3, []), (3, []), (3, []), (3, [])]
    for comp in range(1, p.word(1) + 1):
        bits = p.comp('types', comp)
        g = (0 if bits & 0x4 else 1 if bits & 0x380 else 2 if bits & 0x438 else
             {41: 3, 42: 4, 44: 5, 43: 6}.get(int(p.v['sub %d' % comp]), -1) if bits & 0x40 else -1)
        if g >= 0:
            groups[g][1].append(comp)
    pages = max([1] + [-(-len(m) // rows) for rows, m in groups])
    out = []
    for page in range(pages):
        out.append(header)
        out += [p.text('desc 1') + p.text('desc 2')] + [p.text('desc %d' % l) for l in range(3, 7)]
        for g, (rows, members) in enumerate(groups):
            for row in range(rows):
                k = page * rows + row
                comp = members[k] if k < len(members) else 0
                if g < 3:
                    out.append(p.comp('name', comp) + ' ' + f113(p.comp('k', comp)) if comp else ' ' * 24 + f113(0.0))
                else:
                    out.append(f0(p.comp('lv', comp, 4) if comp else 0.0) + ' ' + f113(p.comp('k', comp) if comp else 0.0))
        out.append(f113(p.real(76)))
        if preparers:
            out += [p.text('prep %d' % l) for l in range(1, 5)]
    return out


def block9(p):
    a, v = p.real(80), p.real(81)
    av = f32(a / v) if v != 0 else 0.0
    q = f32(c(13.82) + f32(c(17.32) * av)) if v != 0 else 0.0
    f = lambda x: fmt_f(x, 10, 2)
    return ['## 9 Formblaettertyp', ' '.join([f(a), f(v), f(av)]), ' '.join([f(q), f(f32(q / c(0.32)))])] + \
        [p.text('prep %d' % l) for l in range(1, 5)]


def block12(p, r):
    normal = p.word(13) == 1
    out = ['## 1 Formblaettertyp' if normal else '## 2 Formblaettertyp', p.text('position')]
    out.append(p.v['folder'].replace('_', ' ').ljust(37)[:37])
    out.append(f0(r[94]))
    marked = False
    for s in range(1, 17):
        k, ak, h = r[s + 16], r[s + 32], r[s + 64]
        m1 = '+'
        if k < c(-0.0001):
            m1 = '*'
            k = -abs(k) if h < 0 else abs(k)
        m2 = '*' if abs(ak) > c(0.0000001) and abs(f32(f32(h / ak) - r[s + 48])) > c(0.002) else '+'
        f = abs(f32(h / ak)) if abs(ak) > c(0.0001) else r[s + 48]
        marked = marked or m1 == '*' or m2 == '*'
        out.append(' '.join([f0(abs(r[s])), m1, f113(k), f0(ak), m2, f0(f), f0(h)]))
    out.append(f0(r[81]) + ' ' + f0(r[82]))
    out.append('* Mittelwert' if marked else '')
    out.append(f0(r[83]))
    if normal:
        out.append(f0(r[84]))
        out.append(' '.join(f0(r[n]) for n in (85, 86, 87, 88, 89)))
        out.append(f0(r[90]) + ' ' + f0(r[91]))
        out.append(' '.join(f0(r[n]) for n in (92, 93, 94, 95)))
        out.append(' '.join(f0(r[n]) for n in (96, 97, 99, 98, 100)))
        out.append('0' if p.real(64) > p.real(65) else '1')
    else:
        out.append(' '.join(f0(r[n]) for n in (93, 94, 95)))
        out.append(' '.join(f0(r[n]) for n in (96, 97, 99, 98, 100)))
        out.append('0' if p.real(69) < p.real(68) else '1')
    return out


# The first line of the form-sheet data file, in the Windows code page.
FORM_HEAD = 'Formbl\u00e4ter f\u00fcr Programm ROZO 95'


def main():
    masks = read_masks(sys.argv[1])
    p = Position(read_values(sys.argv[2]))
    L = Listing(masks)
    L.record(23, 2)
    L.blank()
    simplified = p.word(23) == 1
    alteration = p.word(24) == 1
    listed = p.word(34) != 0
    if listed:
        if p.word(36) == 1:
            summer(L, p)
        condensation(L, p)
    if listed and (simplified or alteration):
        component_method(L, p)
    elif not simplified and not alteration:
        if listed:
            balance(L, p)
        window_notes(L, p)
        mean_k(L, p)
    L.record(26, 1)
    L.record(2, 0)
    if p.word(30) == 1 or (p.word(32) == 1 and not simplified):
        L.record(16, 1)
    form = [FORM_HEAD]
    if simplified or not alteration:
        r = form_values(p)
        if p.word(13) != 1:
            form += block67(p, r)
        elif not simplified:
            form += block34(p, r)
        elif p.word(35) == 1:
            form += component_pages(p, '## 8 Formblaettertyp', False) + block9(p)
        else:
            form += component_pages(p, '## 5 Formblaettertyp', True)
        if not simplified:
            form += block12(p, r)
    open(sys.argv[3], 'wb').write(''.join(l + '\r\n' for l in L.out).encode('latin-1'))
    open(sys.argv[4], 'wb').write(''.join(l + '\r\n' for l in form).encode('latin-1'))


if __name__ == '__main__':
    main()
