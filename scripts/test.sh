#!/bin/bash
# Builds everything once with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, so the libFuzzer targets come from the same build) and runs every
# test through CTest, the fuzz targets briefly among them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${QUILL_BUILD_DIR:-$root/build/test}
jobs=${QUILL_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUILL_SANITIZE=ON -DQUILL_FUZZ=ON -DQUILL_FUZZ_SECONDS="${QUILL_FUZZ_SECONDS:-15}"
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600 "$@"
