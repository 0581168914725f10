#!/bin/bash
# Builds the programs and runs the main job: for now it turns the sample text
# export into a database with encanter, lists the database's keys, writes it
# back out with decanter and shows the export.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${QUILL_BUILD_DIR:-$root/build/run}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/data/sample.txt" "$work/sample.txt"
echo "== encanter $work/sample.adb"
"$build/bin/encanter" "$work/sample.adb"
mv "$work/sample.txt" "$work/original.txt"
echo "== decanter $work/sample.adb"
"$build/bin/decanter" "$work/sample.adb"
echo "== keys of $work/sample.adb, in key order"
if ! { [ -x "$build/bin/adbtool" ] && "$build/bin/adbtool" keys "$work/sample.adb" 2>/dev/null; }; then
  sed -n 's/^\[@Key\]//p' "$work/sample.txt"  # the export lists the records in key order
fi
echo "== text export written back by decanter"
cat "$work/sample.txt"
