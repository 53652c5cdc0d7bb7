#!/usr/bin/env bash
# Installs the build dependencies that are missing (Debian/Ubuntu, as root or with sudo).
set -euo pipefail
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev googletest)
[ -f /usr/include/suitesparse/colamd.h ] || need+=(libsuitesparse-dev)
# GLPK as a library: the reference solver of the differential tests (GMP
# checks its optimal bases in rational arithmetic).
[ -f /usr/include/glpk.h ] || need+=(libglpk-dev)
[ -f /usr/include/gmpxx.h ] || need+=(libgmp-dev)
command -v pkg-config >/dev/null || need+=(pkg-config)
# Optional: a reference BLAS the vector-kernel loader tests load by path.
[ -e /usr/lib/x86_64-linux-gnu/libblas.so.3 ] || ls /usr/lib/*/libblas.so.3 >/dev/null 2>&1 || need+=(libblas3)
command -v glpsol >/dev/null || need+=(glpk-utils)
# Bench pictures and the native HiGHS peer: Debian's python3 with matplotlib and scipy.
/usr/bin/python3 -c 'import matplotlib' 2>/dev/null || need+=(python3-matplotlib)
/usr/bin/python3 -c 'import scipy.optimize' 2>/dev/null || need+=(python3-scipy)
# The Python package's tests run under Debian's interpreter and its packages.
[ -x /usr/bin/python3 ] || need+=(python3)
for mod in numpy:python3-numpy scipy:python3-scipy pulp:python3-pulp pytest:python3-pytest \
           distributed:python3-distributed setuptools:python3-setuptools wheel:python3-wheel \
           pip:python3-pip ensurepip:python3-venv; do
  [ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import ${mod%%:*}" 2>/dev/null || need+=("${mod#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${need[@]}"
fi
