#!/bin/bash
# Builds everything once with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, so the libFuzzer targets come from the same build) and runs every
# test through CTest, the fuzz targets briefly among them; then compiles the
# whole tree once more with GCC, so that neither compiler's warnings go unseen.
# Warnings are errors here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${QUILL_BUILD_DIR:-$root/build/test}
gcc_build=${QUILL_GCC_BUILD_DIR:-$build-gcc}
jobs=${QUILL_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUILL_WERROR=ON \
  -DQUILL_SANITIZE=ON -DQUILL_FUZZ=ON -DQUILL_FUZZ_SECONDS="${QUILL_FUZZ_SECONDS:-15}"
cmake --build "$build" -j "$jobs"
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600 "$@")

# GCC: compiled, not run (no optimiser, so it stays quick).
echo "== the whole tree with GCC ($gcc_build)"
cmake -S "$root" -B "$gcc_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DQUILL_WERROR=ON >/dev/null
cmake --build "$gcc_build" -j "$jobs"
