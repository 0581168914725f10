#!/bin/bash
# Builds the programs and runs the main job: for now it turns the sample text
# export into a database with encanter, lists the database's keys, writes it
# back out with decanter and shows the export, builds two calls from the
# shipped database, then starts the platform demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${QUILL_BUILD_DIR:-$root/build/run}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUILL_WERROR=ON >/dev/null
cmake --build "$build" -j "${QUILL_JOBS:-$(nproc)}" >/dev/null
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

# The shipped database, built from data/win31.txt at build time.
db="$build/bin/win31.adb"
echo "== the shipped database $db: $("$build/bin/adbtool" keys "$db" | wc -l) functions"
echo "-- a call to ShowWindow with its second slot chosen from the offered values:"
"$build/bin/adbtool" call "$db" ShowWindow --slot 2 --choose SW_SHOWNORMAL
echo "-- a call to MessageBox with its fail test, and the include statements it needs:"
"$build/bin/adbtool" call "$db" MessageBox --test
"$build/bin/adbtool" includes "$db" MessageBox

# The platform demo on the user's display until its main window is closed
# (QUILL_DEMO_SECONDS ends it sooner); with no display, on a private Xvfb for
# a few seconds. Either way its windows are saved as a screenshot.
shot="$build/quillery_demo.png"
seconds=${QUILL_DEMO_SECONDS:-}
if [ -n "${DISPLAY:-}" ]; then
  echo "== platform demo on the display $DISPLAY"
  QUILLERY_DISPLAY=x11 "$build/bin/quillery_demo" --display ${seconds:+--seconds "$seconds"} "$shot"
else
  echo "== platform demo on a private X server (no \$DISPLAY)"
  if ! command -v Xvfb >/dev/null; then
    echo "run.sh: Xvfb is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    if ! kill -0 "$xvfb" 2>/dev/null; then
      echo "run.sh: Xvfb did not start:" >&2
      cat "$work/xvfb.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    echo "run.sh: Xvfb named no display within 10 s" >&2
    exit 1
  fi
  DISPLAY=":$(head -n 1 "$work/display")" QUILLERY_DISPLAY=x11 \
    "$build/bin/quillery_demo" --display --seconds "${seconds:-3}" "$shot"
fi
echo "== the demo's screenshot is $shot"
