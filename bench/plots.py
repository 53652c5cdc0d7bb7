"""Pictures of bench runs: performance profiles, solved counts over time,
per-model ratio charts, run-to-run comparisons and MIP search progress.

Reads the TSV files that bench/run stores under bench/history/ (or the
progress CSV of `vexlin -progress-csv`). Every figure is written as SVG and
PNG; needs Debian's python3-matplotlib.
"""
import csv
import math
import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.ticker import FuncFormatter, MaxNLocator  # noqa: E402

PLAIN = FuncFormatter(lambda v, _: "%g" % v)  # log axes labelled 0.5, 1, 2 rather than powers


def read_run(path):
    """Returns (settings line, list of row dicts) of a bench/run TSV."""
    settings, rows, header = "", [], None
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("#"):
                if not settings:
                    settings = line.lstrip("# ").strip()
                continue
            fields = line.split("\t")
            if header is None:
                header = fields
                continue
            rows.append(dict(zip(header, fields)))
    return settings, rows


def limit_of(settings):
    for word in settings.split():
        if word.startswith("limit="):
            return float(word[6:].rstrip("s"))
    return None


def peers_of(rows):
    if not rows:
        return []
    return [k[:-2] for k in rows[0] if k.endswith("_s") and k != "ours_s"]


def _num(v):
    try:
        x = float(v)
    except (TypeError, ValueError):
        return None
    return x if math.isfinite(x) else None


def solve_times(rows, limit):
    """Per solver a list (one entry per model) of its time when it solved the model, else None."""
    out = {"vexlin": []}
    peers = peers_of(rows)
    for p in peers:
        out[p] = []
    for r in rows:
        ok = r.get("status") == "OPTIMAL" and r.get("obj_ok") != "NO"
        out["vexlin"].append(_num(r.get("ours_s")) if ok else None)
        for p in peers:
            t = _num(r.get(p + "_s"))
            status = r.get(p + "_status")
            # Runs stored before the peer status was kept: a time under the limit counts as solved.
            solved = status == "ok" if status is not None else (t is not None and (limit is None or t < limit))
            out[p].append(t if solved else None)
    return out


def _save(fig, out_dir, name):
    os.makedirs(out_dir, exist_ok=True)
    paths = []
    for ext in ("svg", "png"):
        path = os.path.join(out_dir, "%s.%s" % (name, ext))
        fig.savefig(path, dpi=110, bbox_inches="tight")
        paths.append(path)
    plt.close(fig)
    return paths


def _caption(fig, text):
    fig.text(0.01, -0.02, text, ha="left", va="top", fontsize=7, wrap=True)


def _cumulative(sorted_values, x_first, x_last, total=None):
    """Step curve of how many values (or what share of total) lie at or below x."""
    xs, ys = [x_first], [0.0]
    for k, v in enumerate(sorted_values):
        xs += [v, v]
        ys += [ys[-1], (k + 1) / total if total else k + 1]
    xs.append(x_last)
    ys.append(ys[-1])
    return xs, ys


def performance_profile(times, settings, out_dir, subset="models"):
    """Dolan-More profile: fraction of models each solver solves within tau x the best time."""
    n = len(next(iter(times.values()), []))
    fig, ax = plt.subplots(figsize=(7, 4.5))
    taus_max = 1.0
    ratios = {}
    for s, ts in times.items():
        rs = []
        for k in range(n):
            best = min((t[k] for t in times.values() if t[k] is not None), default=None)
            if ts[k] is not None and best is not None:
                # A floor of 1 ms keeps near-zero times from making huge ratios.
                rs.append(max(ts[k], 1e-3) / max(best, 1e-3))
        ratios[s] = sorted(rs)
        if rs:
            taus_max = max(taus_max, max(rs))
    for s, rs in ratios.items():
        xs, ys = _cumulative(rs, 1.0, taus_max * 1.5, n)
        ax.step(xs, ys, where="post", label="%s (%d of %d)" % (s, len(rs), n))
    ax.set_xscale("log")
    ax.xaxis.set_major_formatter(PLAIN)
    ax.set_xlim(1, taus_max * 1.5)
    ax.set_ylim(0, 1.02)
    ax.set_xlabel("tau (time relative to the fastest solver on each model, log scale)")
    ax.set_ylabel("fraction of %s solved within tau x best" % subset)
    ax.set_title("Performance profile, %d %s" % (n, subset))
    ax.grid(True, which="both", alpha=0.3)
    ax.legend(loc="lower right")
    _caption(fig, settings)
    return _save(fig, out_dir, "profile")


def solved_over_time(times, settings, out_dir, limit=None, subset="models"):
    """Number of models solved within t seconds, one curve per solver."""
    n = len(next(iter(times.values()), []))
    fig, ax = plt.subplots(figsize=(7, 4.5))
    t_max = limit or max((t for ts in times.values() for t in ts if t is not None), default=1.0)
    for s, ts in times.items():
        solved = sorted(max(t, 1e-3) for t in ts if t is not None)
        xs, ys = _cumulative(solved, 1e-3, t_max)
        ax.step(xs, ys, where="post", label="%s (%d)" % (s, len(solved)))
    ax.set_xscale("log")
    ax.xaxis.set_major_formatter(PLAIN)
    ax.set_xlim(1e-3, t_max)
    ax.set_ylim(0, n + 0.5)
    ax.set_xlabel("time limit t (seconds, log scale)")
    ax.set_ylabel("%s solved within t" % subset)
    ax.set_title("Solved within time, %d %s" % (n, subset))
    ax.grid(True, which="both", alpha=0.3)
    ax.legend(loc="upper left")
    _caption(fig, settings)
    return _save(fig, out_dir, "solved")


def ratio_chart(rows, times, settings, out_dir):
    """Per model our time over each peer's (both solved), sorted, log scale."""
    models = [r["model"] for r in rows]
    peers = [s for s in times if s != "vexlin"]
    fig, ax = plt.subplots(figsize=(8, 4.5))
    for p in peers:
        pairs = sorted((max(o, 1e-3) / max(t, 1e-3), m) for m, o, t in zip(models, times["vexlin"], times[p])
                       if o is not None and t is not None)
        if not pairs:
            continue
        ax.plot(range(1, len(pairs) + 1), [r for r, _ in pairs], marker=".", label="vexlin / %s" % p)
    ax.axhline(1.0, color="black", linewidth=0.8)
    ax.set_yscale("log")
    ax.yaxis.set_major_formatter(PLAIN)
    ax.xaxis.set_major_locator(MaxNLocator(integer=True))
    ax.set_xlabel("models both solve, sorted by ratio")
    ax.set_ylabel("our time / peer's time (log scale; below 1: we are faster)")
    ax.set_title("Per-model time ratios")
    ax.grid(True, which="both", alpha=0.3)
    ax.legend(loc="upper left")
    _caption(fig, settings)
    return _save(fig, out_dir, "ratios")


def plot_run(tsv, out_dir):
    """All three pictures of one bench run; returns the files written."""
    settings, rows = read_run(tsv)
    limit = limit_of(settings)
    subset = "miplib models" if "miplib" in os.path.basename(tsv) else "netlib models"
    times = solve_times(rows, limit)
    caption = "%s  (%s)" % (settings, os.path.basename(tsv))
    files = performance_profile(times, caption, out_dir, subset)
    files += solved_over_time(times, caption, out_dir, limit, subset)
    files += ratio_chart(rows, times, caption, out_dir)
    return files


def compare_runs(tsv_a, tsv_b, out_dir=None):
    """Prints per model our time in run A and B and their ratio, solved/lost; plots the ratios."""
    sa, ra = read_run(tsv_a)
    sb, rb = read_run(tsv_b)
    ta = dict(zip([r["model"] for r in ra], solve_times(ra, limit_of(sa))["vexlin"]))
    tb = dict(zip([r["model"] for r in rb], solve_times(rb, limit_of(sb))["vexlin"]))
    lines = ["%-12s %10s %10s %8s  %s" % ("model", "A_s", "B_s", "B/A", "change")]
    ratios = []
    for m in sorted(set(ta) | set(tb)):
        a, b = ta.get(m), tb.get(m)
        if a is not None and b is not None:
            r = max(b, 1e-3) / max(a, 1e-3)
            ratios.append((r, m))
            note = "faster" if r < 0.9 else ("slower" if r > 1.1 else "")
        else:
            r = None
            note = "solved now" if b is not None else ("LOST" if a is not None else "unsolved in both")
        lines.append("%-12s %10s %10s %8s  %s" % (m, "-" if a is None else "%.3f" % a, "-" if b is None else "%.3f" % b,
                                                  "-" if r is None else "%.2f" % r, note))
    if ratios:
        g = math.exp(sum(math.log(r) for r, _ in ratios) / len(ratios))
        lines.append("geometric mean B/A over %d models solved in both: %.3f" % (len(ratios), g))
    lines.append("solved: A %d, B %d" % (sum(v is not None for v in ta.values()), sum(v is not None for v in tb.values())))
    files = []
    if out_dir and ratios:
        ratios.sort()
        fig, ax = plt.subplots(figsize=(8, 4.5))
        ax.plot(range(1, len(ratios) + 1), [r for r, _ in ratios], marker=".")
        ax.axhline(1.0, color="black", linewidth=0.8)
        ax.set_yscale("log")
        ax.yaxis.set_major_formatter(PLAIN)
        ax.xaxis.set_major_locator(MaxNLocator(integer=True))
        ax.set_xlabel("models solved in both runs, sorted")
        ax.set_ylabel("time in B / time in A (log scale)")
        ax.set_title("Run B against run A")
        _caption(fig, "A: %s (%s)\nB: %s (%s)" % (sa, os.path.basename(tsv_a), sb, os.path.basename(tsv_b)))
        files = _save(fig, out_dir, "compare")
    return lines, files


def plot_progress(csv_path, out_dir):
    """Incumbent and best bound over time from a `-progress-csv` file."""
    t, inc, bound = [], [], []
    with open(csv_path) as f:
        for row in csv.DictReader(f):
            t.append(float(row["time"]))
            inc.append(_num(row.get("incumbent")))
            bound.append(_num(row.get("best_bound")))
    fig, ax = plt.subplots(figsize=(7, 4.5))
    pts = [(x, y) for x, y in zip(t, inc) if y is not None]
    if pts:
        ax.step([x for x, _ in pts], [y for _, y in pts], where="post", label="incumbent")
    pts = [(x, y) for x, y in zip(t, bound) if y is not None]
    if pts:
        ax.step([x for x, _ in pts], [y for _, y in pts], where="post", label="best bound")
    ax.set_xlabel("time (seconds)")
    ax.set_ylabel("objective")
    ax.set_title("Search progress: %s" % os.path.basename(csv_path))
    ax.grid(True, alpha=0.3)
    ax.legend(loc="best")
    name = os.path.splitext(os.path.basename(csv_path))[0] + "_progress"
    return _save(fig, out_dir, name)
