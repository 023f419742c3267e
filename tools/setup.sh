#!/usr/bin/env bash
# Installs the Debian packages that building and testing fictif needs.
# As root it installs what is missing; otherwise it prints the command.
set -euo pipefail

packages=(
  cmake ninja-build g++ gcc python3 googletest locales
  libfast-float-dev libbenchmark-dev valgrind
  clang libclang-rt-14-dev lld llvm
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine64 wine32:i386
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

command="dpkg --add-architecture i386 && apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "fictif needs these packages: ${missing[*]}" >&2
  echo "install them as root with:" >&2
  echo "  $command" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
sh -c "$command"
