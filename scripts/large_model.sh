#!/usr/bin/env bash
# Large-input check of the command-line solver (a long run, not part of ctest).
#
# Generates a feasible, bounded LP with 200,000 rows, 200,000 columns and
# 1,000,000 non-zeros (scripts/gen_large_lp.py, fixed seed), then with the CLI
# reads it as LP, writes it as LP and as free MPS, reads the MPS (and writes
# it as LP, which must give the same model) and solves the LP under a time
# limit (-time 60, LARGE_TIME to change; solved from the MPS copy).
# Each step runs under /usr/bin/time -v (python's resource module when that
# is missing); the script prints wall time, peak resident memory and the exit
# status of each step, and the solve's status line and objective.
#
#   scripts/large_model.sh [build-dir]   (default: build-large, Release, built when missing)
#   VEXLIN_CLI=/path/to/vexlin scripts/large_model.sh   (use that binary instead)
#   LARGE_KEEP=1 ...                                    (keep the work dir)
# Size and seed can be changed with LARGE_ROWS, LARGE_COLS, LARGE_NZ, LARGE_SEED.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-large}
cli=${VEXLIN_CLI:-$build/cli/vexlin}
if [ ! -x "$cli" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)" --target vexlin_cli
fi
work=$(mktemp -d)
if [ -z "${LARGE_KEEP:-}" ]; then trap 'rm -rf "$work"' EXIT; else echo "work dir: $work"; fi

rows=${LARGE_ROWS:-200000} cols=${LARGE_COLS:-200000} nz=${LARGE_NZ:-1000000} seed=${LARGE_SEED:-11}
python3 scripts/gen_large_lp.py "$work/model.lp" "$rows" "$cols" "$nz" "$seed"
echo "model: $rows rows, $cols columns, $nz non-zeros, $(du -m "$work/model.lp" | cut -f1) MB of LP text"

# measure NAME CMD...: runs CMD, output to $work/NAME.out, and prints one line
# of figures. Never stops the script: a failing step is reported and the
# next one still runs.
measure() {
  local name=$1; shift
  local rc=0
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -v -o "$work/$name.time" "$@" >"$work/$name.out" 2>&1 || rc=$?
    local wall rss
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/$name.time")
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/$name.time")
    printf '%-9s wall %s  peak %d MB  exit %d\n' "$name" "$wall" $((rss / 1024)) "$rc"
  else
    python3 - "$work/$name.out" "$name" "$@" <<'PY' || rc=$?
import resource, subprocess, sys, time
out, name, cmd = sys.argv[1], sys.argv[2], sys.argv[3:]
t = time.monotonic()
with open(out, "w") as f:
    rc = subprocess.call(cmd, stdout=f, stderr=subprocess.STDOUT)
wall = time.monotonic() - t
rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
print("%-9s wall %.2fs  peak %d MB  exit %d" % (name, wall, rss // 1024, rc))
sys.exit(rc)
PY
  fi
  if [ "$rc" -ge 128 ]; then echo "  $name ended by signal $((rc - 128))"; fi
  if [ "$rc" -ne 0 ]; then tail -5 "$work/$name.out" | sed 's/^/  | /'; fi
  return 0
}

# Each reader alone, then each writer after the LP reader (the writer's own
# cost is that step less lp_read), the MPS reader on the written file, and
# the solve under its time limit.
measure lp_read   "$cli" -S1 -parse "$work/model.lp"
measure lp_write  "$cli" -S1 -parse "$work/model.lp" -wlp "$work/back.lp"
measure mps_write "$cli" -S1 -parse "$work/model.lp" -wfmps "$work/out.mps"
measure mps_read  "$cli" -S1 -fmps "$work/out.mps" -parse
measure mps2lp    "$cli" -S1 -fmps "$work/out.mps" -parse -wlp "$work/trip.lp"
# Solved from the MPS copy, whose reader is lean, so the peak is the solver's.
measure solve     "$cli" -S2 -time "${LARGE_TIME:-60}" -fmps "$work/out.mps"
ls -l "$work"/out.mps "$work"/back.lp 2>/dev/null | awk '{printf "  %s %d MB\n", $NF, $5 / 1048576}'
# The LP text written from the LP file and from its MPS copy is the same
# model; MPS holds a maximisation as the negated minimisation, so the
# objective line is compared with its signs turned.
python3 - "$work/back.lp" "$work/trip.lp" <<'PY'
import sys

def body(path):
    lines = [l for l in open(path) if not l.startswith("/*")]
    for k, l in enumerate(lines):
        if l.startswith("min: "):
            # min: -c x ...;  ->  max: +c x ...;
            terms = l[5:].rstrip(";\n").split(" ")
            terms = [({"+": "-", "-": "+"}[t[0]] + t[1:]) if t[:1] in ("+", "-") else t for t in terms]
            lines[k] = "max: " + " ".join(terms) + ";\n"
            break
    return lines

same = body(sys.argv[1]) == body(sys.argv[2])
print("  LP text written after LP and after MPS reading: %s" % ("the same model" if same else "DIFFERENT"))
PY
grep -m2 -E 'Status|objective function|time|TIME|SUBOPTIMAL|INFEASIBLE|UNBOUNDED' "$work/solve.out" | sed 's/^/  solve: /' || true
