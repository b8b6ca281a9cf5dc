#!/usr/bin/env python3
"""The bracing listing as it must come out, rendered independently of the
program: from the mask file STAYBARA.MSK (DOS code page), "ARB1." and
"ARB3." (and "ARB3.TMP"), it writes the listing's bytes from the first
section title on (the position description before it is the framework's).

    staybara_reference.py MASKFILE ARB1 ARB3 TMPFILE FIRST_DRAWING PLAN

FIRST_DRAWING is the number of the first drawing file (101), PLAN the
position number in the drawing file names. The fixtures hold each key once,
with values a plain reader takes; no loads are bound.
"""
import math
import re
import struct
import sys
from decimal import Decimal, ROUND_HALF_UP


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


# ---------------------------------------------------------------- the masks
def read_masks(path):
    lines = open(path, "rb").read().decode("cp437").replace("\r\n", "\n").split("\n")
    masks, i = {}, 0
    while i < len(lines):
        if lines[i].startswith("#") and i + 1 < len(lines) and lines[i + 1][:5].strip().isdigit():
            no = int(lines[i + 1][:5])
            params = [int(w) for w in lines[i + 3].split()]
            params += [0] * (15 - len(params))
            count = params[2]
            text = [l.ljust(80)[:80] for l in lines[i + 4:i + 4 + count]]
            masks[no] = (params, text)
            i += 4 + count
        else:
            i += 1
    return masks


# ---------------------------------------------------------- keyword files
def read_lines(path):
    try:
        data = open(path, "rb").read().decode("cp437")
    except FileNotFoundError:
        return None
    return data.replace("\r\n", "\n").split("\n")[:-1] if data else []


def value_of(lines, key, width):
    for l in lines:
        l = l[:width]
        e = l.find("=") + 1
        if e > 1 and l[:e - 1].rstrip() == key:
            return l[e + 1:]
    return None


def number(text):
    if text is None:
        return 0.0
    words = text.split()
    return f32(float(words[0])) if words else 0.0


class Input:
    def __init__(self, lines):
        self.lines = lines

    def real(self, key):
        return number(value_of(self.lines, key, 80))

    def text(self, key):
        v = value_of(self.lines, key, 300)
        return "" if v is None else v

    def entry(self, key, n):
        v = self.text(key).ljust(300)
        p = v.find("%d:" % n)
        if p < 0:
            return ""
        start = p + len("%d:" % n)
        commas = [i for i, c in enumerate(v) if c == ","]
        end = commas[n - 1] if len(commas) >= n else 300
        return v[start:end]


class Result:
    def __init__(self, lines):
        self.lines = lines

    def real(self, key):
        return number(value_of(self.lines, key, 80))

    def entry(self, key, n):
        for l in self.lines:
            b, c, e = l.find("["), l.find("]"), l.find("=")
            if b >= 1 and e >= 1 and c > b and l[:b] == key and l[b + 1:c].strip() == str(n):
                return l[e + 2:]
        return None

    def real_entry(self, key, n):
        return number(self.entry(key, n))


# ----------------------------------------------------------- the pictures
def fixed(value, w, d):
    q = Decimal(value).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP)
    if q == 0:
        q = abs(q)
    s = "%.*f" % (d, q)
    if s.startswith("0.") and d > 0:
        s = s[1:]
    elif s.startswith("-0.") and d > 0:
        s = "-" + s[2:]
    return s.rjust(w) if len(s) <= w else "*" * w


def fill(line, value):
    n = 66
    start = line.find("#", 0, n)
    if start < 0:
        return line
    w, d, point = 0, 0, False
    for ch in line[start:n]:
        if ch == "." and not point:
            point = True
        elif ch == "#":
            d += 1 if point else 0
        else:
            break
        w += 1
    if not math.isfinite(value):
        text = "*" * w
    elif point:
        text = fixed(value, w, d)
        k = w - d - 1
        if k >= 1 and "*" not in text:
            t = list(text)
            if t[k - 1] == "-" and k > 1:
                t[k - 2], t[k - 1] = "-", "0"
            if t[k - 1] == " ":
                t[k - 1] = "0"
            text = "".join(t)
    else:
        iv = int(value)
        text = str(iv).rjust(w) if len(str(iv)) <= w else "*" * w
    return line[:start] + text + line[start + w:]


def place(line, a, b, text):
    field = text[:b - a + 1].ljust(b - a + 1)
    return line[:a - 1] + field + line[b:]


# --------------------------------------------------------------- listing
class Listing:
    def __init__(self, masks):
        self.masks, self.out = masks, []

    def line(self, text):
        self.out.append(text.ljust(80)[:80])

    def blank(self):
        self.out.append(" ")

    def control(self, mode, value, text, length=None):
        length = len(text) if length is None else min(length, len(text), 80)
        self.out.append("\\%4d%4d%4d%s" % (mode, value, length, text[:length]))

    def title(self, n):
        params, text = self.masks[2000]
        self.control(30, 0, text[n - 1], params[n + 3])

    def block(self, no, with_last=True):
        params, text = self.masks[no]
        for l in text[:params[2] - (0 if with_last else 1)]:
            self.line(l)

    def section(self, n):
        self.blank()
        self.title(n)
        self.blank()


def render(masks, arb1, arb3, tmp, drawing, plan):
    a1, r = Input(arb1), Result(arb3 or [])
    L = Listing(masks)
    mt = lambda no, i: masks[no][1][i - 1]

    def drawing_record(block):
        nonlocal drawing
        L.block(block, False)
        L.control(25, 0, "dat%04d.%03d" % (plan, drawing))
        drawing += 1

    L.section(1)
    L.line(fill(mt(210, 1), a1.real("gm")))
    L.line(mt(210, int(2 + a1.real("RMat"))))
    L.blank()
    built = a1.real("Profil") == 2.0
    if not built:
        L.line(place(mt(220, 1), 11, 28, a1.text("Pr.Name")[:18]))
    else:
        v = {k: a1.real("Pr." + k) for k in ("b1", "b2", "t1", "t2", "s", "h")}
        L.line(fill(fill(mt(220, 3), v["b1"]), v["b2"]))
        L.line(fill(fill(mt(220, 4), v["t1"]), v["t2"]))
        L.line(fill(mt(220, 5), v["s"]))
        L.line(fill(mt(220, 6), f32(f32(v["h"] - v["t1"]) - v["t2"])))
        L.line(fill(mt(220, 7), v["h"]))
        drawing_record(250)
    L.blank()
    L.section(2)
    m = int(a1.real("m"))
    span = 0.0
    for i in range(1, m + 1):
        span = f32(span + number(a1.entry("a", i)))
    for i, v in enumerate([a1.real("m"), a1.real("zz"), a1.real("nR"), span, a1.real("h")], 1):
        L.line(fill(mt(310, i), v))
    dim = int(a1.real("Dim"))
    member = mt(315, dim + 1)
    zug = a1.real("Zug") != 0.0
    blk = 320 if zug else 325
    params, text = masks[blk]
    row = params[2] - params[4]
    for i in range(1, row):
        if i == params[5]:
            L.line(member)
        if i == params[6]:
            ml = " " * 80
            ml = place(ml, 18, 29, " St35, St37 ") if a1.real("DMat") == 0 else place(ml, 21, 25, "St52 ")
            if zug:
                ml = place(ml, 34, 38, "St37 " if a1.real("ZMat") == 0 else "St52 ")
            else:
                ml = place(ml, 31, 50, "d18.3mm - St52 - M20")
            L.line(ml)
        L.line(text[i - 1])
    for i in range(1, m + 1):
        l = fill(fill(text[row - 1], i), number(a1.entry("a", i)))
        if dim in (0, 1):
            l = place(l, 19, 28, a1.entry("Rohr_Str", i)[:10])
        if dim in (0, 2):
            l = fill(l, number(a1.entry("ZgStb_A" if zug else "ZgStb_n", i)))
        else:
            l = place(l, 31, 40, "")
        L.line(l)
    if dim in (0, 1):
        L.line(place(" " * 80, 19, 28, a1.entry("Rohr_Str", m + 1)[:10]))
    L.line(text[row])
    L.blank()
    L.title(6)
    drawing_record(400)

    L.block(1000)
    failed, flag, errors = False, False, []
    if arb3 is None or "BeginError" not in [l.rstrip() for l in arb3]:
        L.block(1093)
        failed = True
    else:
        start = [l.rstrip() for l in arb3].index("BeginError") + 1
        rest = arb3[start:]
        if not any(l[:8] == "EndError" for l in rest):
            L.block(1093)
            failed = True
        else:
            for l in rest:
                if l[:8] == "EndError":
                    break
                if not l.strip():
                    continue
                flag = True
                run = re.search(r"[0-9]+", l[:2])
                n = int(run.group()) if run else -1
                if run and 1 <= n <= 89 and 1000 + n in masks:
                    L.block(1000 + n)
                else:
                    L.line(l)
                if n != 50:
                    failed = True
            if failed:
                L.control(23, 2, " ")
            elif flag:
                L.blank()
                L.blank()
    if not failed:
        L.section(3)
        L.line(fill(mt(1110, 1), a1.real("w")))
        if a1.real("Myd") != 0:
            L.line(fill(mt(1110, 2), a1.real("Myd")))
        if a1.real("Nd") != 0:
            L.line(fill(mt(1110, 3), a1.real("Nd")))
        for i, k in enumerate(["qs", "dq", "q2", "V1", "V2", "Vw2"], 4):
            L.line(fill(mt(1110, i), r.real(k)))
        L.section(4)
        for l in masks[1201][1][:masks[1201][0][2]]:
            L.line(fill(l, a1.real("gm")))

        def table(no, rows, make):
            params, text = masks[no]
            row = params[2] - params[4]
            for l in text[:row - 1]:
                L.line(l)
            for i in range(1, rows + 1):
                make(i, fill(text[row - 1], i), text[row - 1])
            L.line(text[row])

        def post(j, l, _):
            l = fill(fill(l, r.real_entry("D", j)), r.real_entry("Rohr_NRd", j))
            l = place(l, 45, 54, (r.entry("Rohr_Str", j) or "")[:10])
            l = place(l, 55, 66, "  St35, St37") if a1.real("DMat") == 0 else place(l, 60, 64, "St52 ")
            L.line(l)
        table(1210, m + 1, post)

        def division(j, l, template):
            v = r.entry("Feld", j)
            if v is None:
                L.line(l)
                return
            v = v.ljust(300)[:300]
            frm = 0
            for k in range(1, 11):
                if k == 6:
                    L.line(l)
                    l = place(template, 1, 8, "")
                commas = [i for i, c in enumerate(v[:150]) if c == ","]
                comma = len(commas) >= k
                to = commas[k - 1] if comma else frm + 11
                part = v[frm:to]
                c = 12 * (k - (0 if k <= 5 else 5)) + 2
                p = part.find("X") + 1
                a, b = c + 1 - p, c + 4
                for col in range(max(a, 1), b + 1):
                    i = col - a
                    ch = part[i] if i < len(part) else " "
                    l = l[:col - 1] + ch + l[col:]
                frm = to + 1 if comma else to
            L.line(l)
        if dim not in (0, 1):
            table(1220, m + 1, division)
        L.block(1300)

        def rod(i, l, _):
            l = fill(l, r.real_entry("Z", i))
            if zug:
                for k in ("ZgStb_NRd", "ZgStb_A", "ZgStb_ANe"):
                    l = fill(l, r.real_entry(k, i))
                l = place(l, 60, 64, "St 37" if a1.real("ZMat") == 0 else "St 52")
            else:
                n = r.real_entry("Zgstb_n", i)
                l = fill(fill(l, f32(n * f32(86.1))), n)
            L.line(l)
        table(1310 if zug else 1320, m, rod)
        for no, key in ((1400, "Zg"), (1410, "wges2")):
            params, text = masks[no]
            for l in text[:params[2] - 1]:
                L.line(l)
            L.line(fill(text[params[2] - 1], r.real(key)))
        L.section(5)
        table(1501, m, lambda i, l, _: L.line(fill(l, r.real_entry("Fs", i))))
        L.blank()
        L.title(7)
        drawing_record(1600)
    if a1.real("Datei") == 1.0:
        L.control(2, 0, " ")
        L.control(1, 0, " ")
        if tmp is None:
            L.block(1097)
        else:
            for l in tmp:
                L.line(l)
    return L.out


def main():
    masks = read_masks(sys.argv[1])
    arb1 = read_lines(sys.argv[2])
    arb3 = read_lines(sys.argv[3])
    tmp = read_lines(sys.argv[4])
    out = render(masks, arb1, arb3, tmp, int(sys.argv[5]), int(sys.argv[6]))
    sys.stdout.buffer.write("".join(l + "\r\n" for l in out).encode("cp437"))


main()
