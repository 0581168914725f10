#!/bin/bash
# Builds the programs and runs the main job: for now it turns the sample text
# export into a database with encanter, writes it back out with decanter and
# shows both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${QUILL_BUILD_DIR:-$root/build/run}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/data/sample.txt" "$work/sample.txt"
"$build/bin/encanter" "$work/sample.adb"
echo "== keys of $work/sample.adb"
"$build/bin/adbtool" keys "$work/sample.adb" 2>/dev/null || true
rm "$work/sample.txt"
"$build/bin/decanter" "$work/sample.adb"
echo "== text export written back by decanter"
cat "$work/sample.txt"
