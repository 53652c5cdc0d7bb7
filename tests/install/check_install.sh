#!/usr/bin/env bash
# Installs the build tree into a scratch prefix, then builds examples/ against
# it twice: through find_package(vexlin) and through pkg-config.
set -euo pipefail
build="$1"; src="$2"
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
cmake -S "$src/examples" -B "$tmp/ex" -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/ex" >/dev/null
LD_LIBRARY_PATH="$tmp/prefix/lib:$tmp/prefix/lib64:$tmp/prefix/lib/x86_64-linux-gnu" "$tmp/ex/build_model"
pc="$(find "$tmp/prefix" -name vexlin.pc | head -1)"
flags="$(PKG_CONFIG_PATH="$(dirname "$pc")" pkg-config --define-variable=prefix="$tmp/prefix" --cflags --libs vexlin)"
cc -o "$tmp/pc_example" "$src/examples/build_model.c" $flags
LD_LIBRARY_PATH="$(dirname "$(dirname "$pc")")" "$tmp/pc_example" >/dev/null
echo "install: 2 passed, 0 failed"
