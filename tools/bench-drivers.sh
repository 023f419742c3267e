#!/usr/bin/env bash
# Measures the drivers' own paths on the linux build, each beside its
# baseline in the same run (Google Benchmark): a call while an instrument's
# link holds off, the Modbus driver's calls against the project's server on
# 127.0.0.1, and a scripted reading beside the C++ one. Each run is kept as
# Google Benchmark's JSON in bench/results/DATE-linux-PROGRAM.json, with the
# CPU's name and the machine's load average added. tools/bench.sh runs it
# after its builds:
#   tools/bench-drivers.sh [DATE]   (FICTIF_BENCH_CORE: the core to pin to, 1)
set -euo pipefail
cd "$(dirname "$0")/.."

stamp=${1:-$(date -u +%Y-%m-%d)}
core=${FICTIF_BENCH_CORE:-1}
pin=()
if command -v taskset >/dev/null && taskset -c "$core" true 2>/dev/null; then pin=(taskset -c "$core"); fi
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
mkdir -p bench/results
for program in link_hold_off_bench modbus_bench scripted_bench; do
  out="bench/results/$stamp-linux-$program.json"
  "${pin[@]}" "build/linux/bin/$program" --benchmark_repetitions=5 \
    --benchmark_out="$out" --benchmark_out_format=json
  python3 - "$out" "${cpu:-unknown}" "$(cut -d' ' -f1 /proc/loadavg)" <<'PY'
import json, sys
with open(sys.argv[1]) as f:
    data = json.load(f)
data["context"]["cpu"] = sys.argv[2]
data["context"]["load_average"] = float(sys.argv[3])  # how busy the machine was
with open(sys.argv[1], "w") as f:
    json.dump(data, f, indent=2)
    f.write("\n")
PY
done
