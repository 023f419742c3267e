# Sourced first by the project's scripts, from the repository's root: the
# packages the build needs, the compiler cache, the project's Wine prefix
# with one server kept alive until the script exits, and the build step
# they share.
tools/setup.sh

# Every compile of a first configure goes through ccache, with its cache in
# build/ccache (or CCACHE_DIR, to share one cache between checkouts). The driver projects that the tests generate compile the
# same installed kit and probe, each in a folder of its own at the same
# depth: with paths taken relative to the checkout and the working folder
# left out of the hash, the second and later projects of a target find
# those objects cached. A compile it has not seen is hashed from the
# dependency list the compiler writes (depend mode), not by running the
# preprocessor first: a cold cache, as on a fresh clone, costs no more.
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/ccache}" CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
. tools/wine-env.sh
fictif_wine_start
trap fictif_wine_stop EXIT

# fictif_build <preset>: configures it (tests included, warnings as
# errors) and builds it.
fictif_build() {
  cmake --preset "$1" -DBUILD_TESTING=ON -DFICTIF_WERROR=ON >/dev/null
  cmake --build --preset "$1" -j "$(nproc)"
}
