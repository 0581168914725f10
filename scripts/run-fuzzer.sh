#!/bin/bash
# run-fuzzer.sh FUZZER SCRATCH SECONDS SEEDS REGRESS
# Replays the kept regression inputs, then fuzzes briefly from the seeds.
set -euo pipefail
fuzzer=$1 scratch=$2 seconds=$3 seeds=$4 regress=$5
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
if [ -d "$regress" ] && [ -n "$(ls -A "$regress" 2>/dev/null)" ]; then
  "$fuzzer" -runs=1 "$regress"/*
fi
rm -rf "$scratch"; mkdir -p "$scratch" "$scratch.artifacts"
dirs=("$scratch")
[ -n "$seeds" ] && [ -d "$seeds" ] && dirs+=("$seeds")
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$scratch.artifacts/" -print_final_stats=1 "${dirs[@]}"
