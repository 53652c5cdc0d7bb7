#!/usr/bin/env bash
# Scale check of the LP reductions (a long run, not part of ctest): the
# arithmetic-mean example of glpk-utils (huge.mod: 1,048,575 + 1 rows and
# columns, 3 M non-zeros), translated to free MPS by glpsol, solved by the
# CLI with its defaults and by glpsol, each under /usr/bin/time -v; prints
# wall time, peak resident memory, status and the value of Mean for both.
#
#   scripts/huge_model.sh [build-dir]   (default: build)
#   HUGE_E=16 scripts/huge_model.sh     (2^16 - 1 samples instead of 2^20 - 1)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cli=${VEXLIN_CLI:-$build/cli/vexlin}
mod=/usr/share/doc/glpk-utils/examples/huge.mod
command -v glpsol >/dev/null || { echo "huge_model.sh: glpsol is missing (apt-get install glpk-utils)"; exit 2; }
[ -f "$mod" ] || { echo "huge_model.sh: $mod is missing"; exit 2; }
[ -x "$cli" ] || { echo "huge_model.sh: no CLI at $cli"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s/^param e := 20;/param e := ${HUGE_E:-20};/" "$mod" > "$work/huge.mod"
glpsol --check -m "$work/huge.mod" --wfreemps "$work/huge.mps" > "$work/translate.out"

measure() {
  local name=$1; shift
  local rc=0
  /usr/bin/time -v -o "$work/$name.time" "$@" > "$work/$name.out" 2>&1 || rc=$?
  local wall rss
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/$name.time")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/$name.time")
  printf "%-8s wall %-9s peak %6d MB  exit %d\n" "$name" "$wall" $((rss / 1024)) "$rc"
}
measure vexlin "$cli" -S3 -fmps "$work/huge.mps"
measure glpsol glpsol --freemps "$work/huge.mps" -o "$work/glpsol.sol"
echo "vexlin: $(grep -m1 '^Status' "$work/vexlin.out"), Mean = $(awk '$1 == "Mean" {print $2}' "$work/vexlin.out")"
echo "glpsol: $(grep -m1 -E 'OPTIMAL|INFEASIBLE|UNBOUNDED' "$work/glpsol.out"), Mean = $(awk '$2 == "Mean" {print $4}' "$work/glpsol.sol")"
