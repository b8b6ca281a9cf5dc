#!/usr/bin/env python3
"""Hand-worked heating-demand balance for the one-family house of balance_test.cpp.

The numbers are worked from the rules of the 1995 heat-insulation ordinance
as the balance applies them, not from the C++ unit:

  * reduction factor f: walls and windows by class (1.0, 0.7, 0.6, 0.5),
    roof 1.0, ceilings and walls to unheated rooms 0.8, cellar ceiling 0.5,
    ground slab 2.33 / A^(1/3) held within 0.12 .. 0.5;
  * H = A f k per surface, Q_T = 84 H (normal internal temperatures) or
    30 H (low);
  * solar gains Q_S = 0.46 g A u I with the radiation supply I = 400 (south),
    275 (east, west, roof windows), 160 (north and the diagonal orientations);
    or, with the equivalent window k, k_eq = k - g S_F with S_F 2.4, 1.65,
    0.95 in the same groups;
  * under the simplified component method a window component's k is its
    equivalent k (k_N - g S_F); the balance starts from the nominal k all the
    same, so the solar credit is counted once (see simplified_window below);
  * credit fraction u of a facade whose window share exceeds 2/3:
    u = 2 (W + F) / (3 F), i.e. only the windows up to 2/3 of the facade get
    the credit; the rest counts with its plain k;
  * Q_L = 0.8 V * 0.8 h^-1 * 28.56 (x 0.8 for a ventilation system, further
    x 65 / percentage above 65.1 %; x 0.95 and x 0.8 for the two reductions);
  * Q_I = 25 A_N with A_N = 0.32 V, or 8 V; x 1.25 for the raised gains;
  * Q_H = 0.9 (Q_T + Q_L) - (Q_S + Q_I);
  * permitted Q'_H = 13.82 + 17.32 A/V within A/V 0.2 .. 1.05; Q''_H = Q'_H / 0.32;
    low temperatures: permitted Q'_T = 16 A/V + 3 within A/V 0.2 .. 1.0.

Every stored value is single precision. The script rounds each operation to
float32 (struct), which reproduces IEEE single arithmetic exactly for + - * /,
so the printed values are the single-precision results a correct balance must
give, up to the last bit of the cube root. Each case is also worked in double
precision as a check of the arithmetic: the two agree to about 1e-6.

Only the standard library is used. The script is not run by the build: it
documents how the expected numbers of the test were obtained. Run it with
`python3 balance_reference.py`.
"""

import struct


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


class Arith:
    """Arithmetic in single (exact=False: double) precision."""

    def __init__(self, single):
        self.r = f32 if single else (lambda x: x)

    def c(self, x):
        return self.r(x)

    def mul(self, *xs):
        acc = self.r(xs[0])
        for x in xs[1:]:
            acc = self.r(acc * self.r(x))
        return acc

    def add(self, *xs):
        acc = self.r(xs[0])
        for x in xs[1:]:
            acc = self.r(acc + self.r(x))
        return acc

    def sub(self, a, b):
        return self.r(self.r(a) - self.r(b))

    def div(self, a, b):
        return self.r(self.r(a) / self.r(b))


# Components: k and (windows) g.
WALL_K = 0.35
WINDOW_K, WINDOW_G = 1.5, 0.58
ROOF_K = 0.22
CELLAR_K = 0.40
SLAB_K = 0.45

# Envelope surfaces: (name, kind, reduction rule, orientation, area, k, g).
# kind "wall"/"window" use the class rule, the others their fixed factor.
# Orientation codes: 1 north, 2 east, 3 west, 4 south, 5 roof window,
# 6 north-east (counted with east, supply of the north).
SURFACES = [
    ("wall north", "wall", 1.0, 1, 62.0, WALL_K, 0.0),
    ("wall east", "wall", 1.0, 2, 38.5, WALL_K, 0.0),
    ("wall west, class 2", "wall", 0.7, 3, 38.5, WALL_K, 0.0),
    ("wall south", "wall", 1.0, 4, 14.0, WALL_K, 0.0),
    ("window north", "window", 1.0, 1, 5.5, WINDOW_K, WINDOW_G),
    ("window east", "window", 1.0, 2, 7.0, WINDOW_K, WINDOW_G),
    ("window west", "window", 1.0, 3, 7.0, WINDOW_K, WINDOW_G),
    ("window south", "window", 1.0, 4, 30.0, WINDOW_K, WINDOW_G),
    ("roof window", "window", 1.0, 5, 2.4, WINDOW_K, WINDOW_G),
    ("window north-east", "window", 1.0, 6, 1.8, WINDOW_K, WINDOW_G),
    ("roof", "other", 1.0, 1, 120.0, ROOF_K, 0.0),
    ("cellar ceiling", "other", 0.5, 1, 20.0, CELLAR_K, 0.0),
    ("ground slab", "slab", None, 1, 110.0, SLAB_K, 0.0),
    ("wall to stairs", "other", 0.8, 1, 12.0, WALL_K, 0.0),
]
VOLUME = 600.0
AREA = 468.7

# Facade groups of the credit rule: orientation -> (wall orientation, window
# orientations of the group); supply and S_F per orientation.
CREDIT_GROUP = {1: (1, (1,)), 2: (2, (2, 6, 9)), 6: (2, (2, 6, 9)), 3: (3, (3, 7)), 4: (4, (4, 8))}
SUPPLY = {1: (160.0, 0.95), 2: (275.0, 1.65), 3: (275.0, 1.65), 4: (400.0, 2.4), 5: (275.0, 1.65),
          6: (160.0, 0.95)}


def reduction(a, kind, rule, area):
    if kind == "slab":
        f = a.div(2.33, a.r(area ** a.r(1.0 / 3.0)))
        return min(max(f, a.c(0.12)), a.c(0.5))
    return a.c(rule)


def credit(a, orient, surfaces=SURFACES):
    if orient not in CREDIT_GROUP:
        return a.c(1.0)
    wall_o, window_os = CREDIT_GROUP[orient]
    w = a.add(0.0, *[s[4] for s in surfaces if s[1] == "wall" and s[3] == wall_o])
    f = a.add(0.0, *[s[4] for s in surfaces if s[1] == "window" and s[3] in window_os])
    if w <= 0.0001:
        return a.c(0.666667)
    if a.div(f, a.add(w, f)) > 0.66667:
        return a.div(a.mul(2.0, a.add(w, f)), a.mul(3.0, f))
    return a.c(1.0)


def balance(single, normal=True, method="solar", option17=None, reduce18=False, reduce19=False,
            gains_by_volume=False, raised_gains=False, surfaces=SURFACES, volume=VOLUME, envelope_area=AREA):
    a = Arith(single)
    sum_h, q_s = a.c(0.0), a.c(0.0)
    detail = []
    for name, kind, rule, orient, area, k, g in surfaces:
        f = reduction(a, kind, rule, area)
        if kind == "window" and normal:
            u = credit(a, orient, surfaces)
            supply, sf = SUPPLY[orient]
            if method == "solar":
                q_s = a.add(q_s, a.mul(g, area, u, supply, 0.46))
                h = a.mul(area, f, k)
            else:
                keq = a.sub(k, a.mul(g, sf))
                h = a.add(a.mul(area, f, keq, u), a.mul(k, area, f, a.sub(1.0, u)))
        else:
            h = a.mul(area, f, k)
        detail.append((name, f, h))
        sum_h = a.add(sum_h, h)
    q_t = a.mul(sum_h, 84.0 if normal else 30.0)
    av = a.div(envelope_area, volume)
    out = {"sum_h": sum_h, "q_t": q_t, "q_s": q_s, "detail": detail}
    if not normal:
        out["qt_v"] = a.div(q_t, volume)
        out["qt_v_max"] = a.c(6.2) if av < a.c(0.2) else a.c(19.0) if av > 1.0 else a.add(a.mul(16.0, av), 3.0)
        return out
    a_n = a.mul(0.32, volume)
    q_l = a.mul(a.mul(0.8, volume), 0.8, 28.56)
    if option17 is not None:
        q_l = a.mul(q_l, 0.8)
        if option17 > 65.1:
            q_l = a.div(a.mul(q_l, 65.0), option17)
    if reduce18:
        q_l = a.mul(q_l, 0.95)
    if reduce19:
        q_l = a.mul(q_l, 0.8)
    q_i = a.mul(8.0, volume) if gains_by_volume else a.mul(25.0, a_n)
    if raised_gains:
        q_i = a.mul(q_i, 1.25)
    q_h = a.sub(a.mul(0.9, a.add(q_t, q_l)), a.add(q_s, q_i))
    perm = a.add(13.82, a.mul(17.32, av))
    out.update(a_n=a_n, q_l=q_l, q_i=q_i, q_h=q_h, qh_v=a.div(q_h, volume), qh_v_max=perm,
               qh_a=a.div(q_h, a_n), qh_a_max=a.div(perm, 0.32))
    return out


def permitted(av):
    """Permitted Q'_H (normal) and Q'_T (low) for an A/V in single precision."""
    a = Arith(True)
    av = a.c(av)
    normal = a.c(17.284) if av < a.c(0.2) else a.c(32.0059967) if av > a.c(1.05) else a.add(13.82, a.mul(17.32, av))
    low = a.c(6.2) if av < a.c(0.2) else a.c(19.0) if av > 1.0 else a.add(a.mul(16.0, av), 3.0)
    return normal, low


# Orientation groups of the sums: the wall areas of the four facades count
# orientation codes 1..4 exactly; the window areas and all H sums take the
# diagonal codes with their facade (6, 9 east; 7 west; 8 south); roof windows
# (5) have an area cell of their own and no H cell.
GROUP = {1: 1, 2: 2, 6: 2, 9: 2, 3: 3, 7: 3, 4: 4, 8: 4}


def orientation_sums(result):
    a = Arith(True)
    cells = {}
    for (name, kind, _, orient, area, _, _), (_, _, h) in zip(SURFACES, result["detail"]):
        if kind == "wall" and orient in (1, 2, 3, 4):
            cells[("wall area", orient)] = a.add(cells.get(("wall area", orient), 0.0), area)
        if kind == "wall" and orient in GROUP:
            cells[("wall H", GROUP[orient])] = a.add(cells.get(("wall H", GROUP[orient]), 0.0), h)
        if kind == "window":
            key = ("window area", GROUP.get(orient, orient))
            cells[key] = a.add(cells.get(key, 0.0), area)
            if orient in GROUP:
                cells[("window H", GROUP[orient])] = a.add(cells.get(("window H", GROUP[orient]), 0.0), h)
            if orient in (2, 3, 4):
                cells[("share area", orient)] = a.add(cells.get(("share area", orient), 0.0), area)
    wall_area = a.add(*[cells[("wall area", o)] for o in (1, 2, 3, 4)])
    window_area = a.add(*[cells[("window area", o)] for o in (1, 2, 3, 4, 5)])
    wall_h = a.add(*[cells[("wall H", o)] for o in (1, 2, 3, 4)])
    window_h = a.add(*[cells[("window H", o)] for o in (1, 2, 3, 4)])
    for key in sorted(cells):
        print(f"    {key[0]:12s} {key[1]}: {cells[key]:.9g}")
    print(f"    wall area {wall_area:.9g}, window area {window_area:.9g}, wall H {wall_h:.9g}, window H {window_h:.9g}")
    for o, wall_o in ((2, 2), (3, 3), (4, 4)):
        share = a.div(cells[("share area", o)], a.add(cells[("wall area", wall_o)], cells[("share area", o)]))
        print(f"    window share of orientation {o}: {share:.9g}")
    print(f"    window share of the walls: {a.div(window_area, a.add(wall_area, window_area)):.9g}")
    print(f"    mean k: {a.div(a.add(wall_h, window_h), a.add(wall_area, window_area)):.9g}")


def simplified_window():
    """South window k_N 1.3, g 0.6, 10 m2, beside 40 m2 of wall k 0.35."""
    a = Arith(True)
    k_n, g, area, sf, supply = 1.3, 0.6, 10.0, 2.4, 400.0
    stored_k = a.sub(k_n, a.mul(g, sf))       # component k under the simplified method
    wall_h = a.mul(40.0, 1.0, WALL_K)
    rows = {
        "solar gains": (a.mul(area, 1.0, k_n), a.mul(g, area, 1.0, supply, 0.46)),
        "equivalent k": (a.mul(area, 1.0, a.sub(k_n, a.mul(g, sf)), 1.0), 0.0),
        "low internal temperatures": (a.mul(area, 1.0, k_n), 0.0),
        "(counted twice: stored k with solar gains)": (a.mul(area, 1.0, stored_k), a.mul(g, area, 1.0, supply, 0.46)),
    }
    print(f"Simplified method, south window: stored k {stored_k:.9g}")
    for name, (h, q_s) in rows.items():
        print(f"  {name:44s} window H {h:.9g}  Q_S {q_s:.9g}  sum H {a.add(h, wall_h):.9g}")


def show(title, single, double):
    print(title)
    for key in single:
        if key == "detail":
            for (name, f, h), (_, _, hd) in zip(single["detail"], double["detail"]):
                print(f"    {name:20s} f = {f:.9g}  H = {h:.9g}  (double {hd:.9g})")
            continue
        print(f"  {key:9s} = {single[key]:.9g}  (double {double[key]:.9g})")


# The small house of the envelope screen: 10 x 8 m, storey height 2.5 m; the
# south wall from the area sheet, 10 x 2.5 less its 3 m2 window; a roof and a
# ground slab of 80 m2; the volume 10 x 8 x 2.5 less a 1 x 2 x 2.5 deduction.
# Ventilation system at 80 %; per-area evaluation (per volume as well in the
# second set of cells).
SMALL_WALL_K, SMALL_WINDOW_K, SMALL_WINDOW_G, SMALL_ROOF_K, SMALL_SLAB_K = 0.4, 1.6, 0.6, 0.25, 0.5
SMALL_HOUSE = [
    ("wall south, sheet", "wall", 1.0, 4, 10.0 * 2.5 - 2.0 * 1.5, SMALL_WALL_K, 0.0),
    ("wall north", "wall", 1.0, 1, 25.0, SMALL_WALL_K, 0.0),
    ("wall east", "wall", 1.0, 2, 20.0, SMALL_WALL_K, 0.0),
    ("wall west", "wall", 1.0, 3, 18.5, SMALL_WALL_K, 0.0),
    ("window south", "window", 1.0, 4, 3.0, SMALL_WINDOW_K, SMALL_WINDOW_G),
    ("window west", "window", 1.0, 3, 1.5, SMALL_WINDOW_K, SMALL_WINDOW_G),
    ("roof", "other", 1.0, 1, 80.0, SMALL_ROOF_K, 0.0),
    ("ground slab", "slab", None, 1, 80.0, SMALL_SLAB_K, 0.0),
]
SMALL_VOLUME = 10.0 * 8.0 * 2.5 - 1.0 * 2.0 * 2.5
SMALL_AREA = 250.0


def fortran_f(v, w, d):
    """(Fw.d): rounded half away from zero on the exact binary value, no zero
    before the point, asterisks when it does not fit."""
    from decimal import Decimal, ROUND_HALF_UP
    q = Decimal(v).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP)
    text = f"{abs(q):f}"
    if text.startswith("0.") and d > 0:
        text = text[1:]
    if q < 0:
        text = "-" + text
    return text.rjust(w) if len(text) <= w else "*" * w


def fortran_e(v, w, d):
    """(Ew.d): .ddddE+xx."""
    from decimal import Decimal, ROUND_HALF_UP
    x = Decimal(v)
    e = x.copy_abs().adjusted() + 1
    m = x.copy_abs().scaleb(-e).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP)
    if m >= 1:
        e, m = e + 1, (m / 10).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP)
    text = ("-" if x < 0 else "") + f"{m:f}"[1:] + ("E+" if e >= 0 else "E-") + f"{abs(e):02d}"
    return text.rjust(w) if len(text) <= w else "*" * w


def cell9(v):
    return fortran_e(v, 9, 4) if v > 999999.0 else fortran_f(v, 9, 2)


def cell6(v):
    return fortran_e(v, 6, 1) if v > 999.0 else fortran_f(v, 6, 2)


def small_house_cells(method, evaluation, option17=80.0, surfaces=SMALL_HOUSE):
    """The cells of the balance display: (row, column) -> text; verdict 20 or 21."""
    r = balance(True, method=method, option17=option17, gains_by_volume=(evaluation & 0x4) != 0,
                surfaces=surfaces, volume=SMALL_VOLUME, envelope_area=SMALL_AREA)
    perm, _ = permitted(f32(f32(SMALL_AREA) / f32(SMALL_VOLUME)))
    perm_a = f32(perm / f32(0.32))
    cells = {(16, 43): cell9(r["q_t"]), (16, 64): cell9(r["q_l"]), (17, 43): cell9(r["q_i"]),
             (17, 64): cell9(r["q_s"]) if method == "solar" else " --------", (18, 64): cell9(r["q_h"])}
    over = False
    rows = []
    if evaluation & 0x4:
        rows.append((20 if evaluation & 0x2 else 21, r["qh_v"], perm))
    if evaluation & 0x2:
        rows.append((21, r["qh_a"], perm_a))
    for row, value, limit in rows:
        cells[(row, 45)], cells[(row, 52)], cells[(row, 53)] = cell6(value), ">" if value > limit else "<", fortran_f(limit, 6, 2)
        over = over or value > limit
    return cells, 21 if over else 20


def small_house_low_cells(surfaces=SMALL_HOUSE):
    """The cells under low internal temperatures: Q_T and Q'_T against its permitted value."""
    r = balance(True, normal=False, surfaces=surfaces, volume=SMALL_VOLUME, envelope_area=SMALL_AREA)
    _, limit = permitted(f32(f32(SMALL_AREA) / f32(SMALL_VOLUME)))
    cells = {(18, 54): cell9(r["q_t"]), (21, 45): cell6(r["qt_v"]), (21, 52): ">" if r["qt_v"] > limit else "<",
             (21, 53): fortran_f(limit, 6, 2)}
    return cells, 21 if r["qt_v"] > limit else 20


# The small house as the envelope session types it: the roof as a roof
# (type 6, factor 0.8); under normal internal temperatures the floor on the
# ground is a component against the soil (type 2, factor 0.5), under low
# internal temperatures a floor on the ground (type 10, 2.33 / A^(1/3) = 0.5
# for its 80 m2), so both give the same factor.
SESSION_HOUSE = [s if s[0] != "roof" else ("roof", "other", 0.8, 1, 80.0, SMALL_ROOF_K, 0.0) for s in SMALL_HOUSE]


def session_cells(method, evaluation, normal=True):
    if not normal:
        return small_house_low_cells(SESSION_HOUSE)
    return small_house_cells(method, evaluation, 80.0, SESSION_HOUSE)


def show_session_house():
    for title, args in (("solar, per area", ("solar", 0x2)), ("equivalent k, per area", ("keq", 0x2)),
                        ("low internal temperatures", (None, 0, False))):
        cells, verdict = session_cells(*args)
        print(f"  session house, {title}: verdict line {verdict}")
        for (row, col), text in sorted(cells.items()):
            print(f"    ({row:2d}, {col:2d}) \"{text}\"")


def show_small_house():
    print(f"Small house: V = {f32(SMALL_VOLUME):.9g}, A = {SMALL_AREA}, A/V = {f32(f32(SMALL_AREA) / f32(SMALL_VOLUME)):.9g}")
    for method, evaluation, option17 in (("solar", 0x2, 80.0), ("solar", 0x6, 80.0), ("keq", 0x2, 80.0),
                                         ("keq", 0x6, 80.0), ("solar", 0x6, None)):
        cells, verdict = small_house_cells(method, evaluation, option17)
        ventilation = "ventilation system 80 %" if option17 else "no ventilation system"
        print(f"  {method}, evaluation {evaluation:#x}, {ventilation}: verdict line {verdict}")
        for (row, col), text in sorted(cells.items()):
            print(f"    ({row:2d}, {col:2d}) \"{text}\"")
    cells, verdict = small_house_low_cells()
    print(f"  low internal temperatures: verdict line {verdict}")
    for (row, col), text in sorted(cells.items()):
        print(f"    ({row:2d}, {col:2d}) \"{text}\"")


CASES = [
    ("A: normal, solar gains, gains 25 A_N x 1.25", dict(raised_gains=True)),
    ("B: normal, equivalent k, ventilation system 80 %, gains 8 V", dict(method="keq", option17=80.0,
                                                                        gains_by_volume=True)),
    ("C: low internal temperatures", dict(normal=False)),
]

if __name__ == "__main__":
    print(f"A/V = {f32(f32(AREA) / f32(VOLUME)):.9g}")
    for title, kw in CASES:
        show(title, balance(True, **kw), balance(False, **kw))
        orientation_sums(balance(True, **kw))
    print("Ventilation options (Q_L):")
    for title, kw in [("none", {}), ("17 at 60 %", dict(option17=60.0)), ("17 at 80 %", dict(option17=80.0)),
                      ("18", dict(reduce18=True)), ("19", dict(reduce19=True))]:
        print(f"  {title:12s} {balance(True, **kw)['q_l']:.9g}")
    simplified_window()
    print("Permitted values by A/V (normal, low):")
    for av in (0.1, 0.19999, 0.2, 0.5, 0.8, 1.0, 1.02, 1.05, 1.06, 1.5):
        n, l = permitted(av)
        print(f"  {av:<8} {n:.9g} {l:.9g}")
    show_small_house()
    show_session_house()
