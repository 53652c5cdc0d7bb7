#!/usr/bin/env bash
# Differential test sweep: N random models per class (lp, mip, mipx; lpl, mipl, mipxl: larger) solved
# by the library under K settings each and checked against GLPK (see
# tests/diff/). Runs J processes at once over disjoint seed ranges, then
# adds up their summaries; every mismatch is listed with its seed, setting
# and a reproduction (the first R in full per process).
#
# usage: scripts/difftest.sh [-j J] [-k K] [-s first_seed] [-c class] [-r R] [-x] [-b build_dir] N
#   -j  processes (default 4)       -k  settings per model (default 8)
#   -s  first seed (default 1)      -c  lp, mip, mipx, lpl, mipl, mipxl or all (all: the first three)
#   -r  full reproductions per process (default 5)
#   -x  leave out the known-fault classes (the table in tests/diff/difftest.cpp)
#   -b  build directory holding tests/diff/vexlin_difftest (default build)
# Output: the mismatches, then the totals; per-process logs stay in
# $DIFFTEST_OUT (default a temporary directory, removed at the end).
# Exit status 0 when no case failed.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=4 settings=8 first=1 class=all report=5 excl="" build=$here/build
while getopts "j:k:s:c:r:xb:" opt; do
  case $opt in
    j) jobs=$OPTARG ;; k) settings=$OPTARG ;; s) first=$OPTARG ;; c) class=$OPTARG ;;
    r) report=$OPTARG ;; x) excl=--exclusions ;; b) build=$OPTARG ;;
    *) sed -n '2,16p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
n=${1:-}
if [ -z "$n" ]; then sed -n '2,16p' "$0"; exit 2; fi
bin=$build/tests/diff/vexlin_difftest
[ -x "$bin" ] || { echo "difftest.sh: build $bin first (cmake --build $build --target vexlin_difftest)" >&2; exit 2; }
out=${DIFFTEST_OUT:-}
if [ -z "$out" ]; then out=$(mktemp -d); trap 'rm -rf "$out"' EXIT; else mkdir -p "$out"; fi
per=$(( (n + jobs - 1) / jobs ))
for ((p = 0; p < jobs; p++)); do
  from=$((first + p * per)); count=$per
  [ $((p * per + count)) -gt "$n" ] && count=$((n - p * per))
  [ "$count" -le 0 ] && continue
  "$bin" --class "$class" --from "$from" --count "$count" --settings "$settings" --report "$report" $excl --fork \
    --tmp "$out" >"$out/part$p.log" 2>&1 &
done
wait
cat "$out"/part*.log | grep -v '^  \|^models\|^stopped\|^mismatch\|passed, .* failed$\|^$' | grep -v '^oracle gave' || true
grep -h '^oracle gave' "$out"/part*.log || true
awk '
  # A section of the summary ends at the first line that is not indented
  # (a log without mismatches has no line that closes it otherwise).
  /^[^ ]/ { sect = "" }
  /^models / { models += $2; cases += $4; unknown += $8; skipped += $NF }
  /^stopped by/ { timeouts += $NF }
  /^mismatches by kind:/ { sect = "kind"; next }
  /^mismatches in known classes/ { sect = "known"; next }
  /^known classes:/ { sect = "class"; next }
  /^mismatch rate/ { sect = ""; next }
  /^  oracle / { v[$2 " " $3] += $4; next }
  /^  / && sect != "" { val = $NF; $NF = ""; sub(/^ +/, ""); sub(/ +$/, ""); t[sect, $0] += val; keys[sect, $0] = 1; next }
  / passed, .* failed$/ { passed += $1; failed += $3 }
  END {
    printf "\nmodels %d, model x setting cases %d, skipped by exclusions %d, oracle without answer %d, time-outs %d\n", models, cases, skipped, unknown, timeouts
    for (k in v) printf "  oracle %-20s %d\n", k, v[k]
    for (k in keys) { split(k, a, SUBSEP); printf "  %-6s %-55s %d\n", a[1], a[2], t[k] }
    printf "(class X/alone-mismatches 0 with X/alone > 0: the class passes where it is the only known fault)\n"
    printf "%d passed, %d failed\n", passed, failed
    exit failed > 0
  }' "$out"/part*.log
