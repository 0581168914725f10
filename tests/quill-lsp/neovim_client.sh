#!/bin/sh
# neovim_client.sh BIN_DIR FIXTURE SCRATCH: makes the test database from the
# text fixture and runs Neovim's language client on it, headless.
set -eu
bin=$1 fixture=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch/home"
cp "$fixture" "$scratch/libc.txt"
"$bin/encanter" "$scratch/libc.adb" >/dev/null 2>&1
# Neovim of the user's own settings stays out: a clean, private home.
status=0
HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/config XDG_DATA_HOME=$scratch/home/data \
XDG_STATE_HOME=$scratch/home/state QUILL_LSP=$bin/quill-lsp QUILL_DB=$scratch/libc.adb QUILL_OUT=$scratch/out.txt \
  timeout 60 nvim --headless --clean -n -c "luafile $(dirname "$0")/neovim_client.lua" </dev/null >/dev/null 2>&1 || status=$?
cat "$scratch/out.txt" 2>/dev/null || echo "Neovim wrote no results"
exit $status
