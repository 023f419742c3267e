# Sourced first by the project's scripts, from the repository's root: the
# packages the build needs, the project's Wine prefix with one server kept
# alive until the script exits, and the build step they share.
tools/setup.sh
. tools/wine-env.sh
fictif_wine_start
trap fictif_wine_stop EXIT

# fictif_build <preset>: configures it (tests included, warnings as
# errors) and builds it.
fictif_build() {
  cmake --preset "$1" -DBUILD_TESTING=ON -DFICTIF_WERROR=ON >/dev/null
  cmake --build --preset "$1" -j "$(nproc)"
}
