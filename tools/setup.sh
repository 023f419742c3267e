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
  fpc-source-3.2.2
  librsvg2-bin tmux ccache patch
  dpkg-dev pkg-config libmodbus-dev python3-pymodbus python3-serial python3-serial-asyncio socat libserialport-dev
)

# The i386 Free Pascal compiler, for the Pascal host test. Installing its
# package would remove the amd64 toolchain, so it is unpacked into build/.
fetch_fpc_i386() {
  local dir
  dir="$(cd "$(dirname "$0")/.." && pwd)/build/fpc-i386"
  [ -x "$dir/usr/lib/i386-linux-gnu/fpc/3.2.2/ppc386" ] && return 0
  mkdir -p "$dir"
  (cd "$dir" && apt-get download fp-compiler-3.2.2:i386 >/dev/null 2>&1 &&
     dpkg-deb -x fp-compiler-3.2.2_*_i386.deb . && rm -f fp-compiler-3.2.2_*_i386.deb) ||
    echo "could not fetch fp-compiler-3.2.2:i386: the Pascal host test will be left out" >&2
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# The sources the MinGW builds compile (Debian ships no MinGW build of them).
fetch_sources() {
  "$(dirname "$0")/fetch-source.sh" libmodbus
  # Lua, built into the scripted device on every target from the same sources.
  "$(dirname "$0")/fetch-source.sh" lua5.4
}

if [ ${#missing[@]} -eq 0 ]; then
  fetch_fpc_i386
  fetch_sources
  exit 0
fi

command="dpkg --add-architecture i386 && apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "fictif needs these packages: ${missing[*]}" >&2
  echo "install them as root with:" >&2
  echo "  $command" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
sh -c "$command"
fetch_fpc_i386
fetch_sources
