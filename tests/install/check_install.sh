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
passed=2
# The Python package: installed by cmake next to the library it finds by
# itself, and by pip offline into a venv that uses Debian's packages.
if /usr/bin/python3 -c "import numpy, scipy" 2>/dev/null; then
  check='import sys, vexlin; m = vexlin.read(sys.argv[1], preset="cli"); r = m.solve()
assert r.status == vexlin.Status.OPTIMAL and abs(r.objective + 464.753142857) < 1e-6, r
assert m._bfp_path, "sparse LU package not found"'
  site="$(find "$tmp/prefix" -type d -name dist-packages | head -1)"
  (cd "$tmp" && env -u VEXLIN_LIBRARY PYTHONPATH="$site" /usr/bin/python3 -c "$check" "$src/../shared/bench/netlib/afiro.mps")
  /usr/bin/python3 -m venv --system-site-packages "$tmp/venv" >/dev/null
  cp -r "$src/python" "$tmp/pysrc"
  "$tmp/venv/bin/python" -m pip install -q --no-build-isolation --no-index "$tmp/pysrc" >/dev/null
  (cd "$tmp" && VEXLIN_LIBRARY="$tmp/prefix/lib/libvexlin.so.5" "$tmp/venv/bin/python" -c "$check" "$src/../shared/bench/netlib/afiro.mps")
  passed=4
fi
echo "install: $passed passed, 0 failed"
