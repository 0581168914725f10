#!/bin/bash
# Builds Quillery, installs it and starts it as a user has it.
#
#   scripts/run.sh                 install into ~/.local and start the hot key on $DISPLAY
#   scripts/run.sh --prefix DIR    install into DIR instead (cmake --install)
#   scripts/run.sh --setup         run the installer (setup) on $DISPLAY instead
#
# On a display it installs, starts the resident hook and says how to use it.
# With no display it installs into a private folder of the build, starts a
# private Xvfb with openbox and a real xterm, walks the road of one call
# there (the hot key in the xterm, a function name, two slots, an offered
# value, OK), saves a screenshot of each step and prints exactly what the
# xterm received. The platform demo is a developer's program (README).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=""
use_setup=0
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) [ $# -ge 2 ] || { echo "run.sh: --prefix needs a folder" >&2; exit 2; }; prefix=$2; shift 2 ;;
    --setup) use_setup=1; shift ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown argument $1 (run.sh --help)" >&2; exit 2 ;;
  esac
done

bash "$root/scripts/install-deps.sh"
build=${QUILL_BUILD_DIR:-$root/build/run}
echo "== building into $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUILL_WERROR=ON >/dev/null
cmake --build "$build" -j "${QUILL_JOBS:-$(nproc)}" >/dev/null

install_with_cmake() {
  echo "== installing into $1 (cmake --install)"
  cmake --install "$build" --prefix "$1" >"$build/install.log" || {
    echo "run.sh: the installation failed; see $build/install.log" >&2
    exit 1
  }
}

# The hot key as the installed settings name it, for the one line of use.
hot_key_of() {
  local key
  key=$(sed -n 's/^fkey=//p' "$1/quilldex.ini" 2>/dev/null | head -n 1 | tr 'a-z' 'A-Z')
  echo "${key:-F12}"
}

if [ -n "${DISPLAY:-}" ]; then
  if [ "$use_setup" = 1 ]; then
    echo "== the installer, on $DISPLAY"
    # It asks for the folder, copies, links the programs into ~/.local/bin
    # and starts the hook itself.
    QUILLERY_DISPLAY=x11 "$build/dist/setup"
    exit $?
  fi
  prefix=${prefix:-$HOME/.local}
  install_with_cmake "$prefix"
  programs="$prefix/lib/quillery"
  # The hook stays after this script, away from its terminal; one that runs
  # already for this display says so and the new one ends.
  log="${XDG_RUNTIME_DIR:-/tmp}/quillery-hook.log"
  QUILLERY_DISPLAY=x11 setsid "$programs/hook" >"$log" 2>&1 </dev/null &
  sleep 1
  if ! kill -0 $! 2>/dev/null && ! grep -q . "$log"; then
    echo "run.sh: the hook ended at once; see $log" >&2
    exit 1
  fi
  grep -h . "$log" 2>/dev/null || true
  echo "Quillery is installed in $programs: press $(hot_key_of "$programs") in any editor (unhook ends it; man quilldex tells more)."
  exit 0
fi

# No display: the road of one call, walked on a private X server.
if ! command -v Xvfb >/dev/null; then
  echo "run.sh: Xvfb is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
road="$build/road"
rm -rf "$road"
mkdir -p "$road"
# A private installation, so the walk's settings never touch the user's.
install_with_cmake "${prefix:-$road/installed}"
programs="${prefix:-$road/installed}/lib/quillery"
echo "== no \$DISPLAY: the road of one call on a private X server"
status=0
"$build/bin/road_walk" "$programs" "$road/shots" "${QUILL_METHOD:-SEND}" || status=$?
# The two windows the README shows.
[ -f "$road/shots/03-the-function-name-typed.png" ] && cp "$road/shots/03-the-function-name-typed.png" "$road/lookup-window.png"
[ -f "$road/shots/07-an-offered-value-picked.png" ] && cp "$road/shots/07-an-offered-value-picked.png" "$road/function-window.png"
echo "== the screenshots of each step are in $road/shots/"
exit $status
