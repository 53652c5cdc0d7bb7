#!/usr/bin/env bash
# Runs the vexlin CLI over every netlib model and compares the objective with
# the expected optimum of optimal.tsv (relative tolerance 1e-6, denominator
# max(1, |expected|)).
#
# usage: bench/netlib_check.sh [path/to/vexlin] [time limit seconds] [model ...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
cli=${1:-$here/../build-simplex/cli/vexlin}
limit=${2:-300}
shift 2 2>/dev/null || shift $#
bench=${VEXLIN_BENCH_DIR:-$here/../../shared/bench}
tsv=$bench/optimal.tsv
col=$(head -1 "$tsv" | tr '\t' '\n' | grep -n '^expected$' | cut -d: -f1)
if [ $# -gt 0 ]; then models=("$@"); else
  models=(); for f in "$bench"/netlib/*.mps; do models+=("$(basename "$f" .mps)"); done
fi
printf '%-10s %-10s %22s %22s %10s %8s\n' model status objective expected rel_err time
ok=0; bad=0
for m in "${models[@]}"; do
  f=$bench/netlib/$m.mps
  exp=$(awk -F'\t' -v m="$m" -v c="$col" '$1==m {print $c}' "$tsv")
  start=$(date +%s.%N)
  out=$(timeout $((limit + 10)) "$cli" -S2 -time "$limit" "$f" 2>&1); rc=$?
  end=$(date +%s.%N)
  t=$(echo "$end - $start" | bc)
  obj=$(printf '%s\n' "$out" | sed -n 's/^Value of objective function: *//p' | tail -1)
  case $rc in 0) st=OPTIMAL;; 3) st=INFEASIBLE;; 4) st=UNBOUNDED;; 124|137) st=KILLED;; *) st="FAIL($rc)";; esac
  err=""
  if [ -n "$obj" ] && [ -n "$exp" ]; then
    err=$(awk -v a="$obj" -v b="$exp" 'BEGIN{d=a-b; if(d<0)d=-d; m=b<0?-b:b; if(m<1)m=1; printf "%.2e", d/m}')
    if awk -v e="$err" 'BEGIN{exit !(e<=1e-6)}'; then ok=$((ok+1)); else st="WRONG"; bad=$((bad+1)); fi
  else
    bad=$((bad+1))
  fi
  printf '%-10s %-10s %22s %22s %10s %8.2f\n' "$m" "$st" "${obj:--}" "${exp:--}" "${err:--}" "$t"
done
echo "$ok passed, $bad failed"
