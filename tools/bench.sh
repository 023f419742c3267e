#!/usr/bin/env bash
# Measures what each call costs, on every target, side by side with its
# baselines in the same run: Google Benchmark on Linux, a
# QueryPerformanceCounter loop for the Windows DLLs under Wine, and
# callgrind's instruction counts, then the drivers' own paths and the built
# files' sizes. Each run is kept as JSON in bench/results/
# (date, CPU, target). Pinned to one core where taskset allows.
set -euo pipefail
cd "$(dirname "$0")/.."

. tools/script-start.sh

for preset in linux win32 win64; do
  fictif_build "$preset" >/dev/null
done

core=${FICTIF_BENCH_CORE:-1}  # the core the runs are pinned to
pin=()
if command -v taskset >/dev/null && taskset -c "$core" true 2>/dev/null; then pin=(taskset -c "$core"); fi
stamp=$(date -u +%Y-%m-%d)
mkdir -p bench/results
"${pin[@]}" build/linux/bin/google_bench --json "bench/results/$stamp-linux.json" \
  --benchmark_min_time=0.1 --benchmark_repetitions=5 "$@"
for target in win32 win64; do
  "${pin[@]}" wine "build/$target/bin/qpc_bench.exe" --json "bench/results/$stamp-$target.json"
done
tools/instruction-counts.sh "bench/results/$stamp-linux-instructions.json"
tools/bench-drivers.sh "$stamp"
tools/record_sizes.py "bench/results/$stamp-sizes.json"
