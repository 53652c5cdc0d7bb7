#!/usr/bin/env bash
# Time from a limit to the return of solve(), over every bench model (and
# glpk-utils' huge example when its free MPS translation is given): the time
# limit (set_timeout) and the abort callback at several moments, with the
# library's defaults and with every optional phase on (presolve, scaling,
# crash basis, sensitivity). Prints one line per model and setting and the
# worst figures at the end. Uses the Release library of build-rel (built
# when missing).
#
#   scripts/limit_stop.sh [runs] [models...]
#       runs     runs per model and setting (default 1)
#       models   MPS files (default: all of ../shared/bench; free MPS when
#                the name ends in .fmps or contains "huge")
#   HUGE=/path/huge.mps   also run that free MPS file
#   LIMITS="timeout:1 abort:0.01 abort:0.3"   the limits tried
#   SETTINGS="- psce"                         the settings tried
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1}
shift || true
build=${BUILD:-build-rel}
if [ ! -e "$build/libvexlin.so" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"${JOBS:-4}" --target vexlin
fi
exe=$build/limit_stop
cc -std=c99 -O2 -Wall -Wextra -Iinclude scripts/limit_stop.c -L"$build" -lvexlin \
  -Wl,-rpath,"$(cd "$build" && pwd)" -o "$exe"
bench=${VEXLIN_BENCH_DIR:-../shared/bench}
if [ $# -gt 0 ]; then models=("$@"); else models=("$bench"/netlib/*.mps "$bench"/miplib/*.mps); fi
[ -n "${HUGE:-}" ] && models+=("$HUGE")
limits=${LIMITS:-timeout:1 abort:0.01 abort:0.3}
settings=${SETTINGS:-- psce}
worst=0 worst_what="none" reached=0
for model in "${models[@]}"; do
  [ -f "$model" ] || { echo "$model: missing"; continue; }
  free=""
  case "$model" in *.fmps|*huge*) free=f ;; esac
  for lim in $limits; do
    how=${lim%%:*} secs=${lim#*:}
    for set in $settings; do
      word="${set}${free}"
      [ "$word" = "-f" ] && word=f
      line=$("$exe" "$model" "$how" "$secs" "$runs" "$word" | tail -1)
      name=$(basename "$model")
      printf '%-14s %-7s %5s  %-5s %s\n' "$name" "$how" "$secs" "$set" "$line"
      w=$(echo "$line" | awk '/^worst [0-9]/ {print $2}')
      if [ -n "$w" ]; then
        reached=$((reached + 1))
        if awk -v a="$w" -v b="$worst" 'BEGIN {exit !(a > b)}'; then worst=$w worst_what="$name $how $secs $set"; fi
      fi
    done
  done
done
echo "== $reached model/limit/setting triples reached their limit; worst limit to stop $worst s ($worst_what)"
