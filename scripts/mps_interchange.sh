#!/usr/bin/env bash
# MPS interchange with other solvers on the bench models, both ways:
#   vx>glpk  vexlin writes fixed and free MPS, glpsol solves both files
#   vx>coin  vexlin writes fixed and free MPS, clp (LP) or cbc (MIP) solves both
#   glpk>vx  glpsol writes free MPS, vexlin reads and solves it
#   coin>vx  clp (LP) or cbc (MIP) writes MPS, vexlin reads and solves it
# Each optimum is compared with the model's `expected` (1e-6 relative):
#   ok         the optimum
#   const(v)   the optimum but for the sign of an RHS entry on the objective
#              row (the COIN tools take it as minus the constant, vexlin and
#              glpsol as plus the constant)
#   asglpk(v)  not the optimum, but what glpsol reads from the same file (the
#              peer's 12-character numbers lost digits)
#   -          no value (time limit, no solution)
# Usage: scripts/mps_interchange.sh [BUILD_DIR] [SECONDS] [MODEL...]
# Prints one line per model and a summary; exits non-zero on a wrong value.
# A time-out or a missing peer is counted apart, not as wrong.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
limit=${2:-60}
shift 2 2>/dev/null || shift $#
bench=${VEXLIN_BENCH:-$here/../shared/bench}
cli=$build/cli/vexlin
[ -x "$cli" ] || { echo "no $cli (build first)" >&2; exit 2; }
for tool in glpsol clp cbc; do command -v $tool >/dev/null || { echo "no $tool (apt-get install glpk-utils coinor-clp coinor-cbc)" >&2; exit 2; }; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The optimum each tool reports; nothing when it proved none (a time limit).
vx_obj() { local out; out=$(timeout $((limit + 30)) "$cli" -S4 -time "$limit" "$@" 2>/dev/null) &&
  sed -n 's/^Value of objective function: *//p' <<<"$out" | tail -1; }
glpk_obj() { timeout $((limit + 30)) glpsol --tmlim "$limit" "$@" -o /dev/stdout 2>/dev/null |
  awk '/^Status:/ {ok = ($0 ~ /OPTIMAL/ && $0 !~ /UNDEFINED|NON-OPTIMAL/)} /^Objective:/ && / = / {v = $4}
       END {if (ok) print v}'; }
coin_obj() { # $1 clp|cbc, $2 file
  timeout $((limit + 30)) "$1" "$2" -sec "$limit" $([ "$1" = clp ] && echo -dualsimplex || echo -solve) -quit 2>/dev/null |
    awk '/^Optimal objective / {v = $3} /^Result - Optimal/ {ok = 1} /^Objective value:/ {w = $3}
         END {if (w != "" && ok) print w; else if (v != "") print v}'; }

# The RHS entry of an MPS file on its objective row (0 without one).
objrhs() { awk '/^ROWS/ {s = "rows"; next} /^RHS/ {s = "rhs"; next} /^[A-Z]/ {s = ""; next}
  s == "rows" && $1 == "N" && obj == "" {obj = $2}
  s == "rhs" {for (i = 1; i < NF; ++i) if ($i == obj) c += $(i + 1)} END {printf "%.17g\n", c + 0}' "$1"; }

# ok when $1 is within 1e-6 relative of $2; "-" when there is no value.
# With the RHS entry $3 on the objective: const(..) when the value is the
# optimum with that entry read as minus the constant (clp and cbc do so,
# vexlin and glpsol read it as plus the constant).
# $4 is the entry of the bench file itself, which the peer read its way
# before writing its own file.
judge() { [ -z "$1" ] && { echo "-"; return; }
  awk -v a="$1" -v e="$2" -v c="${3:-0}" -v c0="${4:-0}" 'function near(x, y) {d = x - y; if (d < 0) d = -d;
    m = y < 0 ? -y : y; if (m < 1) m = 1; return d <= 1e-6 * m}
    BEGIN {if (near(a, e)) {print "ok"; exit}
      for (s = -1; s <= 1; ++s) for (t = -1; t <= 1; ++t)
        if ((s != 0 || t != 0) && (c != 0 || c0 != 0) && near(a, e + 2 * s * c + 2 * t * c0)) {print "const(" a ")"; exit}
      print "WRONG(" a ")"}'; }

one() {
  local model=$1 kind=$2 expected=$3 dir=$work/$1 file
  file=$bench/$([ "$kind" = mip ] && echo miplib || echo netlib)/$model.mps
  mkdir -p "$dir"
  local coin=clp; [ "$kind" = mip ] && coin=cbc
  local r1 r2 r3 r4 r5 r6
  if "$cli" -S1 -parse -mps "$file" -wmps "$dir/vx.mps" -wfmps "$dir/vx.fmps" >/dev/null 2>&1; then
    r1=$(judge "$(glpk_obj --mps "$dir/vx.mps")" "$expected")
    r2=$(judge "$(glpk_obj --freemps "$dir/vx.fmps")" "$expected")
    r3=$(judge "$(coin_obj $coin "$dir/vx.mps")" "$expected" "$(objrhs "$dir/vx.mps")")
    r4=$(judge "$(coin_obj $coin "$dir/vx.fmps")" "$expected" "$(objrhs "$dir/vx.fmps")")
  else
    r1=noread r2=noread r3=noread r4=noread
  fi
  if glpsol --mps "$file" --check --wfreemps "$dir/glpk.fmps" >/dev/null 2>&1; then
    r5=$(judge "$(vx_obj -fmps "$dir/glpk.fmps")" "$expected")
  else
    r5=nowrite
  fi
  (cd "$dir" && "$coin" "$file" -export coin.mps -quit >/dev/null 2>&1)
  if [ -s "$dir/coin.mps" ]; then
    r6=$(judge "$(vx_obj -mps "$dir/coin.mps")" "$expected" "$(objrhs "$dir/coin.mps")" "$(objrhs "$file")")
    [ "$r6" = "-" ] && r6=$(judge "$(vx_obj -fmps "$dir/coin.mps")" "$expected" "$(objrhs "$dir/coin.mps")" "$(objrhs "$file")")
    # The COIN tools write 12-character numbers and may lose digits: a value
    # that glpsol reads from the same file is that file's model.
    if [[ $r6 == WRONG* ]]; then
      local v=${r6#WRONG(}; v=${v%)}
      [ "$(judge "$v" "$(glpk_obj --mps "$dir/coin.mps")")" = ok ] && r6="asglpk($v)"
    fi
  else
    r6=nowrite
  fi
  printf '%-10s %-4s %-16s %-10s %-10s %-10s %-10s %-10s %-10s\n' "$model" "$kind" "$expected" "$r1" "$r2" "$r3" "$r4" "$r5" "$r6"
  rm -rf "$dir"
}
export -f one vx_obj glpk_obj coin_obj judge objrhs
export cli limit bench work

printf '%-10s %-4s %-16s %-10s %-10s %-10s %-10s %-10s %-10s\n' model kind expected "vx>glpk" "vxf>glpk" "vx>coin" "vxf>coin" "glpk>vx" "coin>vx"
awk -F'\t' -v only=" $* " 'NR > 1 && $10 != "" && (only == "  " || index(only, " " $1 " ")) {print $1, $2, $10}' \
  "$bench/optimal.tsv" | xargs -P 4 -L 1 bash -c 'one "$@"' _ | tee "$work/all.txt"
awk '{for (i = 4; i <= NF; ++i) {n++; if ($i == "ok") ok++; else if ($i ~ /^WRONG/) bad++;
       else if ($i ~ /^const/) cst++; else if ($i ~ /^asglpk/) lossy++; else other++}}
     END {printf "checks %d: %d ok, %d wrong, %d objective-constant convention, %d as glpsol reads the peer'"'"'s lossy file, %d without a value (time-out, no read/write)\n",
          n, ok, bad, cst, lossy, other; exit bad > 0}' "$work/all.txt"
