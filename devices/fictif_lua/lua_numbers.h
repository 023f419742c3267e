/* What the script engine's numbers are written and read with: the kit's
 * own code, not the C runtime's, so that a script's tostring, tonumber and
 * string.format give the same text on every target, whatever the host's
 * locale or runtime. Lua includes this header after its own configuration
 * (LUA_USER_H) and takes these definitions in place of the C library's. */
#ifndef FICTIF_LUA_NUMBERS_H
#define FICTIF_LUA_NUMBERS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* snprintf(out, size, format, ...) for the one conversion of each call Lua
 * makes (%d %i %u %o %x %X %c with their length modifiers, %a %A %e %E %f
 * %F %g %G, %s, %p; flags, width, precision), and plain text around it. */
int fictif_lua_format(char* out, size_t size, const char* format, ...);

/* strtod(text, end) in the "C" locale: leading white space, a sign, then a
 * decimal or 0x hexadecimal number; *end is text where there is none. */
double fictif_lua_read_number(const char* text, char** end);

#ifdef __cplusplus
}
#endif

#undef l_sprintf
#define l_sprintf(s, sz, f, i) fictif_lua_format((s), (size_t)(sz), (f), (i))
#undef lua_str2number
#define lua_str2number(s, p) fictif_lua_read_number((s), (p))
#undef lua_strx2number
#define lua_strx2number(s, p) fictif_lua_read_number((s), (p))
#undef lua_number2strx
#define lua_number2strx(L, b, sz, f, n) ((void)(L), fictif_lua_format((b), (size_t)(sz), (f), (double)(n)))
#undef lua_getlocaledecpoint
#define lua_getlocaledecpoint() '.'
/* String comparison by bytes, as in the "C" locale, whatever the host's
 * (Lua's C code alone compares strings). */
#ifndef __cplusplus
#define strcoll strcmp
#endif

#endif
