/* What the project adds to Lua's configuration (LUA_USER_H, included by
 * luaconf.h): the kit's number code in place of the C runtime's, and the
 * time budget's counts of the VM's steps and the pattern matcher's work. */
#ifndef FICTIF_LUA_USER_H
#define FICTIF_LUA_USER_H

#include <stddef.h>

#include "lua_numbers.h"

#ifdef __cplusplus
extern "C" {
#endif

struct lua_State;

/* What the state's allocator is given (lua_getallocf's ud) starts with the
 * VM's steps left before the budget is looked at; at 0, lvm.c (patched by
 * lvm-budget.patch) calls script_vm_steps_spent, which sets a hook that
 * looks. A count hook instead would make the VM trace every instruction. */
typedef struct ScriptSteps {
    int left;
} ScriptSteps;
void script_vm_steps_spent(struct lua_State* L);

/* Counts `work` steps of lstrlib.c's matcher (patched by
 * lstrlib-budget.patch) against the running call's budget, and raises the
 * budget's error once it is spent. */
void script_match_work(struct lua_State* L, size_t work);

#ifdef __cplusplus
}
#endif

#define luai_matchwork(L, n) script_match_work((L), (size_t)(n))
#define luai_vmstep(L) \
    { \
        if (l_unlikely(--((ScriptSteps*)G(L)->ud)->left <= 0)) script_vm_steps_spent(L); \
    }

#endif
