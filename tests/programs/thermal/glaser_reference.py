#!/usr/bin/env python3
"""Reference Glaser calculation for the walls of glaser_test.cpp.

Worked independently of the C++ units: the vapour-pressure line is found as a
taut string (the lower convex hull) under the saturation curve in the
diffusion diagram, instead of by the tangent scan of Tau. The saturation curve
of each layer is the chain of 20 chords between the saturation pressures at
21 evenly spaced points (temperature linear across the layer), as in the
calculation itself; a layer whose s_d is below 0.001 m counts with its two
interfaces only.

Climate, masses and limits follow the building-physics rules of the
condensation check:

  * climate: condensation period -10 C / 80 % outside, 20 C / 50 % inside,
    1440 h; evaporation period 12 C / 70 % on both sides, 2160 h;
  * diffusion flow density g = dp / (1.5e6 * s_d) in kg/(m2 h);
  * condensate = hours * (flow arriving at the plane(s) - flow leaving);
  * evaporation of one plane: both sides dry out at the saturation pressure
    of the plane; of a zone: from its middle through half the zone; of two
    planes: the outer plane dries to the outside and the inner one to the
    inside, each at its own saturation pressure; when that does not remove
    the condensate, the outer plane is taken as dry first and the inner plane
    then dries to both sides, to the outside air through everything outside
    it;
  * permissible condensate 1.0 kg/m2, wood 5 % and wood-based materials 3 %
    of the mass of the layer at the plane;
  * every combination of the two diffusion-resistance factors (the second one
    taken for the outer 0, 1, ... N layers) is calculated, and the least
    favourable is reported: a failing combination when there is one and the
    combination with the most condensate passes, otherwise the one with the
    most condensate.

Only the standard library is used. The script is not run by the build: it
documents how the expected numbers of the test were obtained. Run it with
`python3 glaser_reference.py` to print them.
"""

import math

HOURS_COND = 1440.0
HOURS_EVAP = 2160.0
THETA_E, PHI_E = -10.0, 0.80
THETA_I, PHI_I = 20.0, 0.50
THETA_EV, PHI_EV = 12.0, 0.70
THETA_IV, PHI_IV = 12.0, 0.70
RSI = 0.13
DIFF = 1.5e6          # m2 h Pa / kg per metre of s_d

# A climate: (theta_e, phi_e, theta_i, phi_i) of the condensation period, the
# same of the evaporation period, and the hours of the two periods.
DEFAULT_CLIMATE = dict(cond=(THETA_E, PHI_E, THETA_I, PHI_I), evap=(THETA_EV, PHI_EV, THETA_IV, PHI_IV),
                       hours=(HOURS_COND, HOURS_EVAP))


def psat(theta):
    """Saturation vapour pressure in Pa over water (above 0 C) or ice."""
    if theta > 0.0:
        return 288.68 * (1.098 + theta / 100.0) ** 8.02
    base = 1.486 + theta / 100.0
    return 4.689 * base ** 12.30 if base > 0.0 else 0.0


class Layer:
    def __init__(self, name, d, lam, mu1, mu2, rho, number, wood=None):
        self.name = name
        self.d = d
        self.lam = lam
        self.mu1 = mu1
        self.mu2 = mu2
        self.rho = rho
        self.number = number
        self.wood = wood              # None, 'wood' (5 %) or 'board' (3 %)

    @property
    def r(self):
        return self.d / self.lam


def temperatures(layers_out_in, theta_e, theta_i, rse):
    """Interface temperatures from the outer surface (1) to the inner (N + 1)."""
    r_total = RSI + rse + sum(l.r for l in layers_out_in)
    q = (theta_i - theta_e) / r_total
    t = [theta_e + q * rse]
    for l in layers_out_in:
        t.append(t[-1] + q * l.r)
    return t


def cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def lower_hull(points):
    """Lower convex hull of points sorted by x (Andrew's monotone chain)."""
    hull = []
    for p in points:
        while len(hull) >= 2 and cross(hull[-2], hull[-1], p) <= 0.0:
            hull.pop()
        hull.append(p)
    return hull


def value_on(poly, x):
    """Value of a polyline (x ascending) at x."""
    for (x0, p0), (x1, p1) in zip(poly, poly[1:]):
        if x0 - 1e-12 <= x <= x1 + 1e-12:
            if x1 - x0 < 1e-12:
                return p1
            return p0 + (p1 - p0) * (x - x0) / (x1 - x0)
    return poly[-1][1]


def interpolate(xs, ps, x):
    """Saturation pressure at x interpolated between the interfaces."""
    for k in range(len(xs)):
        if abs(xs[k] - x) < 0.001:
            return ps[k]
    for k in range(len(xs) - 1):
        if xs[k] < x < xs[k + 1]:
            return ps[k] + (ps[k + 1] - ps[k]) * (x - xs[k]) / (xs[k + 1] - xs[k])
    return 0.0


def permissible(layers, n, plane_from_inside, mu):
    """Permissible condensate at a plane y (s_d from the inner surface).

    The layer holding the plane (for a plane on an interface: the layer on its
    inner side) and its outer neighbour decide; a layer of wood allows 5 % of
    its mass, a wood-based board 3 %, everything else 1.0 kg/m2.
    """
    w = 0.0
    k_from_inside = n + 1
    acc = [0.0]
    for j in range(n - 1, -1, -1):
        acc.append(acc[-1] + layers[j].d * mu[j])
    for k, wk in enumerate(acc, start=1):
        if wk + 0.001 > plane_from_inside:
            k_from_inside = k
            break
    a = min(max(n - k_from_inside + 2, 1), n)
    b = min(max(n - k_from_inside + 1, 1), n)
    limit = 1.0
    flagged = False
    no_number = False
    for j in (a, b):
        lay = layers[j - 1]
        if lay.number == 0:
            no_number = True
        share = {'wood': 0.05, 'board': 0.03}.get(lay.wood)
        if share is not None:
            limit = min(limit, lay.d * lay.rho * share)
            flagged = True
    return limit, flagged, no_number


def glaser(layers, mu, t_cond, t_evap, p_e, p_i, p_ev, p_iv, hours=(HOURS_COND, HOURS_EVAP)):
    """One combination of diffusion-resistance factors. layers: outside to inside."""
    hours_cond, hours_evap = hours
    n = len(layers)
    x = [0.0]
    for j in range(n):
        x.append(x[-1] + layers[j].d * mu[j])
    sdt = x[-1]
    ps_if = [psat(t) for t in t_cond]

    # Saturation curve as a chain of chords, s_d counted from the outer surface.
    curve = []
    for j in range(n):
        if x[j + 1] - x[j] < 0.001:
            curve += [(x[j], ps_if[j]), (x[j + 1], ps_if[j + 1])]
            continue
        for i in range(21):
            xi = x[j] + i * (x[j + 1] - x[j]) / 20.0
            ti = t_cond[j] + i * (t_cond[j + 1] - t_cond[j]) / 20.0
            curve.append((xi, psat(ti)))
    inner = [pt for pt in curve if 0.0 < pt[0] < sdt]
    string = lower_hull([(0.0, p_e)] + sorted(inner) + [(sdt, p_i)])
    touch = string[1:-1]

    res = dict(x=x, sdt=sdt, xa=0.0, xb=0.0, pa=0.0, pb=0.0, case='A',
               wt1=0.0, wt2=0.0, wzul1=0.0, wzul2=0.0, wver=0.0, fa=None,
               fb=None, no_number=False)
    if touch:
        xa, pa = touch[0]
        xlast, pb = touch[-1]
        xb = sdt - xlast
        res.update(xa=xa, pa=pa, xb=xb, pb=pb)
        if abs(xlast - xa) < 0.001:
            case = 'B'
        else:
            same_layer = any(x[j] - 0.001 < xa and xlast < x[j + 1] + 0.001 for j in range(n))
            case = 'D' if same_layer else 'E'
        res['case'] = case

        # Condensate: what flows into the wet region minus what flows out.
        flow_in_inner = (p_i - pb) / (DIFF * xb)
        flow_in_outer = (p_e - pa) / (DIFF * xa)
        if case in 'BD':
            res['wt1'] = hours_cond * (flow_in_inner + flow_in_outer)
        else:
            between = (pb - pa) / (DIFF * (sdt - xa - xb))   # from plane B to plane A
            at_b = hours_cond * (flow_in_inner - between)
            at_a = hours_cond * (flow_in_outer + between)
            # the first plane is the one on the side of the higher vapour pressure
            res['wt1'], res['wt2'] = (at_b, at_a) if p_i > p_e else (at_a, at_b)

        lim, flag_b, nn1 = permissible(layers, n, xb, mu)
        res['wzul1'] = lim
        res['no_number'] = nn1
        if case == 'E':
            lim2, flag_a, nn2 = permissible(layers, n, sdt - xa, mu)
            res['wzul2'] = lim2
            res['fa'], res['fb'] = flag_a, flag_b
            res['no_number'] = nn1 or nn2

        # Evaporation: saturation pressure of the evaporation period at the plane(s).
        psv = [psat(t) for t in t_evap]
        if case == 'D':
            mid = (sdt + xa - xb) / 2.0
            pz = interpolate(x, psv, mid)
            z = sdt - xa - xb
            res['xma'], res['xmb'] = mid, sdt - mid
            res['pza'] = res['pzb'] = pz
            res['wver'] = hours_evap * ((pz - p_iv) / (DIFF * (0.5 * z + xb)) +
                                        (pz - p_ev) / (DIFF * (0.5 * z + xa)))
        else:
            pza = interpolate(x, psv, xa)
            pzb = interpolate(x, psv, sdt - xb)
            res['xma'], res['xmb'] = xa, xb
            res['pza'], res['pzb'] = pza, pzb
            res['wver'] = hours_evap * ((pza - p_ev) / (DIFF * xa) + (pzb - p_iv) / (DIFF * xb))
            if case == 'E' and res['wt1'] + res['wt2'] > res['wver']:
                # the outer plane dry first: the inner plane dries to both sides
                res['wver'] = hours_evap * ((pzb - p_ev) / (DIFF * (sdt - xb)) +
                                            (pzb - p_iv) / (DIFF * xb))
    else:
        res.update(xma=0.0, xmb=0.0, pza=p_ev, pzb=p_iv)

    res['string'] = string
    res['psat_if'] = ps_if
    return res


def verdict(res, izust):
    wt1, wt2, wz1, wz2, wv = res['wt1'], res['wt2'], res['wzul1'], res['wzul2'], res['wver']
    case = res['case']
    if case in 'BD':
        return wt1 >= wz1 or wt1 > wv
    if case == 'E':
        s = wt1 + wt2
        fail = {0: s >= wz1,
                1: wt1 >= wz1 or s >= 1.0,
                2: wt2 >= wz2 or s >= 1.0,
                3: wt1 >= wz1 or wt2 >= wz2 or s >= 1.0}[izust]
        return fail or s > wv
    return False


def condensation_check(layers_in_out, rse=0.04, roof=False, climate=None):
    """Full check of a layered component listed from the inside to the outside."""
    climate = climate or DEFAULT_CLIMATE
    theta_e, phi_e, theta_i, phi_i = climate['cond']
    theta_ev, phi_ev, theta_iv, phi_iv = climate['evap']
    hours = climate['hours']
    layers = list(reversed(layers_in_out))
    n = len(layers)
    t_cond = temperatures(layers, theta_e, theta_i, rse)
    t_evap = temperatures(layers, theta_ev, theta_iv, rse)
    p_e = psat(theta_e) * phi_e
    p_i = psat(theta_i) * phi_i
    p_ev = psat(theta_ev) * phi_ev
    p_iv = psat(theta_iv) * phi_iv
    if psat(t_cond[-1]) < p_i:
        return dict(case='O', t_cond=t_cond)

    best = worst_failing = None
    largest = 0.0
    fa = fb = False
    sd_extra = 0.0
    for p in range(n + 1):
        mu = [math.trunc(l.mu2) if j < p else l.mu1 for j, l in enumerate(layers)]
        res = glaser(layers, mu, t_cond, t_evap, p_e, p_i, p_ev, p_iv, hours)
        if res['case'] == 'E':
            fa, fb = res['fa'], res['fb']
        izust = (1 if fb else 0) + (2 if fa else 0)
        res['izust'] = izust
        res['fail'] = verdict(res, izust)
        if res['fail']:
            worst_failing = res
        total = res['wt1'] + res['wt2']
        if total > largest - 0.00001:
            largest = total
            best = res
        if total > 0.0:
            # inner s_d that lets the straight line pass 0.1 Pa below the plane
            sd_extra = max(sd_extra, (p_i - p_e) * res['xa'] / (res['pa'] - 0.1 - p_e) - res['sdt'])
    chosen = worst_failing if (worst_failing is not None and not best['fail']) else best
    chosen['sdzus'] = sd_extra
    chosen['t_cond'] = t_cond
    chosen['t_evap'] = t_evap
    chosen['p'] = (p_e, p_i, p_ev, p_iv)

    # Vapour pressure at the interfaces: the taut string itself.
    chosen['ptau'] = [value_on(chosen['string'], xk) for xk in chosen['x']]
    # Evaporation period: straight lines from the planes at their saturation pressure.
    x, sdt = chosen['x'], chosen['sdt']
    case = chosen['case']
    pver = []
    for xk in x:
        if case == 'A':
            pver.append(p_ev + (p_iv - p_ev) * xk / sdt)
            continue
        xma, xmb, pza, pzb = chosen['xma'], chosen['xmb'], chosen['pza'], chosen['pzb']
        inner_start = sdt - xmb
        if case == 'D':
            if xk >= inner_start:
                pver.append(pzb + (p_iv - pzb) * (xk - inner_start) / xmb)
            else:
                pver.append(p_ev + (pza - p_ev) * xk / xma)
        elif xk <= xma:
            pver.append(p_ev + (pza - p_ev) * xk / xma)
        elif xk <= inner_start:
            pver.append(pza + (pzb - pza) * (xk - xma) / (inner_start - xma))
        else:
            pver.append(pzb + (p_iv - pzb) * (xk - inner_start) / xmb)
    chosen['pver'] = pver
    return chosen


# ---- The walls of the test (inside to outside) --------------------------------

# External wall of calcium-silicate masonry with mineral-wool insulation and a
# render closed by a bituminous coat on the outside: one condensation plane.
WALL_COATED = [
    Layer('lime-gypsum plaster', 0.015, 0.70, 10, 10, 1400, 12),
    Layer('calcium silicate masonry', 0.175, 0.99, 5, 10, 1800, 31),
    Layer('mineral wool', 0.10, 0.040, 1, 1, 30, 52),
    Layer('cement render', 0.015, 1.40, 15, 35, 2000, 14),
    Layer('bituminous coat', 0.002, 0.17, 2000, 5000, 1100, 81),
]

# Timber-frame wall: gypsum board, EPS between the studs, OSB outside: a
# condensation zone inside the EPS layer.
WALL_TIMBER = [
    Layer('gypsum board', 0.0125, 0.21, 8, 8, 900, 25),
    Layer('polystyrene EPS', 0.16, 0.040, 20, 20, 20, 61),
    Layer('OSB board', 0.015, 0.13, 200, 200, 650, 45, wood='board'),
]

# External wall with mineral-wool insulation behind a ventilated cladding:
# the air layer and the cladding do not count, the outer surface resistance
# is 0.08; no condensation.
WALL_VENTILATED = [
    Layer('lime-gypsum plaster', 0.015, 0.70, 10, 10, 1400, 12),
    Layer('calcium silicate masonry', 0.175, 0.99, 5, 10, 1800, 31),
    Layer('mineral wool', 0.12, 0.040, 1, 1, 30, 52),
]
RSE_VENTILATED = 0.08

# Timber-frame wall with an installation layer: gypsum board, mineral wool,
# OSB board, mineral wool, softwood boarding: condensation in two planes.
WALL_TWO_BOARDS = [
    Layer('gypsum board', 0.0125, 0.21, 8, 8, 900, 25),
    Layer('mineral wool', 0.065, 0.040, 1, 1, 30, 52),
    Layer('OSB board', 0.015, 0.13, 150, 150, 650, 45, wood='board'),
    Layer('mineral wool', 0.095, 0.040, 1, 1, 30, 52),
    Layer('softwood boarding', 0.024, 0.13, 40, 40, 500, 44, wood='wood'),
]

# Masonry wall insulated with mineral wool and EPS under an OSB sheathing: the
# combination with the most condensate passes, a combination with less
# condensate does not dry out; the failing one is reported.
WALL_SHEATHED = [
    Layer('perforated brick', 0.24, 0.50, 5, 10, 1200, 33),
    Layer('mineral wool', 0.08, 0.040, 1, 1, 30, 52),
    Layer('polystyrene EPS', 0.10, 0.040, 20, 100, 20, 61),
    Layer('OSB board', 0.015, 0.13, 50, 200, 650, 45, wood='board'),
]

# The two-board wall under an own climate with a short, drier evaporation
# period outside (12 C / 50 % outside, 12 C / 70 % inside, 200 h): the two
# planes do not dry out side by side, and the inner plane dries to both sides.
CLIMATE_SHORT_DRYING = dict(cond=(THETA_E, PHI_E, THETA_I, PHI_I), evap=(12.0, 0.50, 12.0, 0.70),
                            hours=(HOURS_COND, 200.0))

# Uninsulated concrete parapet: the inner surface itself is below the dew point.
WALL_PARAPET = [
    Layer('reinforced concrete', 0.15, 2.1, 70, 150, 2400, 21),
]


def show(name, layers, rse=0.04, climate=None):
    r = condensation_check(layers, rse, climate=climate)
    print(f'== {name}: case {r["case"]}')
    if r['case'] == 'O':
        return
    keys = ['xa', 'xb', 'pa', 'pb', 'wt1', 'wt2', 'wzul1', 'wzul2', 'wver', 'sdzus',
            'xma', 'xmb', 'pza', 'pzb', 'izust', 'fail', 'no_number']
    for k in keys:
        print(f'  {k:6s} = {r[k]!r}')
    print('  sdx    =', [f'{v:.9g}' for v in r['x']])
    print('  ttau   =', [f'{v:.7g}' for v in r['t_cond']])
    print('  psat   =', [f'{v:.7g}' for v in r['psat_if']])
    print('  ptau   =', [f'{v:.7g}' for v in r['ptau']])
    print('  pver   =', [f'{v:.7g}' for v in r['pver']])


def emit_cpp(name, layers, rse=0.04, climate=None):
    """The expected values as they stand in glaser_test.cpp."""
    r = condensation_check(layers, rse, climate=climate)
    g = lambda v: f'{v:.9g}'
    arr = lambda vs: '{' + ', '.join(g(v) for v in vs) + '}'
    if r['case'] == 'O':
        print(f'// {name}: case O')
        return
    verdict_text = 'fails' if r['fail'] else 'passes'
    print(f"// {name} ({verdict_text})\n{{'{r['case']}', {g(r['xa'])}, {g(r['xb'])}, {g(r['pa'])}, {g(r['pb'])}, "
          f"{g(r['wt1'])}, {g(r['wt2'])}, {g(r['wzul1'])}, {g(r['wzul2'])}, {g(r['wver'])}, "
          f"{g(r['sdzus'])}, {r['izust']},\n {arr(r['x'])},\n "
          f"{arr(r['t_cond'])},\n {arr(r['ptau'])},\n {arr(r['pver'])}}}")


if __name__ == '__main__':
    show('coated wall', WALL_COATED)
    show('timber-frame wall', WALL_TIMBER)
    show('ventilated wall', WALL_VENTILATED, RSE_VENTILATED)
    show('two boards', WALL_TWO_BOARDS)
    show('sheathed wall', WALL_SHEATHED)
    show('two boards, short drying', WALL_TWO_BOARDS, climate=CLIMATE_SHORT_DRYING)
    show('parapet', WALL_PARAPET)
    print()
    emit_cpp('coated wall', WALL_COATED)
    emit_cpp('timber-frame wall', WALL_TIMBER)
    emit_cpp('ventilated wall', WALL_VENTILATED, RSE_VENTILATED)
    emit_cpp('two boards', WALL_TWO_BOARDS)
    emit_cpp('sheathed wall', WALL_SHEATHED)
    emit_cpp('two boards, short drying', WALL_TWO_BOARDS, climate=CLIMATE_SHORT_DRYING)
