#!/usr/bin/env bash
# The shared library exports the API and nothing else.
set -euo pipefail
lib="$1"; header="$2"
exported="$(nm -D --defined-only "$lib" | awk '$3 !~ /^VEXLIN/ {print $3}' | sort)"
declared="$(grep -oE 'VX_API [^;]*VX_CALL \**[a-zA-Z_][a-zA-Z0-9_]*\(' "$header" | sed -E 's/.*VX_CALL \**([a-zA-Z0-9_]+)\($/\1/' | sort -u)"
extra="$(comm -23 <(echo "$exported") <(echo "$declared"))"
missing="$(comm -13 <(echo "$exported") <(echo "$declared"))"
[ -z "$extra" ] || { echo "exported but not in the API:"; echo "$extra"; exit 1; }
[ -z "$missing" ] || { echo "declared but not exported:"; echo "$missing"; exit 1; }
echo "exports: 1 passed, 0 failed ($(echo "$exported" | wc -l) symbols)"
