#!/usr/bin/env bash
# Solves a model file with the command-line solver, installing and building
# first when needed. Usage: scripts/solve.sh [vexlin options] model.{mps,lp}
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
if [ ! -x "$root/build/cli/vexlin" ] || [ -n "$(find "$root/src" "$root/cli" "$root/include" -newer "$root/build/cli/vexlin" -print -quit 2>/dev/null)" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$root/build" -j"$(nproc)" --target vexlin_cli >/dev/null
fi
exec "$root/build/cli/vexlin" "$@"
