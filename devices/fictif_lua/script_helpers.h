/* The global table `fictif` a script gets: the clock since the script was
 * loaded, seeded noise that gives the same sequence on every target, and
 * the small pieces of physics a lab model is made of. */
#ifndef FICTIF_LUA_SCRIPT_HELPERS_H
#define FICTIF_LUA_SCRIPT_HELPERS_H

#include "lua.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Pushes the table, its clock starting now and its noise seeded with 0. */
void open_script_helpers(lua_State* L);

#ifdef __cplusplus
}
#endif

#endif
