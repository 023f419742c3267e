#!/usr/bin/env bash
# Builds the libraries for every target and shows the device working: the
# panel of the 32-bit Windows DLL, read by the probe under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

. tools/script-start.sh

for preset in win32 win64 linux; do
  fictif_build "$preset" >/dev/null
  (cd "build/$preset" && cpack >/dev/null)
  echo "built $(ls build/$preset/bin/fictif.dll build/$preset/bin/libfictif.so 2>/dev/null), packaged $(ls build/$preset/packages/*.{zip,tar.gz} 2>/dev/null)"
done
echo
wine build/win32/bin/fictif-probe.exe show build/win32/bin/fictif.dll
