#!/usr/bin/env bash
# ThreadSanitizer run: builds the unit tests with -fsanitize=thread in
# build-tsan and runs the multi-threaded solve test, the limit tests and the
# LP/MPS reader tests. Any data race report fails the run (halt_on_error);
# nothing in the library is suppressed.
#
#   scripts/tsan.sh            # build + run
#   TSAN_FILTER='Threads*' scripts/tsan.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
# The per-phase stop cases (LimitsInEveryPhase) run here too: under this
# build's slowdown the callback lands in other phases than the cases
# describe, and whichever it is, the solve must report the stop.
filter=${TSAN_FILTER:-'Threads*:Limits*:LpRead*:LpRoundTrip*:LpScan*:MpsRead*:MpsWrite*:MpsLines*:MpsFields*:ReliabThreads*'}
flags="-fsanitize=thread -fno-omit-frame-pointer -g -O1"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j"$jobs" --target vexlin_unit_tests
# second_deadlock_stack: full reports for lock-order problems as well.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  build-tsan/tests/vexlin_unit_tests --gtest_filter="$filter" --gtest_brief=1
