#!/usr/bin/env bash
# Builds every target and runs every test: win32 and win64 under Wine,
# linux, and linux-asan, linux-fuzz and linux-tsan with the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

. tools/script-start.sh

# linux runs first: its tests write the corpus the other targets read.
presets=(${FICTIF_PRESETS:-linux linux-asan linux-fuzz linux-tsan win32 win64})
jobs=$(nproc)
times=()
for preset in "${presets[@]}"; do
  echo "=== $preset"
  start=$SECONDS
  fictif_build "$preset"
  built=$SECONDS
  ctest --preset "$preset" -j "$jobs"
  times+=("$(printf '%-11s %4d s: built in %d s, tested in %d s' "$preset" \
    $((SECONDS - start)) $((built - start)) $((SECONDS - built)))")
  echo "=== ${times[-1]}"
done
echo "all tests passed on: ${presets[*]}, in $SECONDS s"
printf '%s\n' "${times[@]}"
