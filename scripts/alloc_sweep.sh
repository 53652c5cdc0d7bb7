#!/usr/bin/env bash
# Allocation-failure sweeps over bench models (long: ctest runs a slice).
#
#   scripts/alloc_sweep.sh [--build DIR] [--jobs N] [--quick] [faults|ulimit|all]
#
# faults: allocation k fails, for k = 1..N of a read + solve + sensitivity,
#   once and then persistently (k and every later allocation), over the five
#   smallest netlib and the three smallest miplib models. The MIPs make far
#   more allocations (the search repeats the same sites at every node); they
#   are swept with a stride (MIP_STEP, default 7, 13 and 997).
# ulimit: the same read + solve + sensitivity without injection under 100
#   address-space limits (ulimit -v) between the driver's starting size and
#   its peak, over four larger netlib models.
# Every run must end with the right answer, a read that gives null with a
# message, or NOMEMORY; a crash, a sanitizer report, a hang or a wrong answer
# fails the sweep. --quick sweeps a tenth of each range; ULIMIT_MODELS names
# other netlib models for the limits. Output: one summary
# line per model and limit set, findings in between; exit status 1 on any.
set -uo pipefail
cd "$(dirname "$0")/.."

build=build
jobs=4
quick=0
what=all
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --quick) quick=1; shift ;;
    faults|ulimit|all) what=$1; shift ;;
    *) echo "usage: $0 [--build DIR] [--jobs N] [--quick] [faults|ulimit|all]" >&2; exit 2 ;;
  esac
done
driver=$build/tests/memory/vexlin_alloc_sweep
bench=../shared/bench
[ -x "$driver" ] || { echo "no driver at $driver: build the tests first" >&2; exit 2; }
[ -f "$bench/optimal.tsv" ] || { echo "no bench models at $bench" >&2; exit 2; }

expected() { awk -F'\t' -v m="$1" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "expected") c = i } $1 == m { print $c }' "$bench/optimal.tsv"; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bad=0

# ---- allocation k fails ----
fault_sweep() {  # model-path step extra-args...
  local model=$1 step=$2
  shift 2
  local name
  name=$(basename "$model" .mps)
  [ "$quick" = 1 ] && step=$((step * 10))
  local exp
  exp=$(expected "$name")
  local total
  total=$("$driver" --to 0 ${exp:+--expect "$exp"} "$model" | sed -n 's/.*: \([0-9]*\) allocations.*/\1/p')
  [ -n "$total" ] || { echo "$name: clean run failed"; return 1; }
  # Split the range into one slice per job, each a separate process.
  local slice=$(((total + jobs - 1) / jobs))
  local pids=() s
  for ((s = 0; s < jobs; s++)); do
    local from=$((1 + s * slice)) to=$(((s + 1) * slice))
    # Keep the stride aligned over the whole range.
    from=$((from + (step - (from - 1) % step) % step))
    "$driver" --timeout 120 --from "$from" --to "$to" --step "$step" ${exp:+--expect "$exp"} "$@" "$model" \
      >"$out/$name.$s" 2>&1 &
    pids+=($!)
  done
  local rc=0 p
  for p in "${pids[@]}"; do wait "$p" || rc=1; done
  cat "$out/$name".* | grep -v ' allocations, ' || true
  # One line for the model: the slices' counts added up.
  cat "$out/$name".* | awk -v name="$name" -v mode="${*:-once}" -v rc=$rc '
    / allocations, / {
      total = $2; runs += $4; failed += $6
      for (i = 9; i < NF; i++) if ($i ~ /^(read-null|nomem|sens-fail|absorbed|BAD)$/) n[$i] += $(i + 1)
      if (match($0, /at most [0-9]+ attempts/)) { a = substr($0, RSTART + 8, RLENGTH - 17) + 0; if (a > most) most = a }
    }
    END {
      printf "%s (%s): %d allocations, %d runs, %d allocations failed:", name, mode, total, runs, failed
      split("read-null nomem sens-fail absorbed BAD", order, " ")
      for (i = 1; i <= 5; i++) printf " %s %d", order[i], n[order[i]]
      if (mode != "once") printf ", at most %d attempts after the first failure", most
      if (rc) printf " -- FAILED"
      printf "\n"
    }'
  rm -f "$out/$name".*
  return $rc
}

if [ "$what" != ulimit ]; then
  for m in afiro sc50a sc105 adlittle scagr7; do
    fault_sweep "$bench/netlib/$m.mps" 1 || bad=1
    fault_sweep "$bench/netlib/$m.mps" 1 --persistent || bad=1
  done
  read -r -a mip_step <<<"${MIP_STEP:-7 13 997}"
  i=0
  for m in flugpl p0033 egout; do
    fault_sweep "$bench/miplib/$m.mps" "${mip_step[$i]}" || bad=1
    fault_sweep "$bench/miplib/$m.mps" "$((mip_step[$i] * 3))" --persistent || bad=1
    i=$((i + 1))
  done
fi

# ---- address-space limits ----
ulimit_sweep() {  # model-path
  local model=$1 name exp
  name=$(basename "$model" .mps)
  exp=$(expected "$name")
  local probe start peak
  probe=$("$driver" --no-fault ${exp:+--expect "$exp"} "$model")
  start=$(sed -n 's/.*address space \([0-9]*\) kB at start.*/\1/p' <<<"$probe")
  peak=$(sed -n 's/.*, \([0-9]*\) kB at most.*/\1/p' <<<"$probe")
  [ -n "$start" ] && [ -n "$peak" ] || { echo "$name: clean run failed: $probe"; return 1; }
  # Below its starting size the C++ runtime itself cannot start (its
  # exception pool is allocated then): the levels begin just above it.
  local low=$((start + 16)) high=$((peak + peak / 50))
  local levels=100
  [ "$quick" = 1 ] && levels=10
  local k
  for ((k = 0; k < levels; k++)); do
    echo $((low + (high - low) * k / (levels - 1)))
  done >"$out/$name.levels"
  # shellcheck disable=SC2016
  xargs -P "$jobs" -I{} bash -c '
    limit=$1; shift
    res=$( (ulimit -v "$limit"; exec timeout 300 "$@") 2>&1 ); rc=$?
    echo "$limit $rc $(tail -n 1 <<<"$res" | tr -s " " | cut -c1-200)"' _ {} "$driver" --timeout 240 --no-fault \
    ${exp:+--expect "$exp"} "$model" <"$out/$name.levels" >"$out/$name.ulimit"
  awk -v name="$name" -v low=$low -v high=$high '
    { n++; rc = $2
      if (rc == 0 && $0 ~ / clean /) ok++
      else if (rc == 0 && $0 ~ / nomem /) nomem++
      else if (rc == 0 && $0 ~ / read-null /) readnull++
      else { bad++; print name ": limit " $1 " kB: exit " rc ": " substr($0, index($0, $3)) } }
    END { printf "%s (ulimit -v %d..%d kB): %d levels: solved %d, nomem %d, read-null %d, BAD %d\n",
          name, low, high, n, ok, nomem, readnull, bad; exit bad > 0 }' "$out/$name.ulimit"
}

if [ "$what" != faults ]; then
  # The system BLAS that the barrier's CHOLMOD brings in (OpenBLAS) starts a
  # thread per core at load, each reserving a large buffer; under a limit
  # those threads retry for ever. One thread keeps the sweep about this
  # library (the hang itself is a known finding of the sweep).
  export OPENBLAS_NUM_THREADS=1
  for m in ${ULIMIT_MODELS:-25fv47 d6cube 80bau3b fit2p}; do
    ulimit_sweep "$bench/netlib/$m.mps" || bad=1
  done
fi

exit $bad
