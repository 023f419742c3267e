#!/usr/bin/env bash
# Prints the instructions each call costs (callgrind counts, which machine
# noise does not move) for every operation of the Linux build, beside its
# empty baseline and, for the text flavour, its plain C-runtime peer.
#   tools/instruction-counts.sh [JSON] [instruction_counts options]
set -euo pipefail
cd "$(dirname "$0")/.."
json="${1:-}"
[ $# -gt 0 ] && shift
counts=$(mktemp -d)
trap 'rm -rf "$counts"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$counts/calls" \
  build/linux/bin/instruction_counts --count "$@" >/dev/null 2>"$counts/valgrind.log" ||
  { cat "$counts/valgrind.log" >&2; exit 1; }
build/linux/bin/instruction_counts --report "$counts" ${json:+--json "$json"} "$@"
