#!/usr/bin/env bash
# Fetches and unpacks a Debian source package into build/sources/PACKAGE,
# for the third-party code the MinGW builds compile from source:
#
#   tools/fetch-source.sh libmodbus
#
# apt reads a sources list and a lists folder of the project's own
# (build/sources/apt/), so the system's apt set-up is neither read nor
# changed. Debian's patches are applied (dpkg-source -x); the version
# unpacked is written to build/sources/PACKAGE/.fictif-version. Does nothing
# if the package is unpacked already.
set -euo pipefail

package=${1:?usage: tools/fetch-source.sh PACKAGE}
root="$(cd "$(dirname "$0")/.." && pwd)"
sources="$root/build/sources"
dest="$sources/$package"
[ -f "$dest/.fictif-version" ] && exit 0

for tool in apt-get dpkg-source; do
  if ! command -v "$tool" >/dev/null; then
    echo "fetch-source: $tool is missing (Debian's apt and dpkg-dev packages)" >&2
    exit 1
  fi
done

apt_dir="$sources/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
cat >"$apt_dir/sources.list" <<'EOF'
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian-security bookworm-security main
EOF
apt_options=(
  -o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o Dir::Etc::sourceparts=-
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o Debug::NoLocking=1
)
# apt drops to its own user to download where it can; the folders are ours.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o APT::Sandbox::User=root)

work=$(mktemp -d "$sources/.fetch-$package.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! find "$apt_dir/lists" -name '*Sources*' -newermt '-1 day' | grep -q .; then
  apt-get "${apt_options[@]}" -qq update >"$work/update.log" 2>&1 ||
    { cat "$work/update.log" >&2; echo "fetch-source: could not read Debian's source lists" >&2; exit 1; }
fi
(cd "$work" && apt-get "${apt_options[@]}" -qq source --download-only "$package" >download.log 2>&1) ||
  { cat "$work/download.log" >&2; echo "fetch-source: could not download the source of $package" >&2; exit 1; }
dsc=$(ls "$work"/*.dsc)
(cd "$work" && dpkg-source --no-check -x "$dsc" unpacked >unpack.log 2>&1) ||
  { cat "$work/unpack.log" >&2; echo "fetch-source: could not unpack $dsc" >&2; exit 1; }
version=$(sed -n 's/^Version: //p' "$dsc")
echo "$version" >"$work/unpacked/.fictif-version"
rm -rf "$dest"
mv "$work/unpacked" "$dest"
echo "fetch-source: $package $version in build/sources/$package"
