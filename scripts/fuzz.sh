#!/usr/bin/env bash
# Long libFuzzer run of one harness under ASan+UBSan with leak detection, in
# fork mode so it keeps going past findings (stored under fuzzrun/<h>/art/).
# The work corpus is fresh each run (unless KEEP=1), seeded from tests/fuzz/corpus_*.
#
#   scripts/fuzz.sh read_xli 1800        # harness suffix, seconds
#   JOBS=2 scripts/fuzz.sh api_model 1800
#   KEEP=1 scripts/fuzz.sh read_lp 1800  # go on from the last run's corpus
#
# The closing lines of fuzzrun/<h>/log give the executions and findings.
set -euo pipefail
cd "$(dirname "$0")/.."
h=${1:?harness: read_lp read_mps str_calls api_model read_xli}
secs=${2:-1800}
jobs=${JOBS:-1}
case $h in
  read_lp) seeds=corpus_lp; extra=() ;;
  read_mps) seeds=corpus_mps; extra=(-dict=tests/fuzz/mps.dict) ;;
  str_calls) seeds=corpus_str; extra=(-dict=tests/fuzz/str.dict) ;;
  api_model) seeds=corpus_api; extra=() ;;
  read_xli) seeds=corpus_xli; extra=(-dict=tests/fuzz/xli.dict) ;;
  *) echo "unknown harness $h" >&2; exit 2 ;;
esac
if [[ ! -x build-fuzz/tests/fuzz/fuzz_$h ]]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEXLIN_FUZZ=ON -DVEXLIN_SANITIZE=ON >/dev/null
  cmake --build build-fuzz -j"${BUILD_JOBS:-5}" --target "fuzz_$h"
fi
dir=fuzzrun/$h
[[ -n ${KEEP:-} ]] || rm -rf "$dir/work"
mkdir -p "$dir/work" "$dir/art"
start=$(date +%s)
# Through a pipe: a long fork-mode run was seen to leave its log file empty
# when written to the file directly.
: >"$dir/log"
ASAN_OPTIONS="allocator_may_return_null=1 detect_leaks=1 ${ASAN_OPTIONS:-}" \
UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 ${UBSAN_OPTIONS:-}" \
  "build-fuzz/tests/fuzz/fuzz_$h" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 \
  -ignore_ooms=1 -max_total_time="$secs" -close_fd_mask=3 -timeout=30 -rss_limit_mb=2048 \
  -artifact_prefix="$dir/art/" "${extra[@]}" "$dir/work" "tests/fuzz/$seeds" 2>&1 | cat >>"$dir/log" || true
end=$(date +%s)
echo "fuzz_$h: $(( (end - start) / 60 )) min x $jobs job(s); findings: $(ls "$dir/art" | wc -l)" | tee -a "$dir/log"
grep -a -E '^#[0-9]+: cov' "$dir/log" | tail -1 || true
