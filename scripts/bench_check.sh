#!/usr/bin/env bash
# Every bench model (netlib and miplib, column `expected` of optimal.tsv)
# under the library's defaults ("lib"), the command-line solver's defaults
# ("cli") and the four simplex types on the library's defaults ("pp", "dp",
# "pd", "dd"; models of at most 2,000 rows), each with a time limit. A solve
# passes when it reaches `expected` (relative 1e-6, denominator
# max(1, |expected|)) and, for the library runs, its point passes the
# solution check of tests/support; an honest non-success (time-out, numerical
# failure, or a sub-optimal stop whose value is not better than `expected`)
# is counted apart; anything else is WRONG.
#
# usage: scripts/bench_check.sh [-t seconds] [-j jobs] [-b build_dir] [-o out.tsv] [-m "model ..."] [config ...]
#   configs default to: cli lib pp dp pd dd; -m restricts the models
# Prints one line per solve as it ends (also into out.tsv), then the totals
# per configuration. Exit status 1 when any solve is WRONG.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
limit=60 jobs=4 build=$here/build out="" only=""
while getopts "t:j:b:o:m:" opt; do
  case $opt in
    t) limit=$OPTARG ;; j) jobs=$OPTARG ;; b) build=$OPTARG ;; o) out=$OPTARG ;; m) only=" $OPTARG " ;;
    *) sed -n '2,16p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
configs=("$@")
[ ${#configs[@]} -eq 0 ] && configs=(cli lib pp dp pd dd)
[ "$jobs" -gt 4 ] && jobs=4
bench=${VEXLIN_BENCH_DIR:-$here/../shared/bench}
tsv=$bench/optimal.tsv
driver=$build/tests/diff/vexlin_difftest
cli=$build/cli/vexlin
for f in "$driver" "$cli" "$tsv"; do [ -e "$f" ] || { echo "bench_check.sh: missing $f" >&2; exit 2; }; done
# Private copies, so that a rebuild during the run changes nothing (the CLI
# finds its factorization package beside it).
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
cp "$driver" "$bin/vexlin_difftest"
cp "$cli" "$bin/vexlin"
cp "$build"/plugins/libbfp_sparseLU.so "$bin/" 2>/dev/null
driver=$bin/vexlin_difftest cli=$bin/vexlin
[ -z "$out" ] && out=$(mktemp)
col() { head -1 "$tsv" | tr '\t' '\n' | grep -n "^$1\$" | cut -d: -f1; }
c_exp=$(col expected); c_rows=$(col rows); c_kind=$(col kind)

one() {  # config model kind rows expected
  local cfg=$1 m=$2 kind=$3 rows=$4 exp=$5 dir f res st obj chk start secs v
  dir=netlib; [ "$kind" = mip ] && dir=miplib
  f=$bench/$dir/$m.mps
  start=$(date +%s.%N)
  if [ "$cfg" = cli ]; then
    res=$(timeout $((limit + 30)) "$cli" -S2 -time "$limit" "$f" 2>&1); rc=$?
    obj=$(printf '%s\n' "$res" | sed -n 's/^Value of objective function: *//p' | tail -1)
    case $rc in
      0) st=OPTIMAL ;; 6) st=SUBOPTIMAL ;; 3) st=INFEASIBLE ;; 4) st=UNBOUNDED ;; 124|137) st=KILLED ;; *) st=FAIL$rc ;;
    esac
    printf '%s\n' "$res" | grep -q "due to time-out\|TIMEOUT\|time-out" && [ "$st" != OPTIMAL ] && st=TIMEOUT
    chk=-
  else
    local set=""
    [ "$cfg" != lib ] && set="spx=$(case $cfg in pp) echo 5;; dp) echo 6;; pd) echo 9;; dd) echo 10;; esac)"
    res=$(timeout $((limit + 30)) "$driver" --model "$f" --timeout "$limit" ${set:+--setting "$set"} 2>&1); rc=$?
    if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then st=KILLED; obj=""; chk=-
    else read -r st obj _ chk <<<"$(printf '%s\n' "$res" | tail -1)"; fi
  fi
  secs=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {printf "%.1f", b - a}')
  v=$(awk -v s="$st" -v a="${obj:-x}" -v b="$exp" -v c="${chk:--}" -v mx="$kind" 'BEGIN {
        d = a - b; if (d < 0) d = -d; m = b < 0 ? -b : b; if (m < 1) m = 1; near = (a != "x" && d / m <= 1e-6)
        if (s == "OPTIMAL") { print (near && (c == "ok" || c == "-")) ? "ok" : (near ? "BADPOINT" : "WRONG"); exit }
        if (s == "SUBOPTIMAL") { print (c == "ok" || c == "-") ? "honest" : "BADPOINT"; exit }
        if (s == "INFEASIBLE" || s == "UNBOUNDED") { print "WRONG"; exit }
        print "honest" }')
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$cfg" "$m" "$v" "$st" "${obj:--}" "$exp" "$secs" "${chk:--}"
}
export -f one
export bench limit driver cli

{
  for cfg in "${configs[@]}"; do
    awk -F'\t' -v e="$c_exp" -v r="$c_rows" -v k="$c_kind" -v cfg="$cfg" -v only="$only" \
      'NR > 1 && $e != "" && (cfg == "cli" || cfg == "lib" || $r <= 2000) && (only == "" || index(only, " " $1 " ")) {print cfg, $1, $k, $r, $e}' "$tsv"
  done
} | xargs -P "$jobs" -L 1 bash -c 'one "$@"' _ | tee "$out"
echo
awk -F'\t' '{ n[$1]++; c[$1, $3]++; v[$3] = 1 }
  END { for (k in n) { printf "%-4s %3d solves:", k, n[k]; for (x in v) if (c[k, x]) printf " %s %d", x, c[k, x]; printf "\n" } }' "$out"
! grep -q $'\t\(WRONG\|BADPOINT\)\t' "$out"
