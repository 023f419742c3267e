/* What Debian's patched luaconf.h includes on every system but Windows, to
 * name the architecture folder in the package library's search paths.
 * Debian's liblua5.4-dev installs the real one; the scripted device needs no
 * such package: it compiles neither the package library nor its searchers
 * (require reads only the script's own folder), so the paths are never used,
 * and this stand-in keeps the build from reading anything outside the
 * project. */
#ifndef FICTIF_LUA_DEB_MULTIARCH_H
#define FICTIF_LUA_DEB_MULTIARCH_H
#define DEB_HOST_MULTIARCH "fictif-unused"
#endif
