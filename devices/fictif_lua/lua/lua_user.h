/* What the project adds to Lua's configuration (LUA_USER_H, included by
 * luaconf.h): the kit's number code in place of the C runtime's, and the
 * time budget's count of the pattern matcher's work. */
#ifndef FICTIF_LUA_USER_H
#define FICTIF_LUA_USER_H

#include <stddef.h>

#include "lua_numbers.h"

#ifdef __cplusplus
extern "C" {
#endif

struct lua_State;

/* Counts `work` steps of lstrlib.c's matcher (patched by
 * lstrlib-budget.patch) against the running call's budget, and raises the
 * budget's error once it is spent. */
void script_match_work(struct lua_State* L, size_t work);

#ifdef __cplusplus
}
#endif

#define luai_matchwork(L, n) script_match_work((L), (size_t)(n))

#endif
