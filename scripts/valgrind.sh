#!/usr/bin/env bash
# Memcheck over the command-line solver: the small benchmark models (afiro,
# sc50a, blend, adlittle, p0033) solved with the default package and with
# the built-in engine, with duals and sensitivity printed, written as LP
# and free MPS, and the written LP read and solved again. Any leak or
# memory error fails the run.
#
#   scripts/valgrind.sh [build-dir]     (default: build; built when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench=${VEXLIN_BENCH_DIR:-../shared/bench}
if [ ! -x "$build/cli/vexlin" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)"
fi
cli=$build/cli/vexlin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
vg=(valgrind -q --leak-check=full --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible
    --error-exitcode=1)
failed=0
run() {
  echo "== vexlin $*"
  if ! "${vg[@]}" "$cli" "$@" >"$work/out.txt" 2>"$work/err.txt"; then
    cat "$work/err.txt"
    failed=1
  fi
}
for m in netlib/afiro netlib/sc50a netlib/blend netlib/adlittle miplib/p0033; do
  f=$bench/$m.mps
  if [ ! -f "$f" ]; then
    echo "missing $f (skipped)"
    continue
  fi
  name=$(basename "$m")
  run -S4 --sensitivity -wlp "$work/$name.lp" -wfmps "$work/$name.fmps" "$f"
  run -bfp builtin -S3 "$f"
  run -S3 -lp "$work/$name.lp"
  run -S1 -fmps "$work/$name.fmps"
done
# Bad input ends with an error, and cleanly as well: only valgrind's own
# report lines ("==pid==") count here, the program's exit status does not.
printf 'max: 3x + 2y;\nc1: x + y <= 4;\nc2: x + 3y <= ;\n' >"$work/bad.lp"
printf 'NAME bad\nROWS\n N obj\n L c1\nCOLUMNS\n x obj 1 c9 2\nRHS\n' >"$work/bad.mps"
for f in bad.lp bad.mps; do
  echo "== vexlin $f (bad input)"
  "${vg[@]}" "$cli" -S1 "$work/$f" >/dev/null 2>"$work/err.txt" || true
  if grep -Eq '^==[0-9]+==' "$work/err.txt"; then
    cat "$work/err.txt"
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "valgrind: errors or leaks found"
  exit 1
fi
echo "valgrind: no leaks or errors"
