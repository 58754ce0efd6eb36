#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build for N seconds each (default 5):
# scripts/fuzz.sh [seconds] [target-name-filter]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-5}"
filter="${2:-}"
shopt -s nullglob
ran=0
for bin in build/fuzz/bin/fuzz_*; do
  name="$(basename "$bin")"
  [ -n "$filter" ] && [[ "$name" != *"$filter"* ]] && continue
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "-- $name for ${seconds}s"
  "$bin" -max_total_time="$seconds" -print_final_stats=0 "$corpus" "${seeds[@]}" 2>&1 | tail -n 2
  ran=$((ran + 1))
done
echo "fuzz: $ran targets run"
