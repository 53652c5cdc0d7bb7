#!/usr/bin/python3
"""Native HiGHS (the build inside Debian's python3-scipy) as a bench peer.

usage: bench/highs_peer.py model.mps [--time-limit S] [--mip] [--ipm]

scipy reads no MPS, so the model is first written as free MPS by our CLI
(`-parse -wfmps`, names without blanks, every bound explicit), then turned
into arrays here. Only the solve call is timed: reading, conversion and the
interpreter's start are left out, which favours the peer slightly.

Prints one line: `status=<ok|infeasible|unbounded|timeout|fail> objective=<v>
solve_seconds=<t> iterations=<n>`.
"""
import argparse
import math
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import scipy.sparse as sp
from scipy.optimize import LinearConstraint, Bounds, linprog, milp

INF = math.inf


def read_free_mps(path):
    """Returns (c, const, A (csr), row_lo, row_hi, col_lo, col_hi, integrality, maximise)."""
    rows, row_index, obj_name = [], {}, None
    cols, col_index = [], {}
    entries_r, entries_c, entries_v = [], [], []
    obj = {}
    rhs, ranges = {}, {}
    lo, hi, integer = {}, {}, set()
    in_int = False
    section = None
    maximise = False
    const = 0.0
    with open(path) as f:
        for line in f:
            if not line.strip() or line.startswith("*"):
                continue
            words = line.split()
            if not line[0].isspace():
                section = words[0].upper()
                if section == "OBJSENSE" and len(words) > 1:
                    maximise = words[1].upper() in ("MAX", "MAXIMIZE")
                continue
            if section == "OBJSENSE":
                maximise = words[0].upper() in ("MAX", "MAXIMIZE")
            elif section == "ROWS":
                kind, name = words[0].upper(), words[1]
                if kind == "N":
                    if obj_name is None:
                        obj_name = name
                    continue
                row_index[name] = len(rows)
                rows.append(kind)
            elif section == "COLUMNS":
                if len(words) >= 3 and words[1].strip("'").upper() == "MARKER":
                    in_int = words[2].strip("'").upper() == "INTORG"
                    continue
                name = words[0]
                if name not in col_index:
                    col_index[name] = len(cols)
                    cols.append(name)
                    if in_int:
                        integer.add(name)
                j = col_index[name]
                for k in range(1, len(words) - 1, 2):
                    r, v = words[k], float(words[k + 1])
                    if r == obj_name:
                        obj[j] = obj.get(j, 0.0) + v
                    elif r in row_index:
                        entries_r.append(row_index[r])
                        entries_c.append(j)
                        entries_v.append(v)
            elif section in ("RHS", "RANGES"):
                pairs = words[1:] if len(words) % 2 == 1 else words
                for k in range(0, len(pairs) - 1, 2):
                    r, v = pairs[k], float(pairs[k + 1])
                    if section == "RHS" and r == obj_name:
                        const = -v
                    elif r in row_index:
                        (rhs if section == "RHS" else ranges)[row_index[r]] = v
            elif section == "BOUNDS":
                kind, name = words[0].upper(), words[2]
                v = float(words[3]) if len(words) > 3 else 0.0
                j = col_index.get(name)
                if j is None:
                    continue
                if kind == "UP":
                    hi[j] = v
                elif kind == "LO":
                    lo[j] = v
                elif kind == "FX":
                    lo[j] = hi[j] = v
                elif kind == "FR":
                    lo[j], hi[j] = -INF, INF
                elif kind == "MI":
                    lo[j] = -INF
                elif kind == "PL":
                    hi[j] = INF
                elif kind == "BV":
                    lo[j], hi[j] = 0.0, 1.0
                    integer.add(cols[j])
                elif kind in ("LI", "UI"):
                    (lo if kind == "LI" else hi)[j] = v
                    integer.add(cols[j])
                else:
                    raise ValueError("bound type %s not handled" % kind)
    m, n = len(rows), len(cols)
    c = np.zeros(n)
    for j, v in obj.items():
        c[j] = v
    A = sp.csr_matrix((entries_v, (entries_r, entries_c)), shape=(m, n))
    row_lo, row_hi = np.full(m, -INF), np.full(m, INF)
    for i, kind in enumerate(rows):
        b = rhs.get(i, 0.0)
        r = ranges.get(i)
        if kind == "L":
            row_hi[i] = b
            if r is not None:
                row_lo[i] = b - abs(r)
        elif kind == "G":
            row_lo[i] = b
            if r is not None:
                row_hi[i] = b + abs(r)
        else:
            row_lo[i] = row_hi[i] = b
            if r is not None:
                if r > 0:
                    row_hi[i] = b + r
                else:
                    row_lo[i] = b + r
    col_lo = np.array([lo.get(j, 0.0) for j in range(n)])
    col_hi = np.array([hi.get(j, INF) for j in range(n)])
    integrality = np.array([1 if cols[j] in integer else 0 for j in range(n)])
    return c, const, A, row_lo, row_hi, col_lo, col_hi, integrality, maximise


def to_free_mps(cli, path, out):
    proc = subprocess.run([cli, "-S1", "-parse", path, "-wfmps", out], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, errors="replace")
    if proc.returncode != 0 or not os.path.isfile(out):
        sys.exit("highs_peer: could not convert %s: %s" % (path, proc.stdout.strip()))


def solve(model, limit, mip, ipm):
    c, const, A, row_lo, row_hi, col_lo, col_hi, integrality, maximise = model
    sign = -1.0 if maximise else 1.0
    if mip:
        start = time.perf_counter()
        res = milp(sign * c, constraints=LinearConstraint(A, row_lo, row_hi), integrality=integrality,
                   bounds=Bounds(col_lo, col_hi), options={"time_limit": limit, "disp": False})
        elapsed = time.perf_counter() - start
        iters = getattr(res, "mip_node_count", None)
    else:
        # linprog takes A_ub x <= b_ub and A_eq x = b_eq: ranged rows become two.
        eq = np.isfinite(row_lo) & (row_lo == row_hi)
        up = np.isfinite(row_hi) & ~eq
        dn = np.isfinite(row_lo) & ~eq
        A_ub = sp.vstack([A[up], -A[dn]]).tocsr()
        b_ub = np.concatenate([row_hi[up], -row_lo[dn]])
        bounds = np.column_stack([np.where(np.isfinite(col_lo), col_lo, -INF),
                                  np.where(np.isfinite(col_hi), col_hi, INF)])
        bounds = [(None if not math.isfinite(l) else l, None if not math.isfinite(u) else u) for l, u in bounds]
        start = time.perf_counter()
        res = linprog(sign * c, A_ub=A_ub if A_ub.shape[0] else None, b_ub=b_ub if A_ub.shape[0] else None,
                      A_eq=A[eq] if eq.any() else None, b_eq=row_lo[eq] if eq.any() else None, bounds=bounds,
                      method="highs-ipm" if ipm else "highs-ds", options={"time_limit": limit, "disp": False})
        elapsed = time.perf_counter() - start
        iters = getattr(res, "nit", None)
    # scipy: 0 optimal, 1 iteration/time limit, 2 infeasible, 3 unbounded, 4 other.
    status = {0: "ok", 1: "timeout", 2: "infeasible", 3: "unbounded"}.get(res.status, "fail")
    obj = None if res.fun is None else sign * float(res.fun) + const
    return status, obj, elapsed, iters


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model")
    ap.add_argument("--time-limit", type=float, default=60)
    ap.add_argument("--mip", action="store_true")
    ap.add_argument("--ipm", action="store_true", help="interior point (highs-ipm) instead of dual simplex")
    ap.add_argument("--cli", default=os.environ.get("VEXLIN_CLI", "vexlin"), help="our CLI, for the conversion")
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        free = os.path.join(tmp, "model.mps")
        to_free_mps(a.cli, a.model, free)
        model = read_free_mps(free)
    if not a.mip:
        model = model[:7] + (np.zeros_like(model[7]),) + model[8:]
    status, obj, elapsed, iters = solve(model, a.time_limit, a.mip, a.ipm)
    print("status=%s objective=%s solve_seconds=%.6f iterations=%s" % (
        status, "-" if obj is None else repr(obj), elapsed, "-" if iters is None else iters))


if __name__ == "__main__":
    main()
