#!/usr/bin/env bash
# Time from a limit to the return of solve(): set_timeout and the abort
# callback on a long LP (dfl001) and long MIPs (stein45, p0282), several
# runs each. Uses the Release library of build-rel (built when missing).
#
#   scripts/limit_stop.sh [runs] [seconds]     (default 5 runs, limit 2 s)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5} secs=${2:-2}
build=${BUILD:-build-rel}
if [ ! -e "$build/libvexlin.so" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"${JOBS:-5}" --target vexlin
fi
exe=$build/limit_stop
cc -std=c99 -O2 -Wall -Wextra -Iinclude scripts/limit_stop.c -L"$build" -lvexlin \
  -Wl,-rpath,"$(cd "$build" && pwd)" -o "$exe"
bench=${VEXLIN_BENCH_DIR:-../shared/bench}
for model in netlib/dfl001 miplib/stein45 miplib/p0282; do
  [ -f "$bench/$model.mps" ] || { echo "$model: missing"; continue; }
  for how in timeout abort; do
    echo "== $model $how after $secs s"
    "$exe" "$bench/$model.mps" "$how" "$secs" "$runs"
  done
done
