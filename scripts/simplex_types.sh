#!/usr/bin/env bash
# Solves every netlib model with at most 2000 rows (column `rows` of
# optimal.tsv) under each of the four simplex types -simplexpp, -simplexdp,
# -simplexpd and -simplexdd, compares the objective with column `expected`
# (relative tolerance 1e-6, denominator max(1, |expected|)) and prints one
# line per model with each type's verdict, iterations and seconds, then the
# totals per type. A check to run by hand (slow: about 230 solves); it is not
# part of the test suite.
#
# usage: scripts/simplex_types.sh [-c cli] [-t seconds] [-j jobs] [-a options] [model ...]
#   -c  the command-line solver (default: build-rel/cli/vexlin of this tree)
#   -t  time limit per solve (default 60)
#   -j  solves run at the same time (default 4, at most 4)
#   -a  further solver options for every solve, e.g. -a "-piv0"
# Verdicts: ok; WRONG (optimal with another objective); TIME (time-out);
# INF / UNB (claimed infeasible / unbounded); FAILn (exit status n).
# Exit status 0 when every solve passed, else 1.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
cli=$here/build-rel/cli/vexlin
limit=60
jobs=4
extra=""
while getopts "c:t:j:a:" opt; do
  case $opt in
    c) cli=$OPTARG ;;
    t) limit=$OPTARG ;;
    j) jobs=$OPTARG ;;
    a) extra=$OPTARG ;;
    *) sed -n '2,18p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "$jobs" -gt 4 ] && jobs=4
[ "$jobs" -lt 1 ] && jobs=1
bench=${VEXLIN_BENCH_DIR:-$here/../shared/bench}
tsv=$bench/optimal.tsv
if [ ! -x "$cli" ] || [ ! -r "$tsv" ]; then
  echo "simplex_types.sh: need an executable $cli and $tsv" >&2
  exit 2
fi
col() { head -1 "$tsv" | tr '\t' '\n' | grep -n "^$1\$" | cut -d: -f1; }
c_exp=$(col expected); c_rows=$(col rows); c_kind=$(col kind)
if [ $# -gt 0 ]; then models=("$@"); else
  mapfile -t models < <(awk -F'\t' -v k="$c_kind" -v r="$c_rows" \
    'NR > 1 && $k == "lp" && $r <= 2000 {print $1}' "$tsv" | sort)
fi
types=(pp dp pd dd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# One solve: writes "verdict iterations seconds" to $out/<model>.<type>.
solve_one() {
  local m=$1 t=$2 f=$bench/netlib/$1.mps exp res rc start end secs obj iters v
  exp=$(awk -F'\t' -v m="$m" -v c="$c_exp" '$1 == m {print $c}' "$tsv")
  start=$(date +%s.%N)
  res=$(timeout $((limit + 30)) "$cli" -S4 -v4 -simplex"$t" $extra -time "$limit" "$f" 2>&1); rc=$?
  end=$(date +%s.%N)
  secs=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.2f", b - a}')
  obj=$(printf '%s\n' "$res" | sed -n 's/^Value of objective function: *//p' | tail -1)
  iters=$(printf '%s\n' "$res" | sed -n 's/.*total iteration count \([0-9]*\).*/\1/p' | tail -1)
  # A time-out may still hand back a feasible point (status SUB-OPTIMAL).
  if printf '%s\n' "$res" | grep -q "due to time-out"; then rc=timeout; fi
  case $rc in
    timeout) v=TIME ;;
    0) if [ -n "$obj" ] && [ -n "$exp" ] && awk -v a="$obj" -v b="$exp" \
         'BEGIN {d = a - b; if (d < 0) d = -d; s = b < 0 ? -b : b; if (s < 1) s = 1; exit !(d / s <= 1e-6)}'
       then v=ok; else v=WRONG; fi ;;
    3) v=INF ;;
    4) v=UNB ;;
    *) v=FAIL$rc ;;
  esac
  echo "$v ${iters:--} $secs" >"$out/$m.$t"
}

running=0
for m in "${models[@]}"; do
  for t in "${types[@]}"; do
    solve_one "$m" "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
  done
done
wait

printf '%-10s' model
for t in "${types[@]}"; do printf ' | %-6s %8s %7s' "$t" iters secs; done
printf '\n'
declare -A pass time
for t in "${types[@]}"; do pass[$t]=0; time[$t]=0; done
for m in "${models[@]}"; do
  printf '%-10s' "$m"
  for t in "${types[@]}"; do
    read -r v it s <"$out/$m.$t"
    printf ' | %-6s %8s %7s' "$v" "$it" "$s"
    [ "$v" = ok ] && pass[$t]=$((pass[$t] + 1))
    time[$t]=$(awk -v a="${time[$t]}" -v b="$s" 'BEGIN {printf "%.2f", a + b}')
  done
  printf '\n'
done
all=0
printf 'totals:'
for t in "${types[@]}"; do
  printf '  %s %d/%d (%ss)' "$t" "${pass[$t]}" "${#models[@]}" "${time[$t]}"
  [ "${pass[$t]}" -ne "${#models[@]}" ] && all=1
done
printf '\n'
exit $all
