/* The scripted device's Lua state: sandboxed, with a memory limit, a time
 * budget for every call, and the check of what the script gives. */
#include "script_engine.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "monotonic_ticks.h"
#include "script_helpers.h"

struct ScriptEngine {
    ScriptSteps steps;  /* first: the VM counts down its steps here */
    lua_State* L;
    size_t used, limit;
    double budget, deadline;
    int timing;         /* the running call's deadline is set */
    int cut;            /* the running call was cut: nothing may catch it */
    size_t match_work;  /* the matcher's steps since the clock was last read */
    ScriptReadModule read_module;
    void* context;
    char name[160];  /* the script's file name, for messages */
    int gives[SCRIPT_OPERATION_COUNT];
    char* title;
    char* detail;
    char** names[SCRIPT_KIND_COUNT];
    int counts[SCRIPT_KIND_COUNT];
    char error[SCRIPT_ERROR_SIZE];
    char cut_message[SCRIPT_ERROR_SIZE];
};

/* The state's stack between calls, below which a call leaves nothing: the
 * message handler, the script's table and each operation's name. */
enum { SLOT_HANDLER = 1, SLOT_MODULE, SLOT_FIRST_NAME, SLOT_COUNT = SLOT_FIRST_NAME + SCRIPT_OPERATION_COUNT - 1 };

/* Indexed by operation number, so its order must follow the SCRIPT_ constants. The same words are
   the field names looked up in the script's table. */
static const char* const kOperationNames[SCRIPT_OPERATION_COUNT] = {"ea", "ead", "sa", "sad", "rsa", "rsad",
                                                                    "eb", "sb", "rsb"};
static const char* const kKindNames[SCRIPT_KIND_COUNT] = {"analog_inputs", "analog_outputs", "binary_inputs",
                                                          "relays"};

/* The state was created with the engine as its allocator's user pointer, so Lua callbacks reach it
   without a global, and several engines can live side by side. */
static ScriptEngine* engine_of(lua_State* L)
{
    void* engine;
    lua_getallocf(L, &engine);
    return (ScriptEngine*)engine;
}

/* The state's allocator: the C runtime's, refusing what would pass the
 * limit (Lua then raises "not enough memory"). */
static void* capped_alloc(void* ud, void* block, size_t old_size, size_t new_size)
{
    ScriptEngine* e = (ScriptEngine*)ud;
    /* For a new block Lua passes a type code in place of the old size, and counting it would spoil
       `used`. */
    if (!block) old_size = 0;
    if (new_size == 0) {
        free(block);
        e->used -= old_size;
        return NULL;
    }
    /* Only growth is checked, so shrinking is not refused here. With a limit of 100 and 90 used,
       growing a block from 20 to 40 needs 20 more where 10 are left, and fails. `used` never
       passes the limit, so the subtraction cannot wrap. */
    if (new_size > old_size && new_size - old_size > e->limit - e->used) return NULL;
    void* grown = realloc(block, new_size);
    /* On failure the old block is still valid and still counted. */
    if (grown) e->used = e->used - old_size + new_size;
    return grown;
}

/* A chunk of the script's own: a file of its folder (the script and the
 * modules it requires), not the helpers' code nor a library's. */
static int is_own_chunk(const lua_Debug* ar) { return ar->source[0] == '@'; }

/* The name of a helper or library function, as a script calls it: found in
 * the tables it comes from (read raw: no metamethod of the script's runs
 * while a failure is shown), or as its caller named it. */
static void name_function(lua_State* L, lua_Debug* ar, char* name, size_t size)
{
    static const char* const tables[] = {"fictif", "string", "table", "math", "utf8", "coroutine", "os"};
    if (!lua_checkstack(L, 6)) {
        snprintf(name, size, "?");
        return;
    }
    lua_getinfo(L, "f", ar);  /* the function, pushed */
    const int function = lua_gettop(L);
    for (size_t t = 0; t < sizeof tables / sizeof tables[0]; ++t) {
        lua_pushglobaltable(L);
        lua_pushstring(L, tables[t]);
        const int type = lua_rawget(L, -2);
        lua_remove(L, -2);
        if (type != LUA_TTABLE) {
            lua_pop(L, 1);
            continue;
        }
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            if (lua_type(L, -2) == LUA_TSTRING && lua_rawequal(L, -1, function)) {
                snprintf(name, size, "%s.%s", tables[t], lua_tostring(L, -2));
                lua_settop(L, function - 1);
                return;
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_settop(L, function - 1);
    lua_getinfo(L, "n", ar);
    snprintf(name, size, "%s", ar->name ? ar->name : "?");
}

/* Where the script was when it failed, from stack level `level` out: the
 * innermost line of its own files ("file:line: "), and "in NAME: " if it
 * was inside a helper or, for `count_c` (a cut), a library function. A
 * helper the script called in a return (a tail call) has no line of the
 * script's under it: "file: in NAME, called by a return: ". Empty when no
 * frame of the script's is on the stack. */
static void locate(lua_State* L, int level, int count_c, char* where, size_t size)
{
    lua_Debug ar, inner;
    int has_inner = 0, tail_called = 0;
    char name[64];
    where[0] = '\0';
    for (; lua_getstack(L, level, &ar); ++level) {
        lua_getinfo(L, "Slt", &ar);
        if (is_own_chunk(&ar)) {
            char helper[80] = "";
            if (has_inner) {
                name_function(L, &inner, name, sizeof name);
                snprintf(helper, sizeof helper, "in %s: ", name);
            }
            snprintf(where, size, "%s:%d: %s", ar.short_src, ar.currentline, helper);
            return;
        }
        if (count_c || ar.what[0] != 'C') {
            inner = ar;
            has_inner = 1;
            tail_called = ar.istailcall;
        }
    }
    if (has_inner && tail_called) {
        name_function(L, &inner, name, sizeof name);
        const int n = snprintf(where, size, "%s: in ", engine_of(L)->name);
        if (n > 0 && (size_t)n < size) snprintf(where + n, size - (size_t)n, "%s, called by a return: ", name);
    }
}

/* The budget spent: the script is cut where it stands, and stays cut (a
 * pcall of its own cannot catch it) until the call ends. */
static int raise_cut(lua_State* L)
{
    ScriptEngine* e = engine_of(L);
    if (!e->cut) {
        e->cut = 1;
        char where[SCRIPT_ERROR_SIZE / 2];
        locate(L, 0, 1, where, sizeof where);
        snprintf(e->cut_message, sizeof e->cut_message,
                 "%s%sthe script ran for more than %d ms and was stopped (a loop that never ends?)",
                 where[0] ? where : e->name, where[0] ? "" : ": ", (int)(e->budget * 1000 + 0.5));
    }
    lua_pushstring(L, e->cut_message);
    return lua_error(L);
}

/* Whether the running call's budget is spent; the first look sets its
 * deadline, so that a short call never reads the clock. */
static int budget_spent(ScriptEngine* e)
{
    if (e->cut) return 1;
    const double now = fictif_monotonic_seconds();
    if (!e->timing) {
        e->deadline = now + e->budget;
        e->timing = 1;
        return 0;
    }
    return now > e->deadline;
}

/* The VM's steps (jumps, loops, function starts) between two looks at the
 * budget. */
enum { STEPS_BETWEEN_LOOKS = 100 };

/* Set once the VM has made its steps: the look at the budget, at the next
 * instruction, where a hook may raise an error. */
static void budget_hook(lua_State* L, lua_Debug* unused)
{
    (void)unused;
    lua_sethook(L, NULL, 0, 0);
    if (budget_spent(engine_of(L))) raise_cut(L);
}

void script_vm_steps_spent(lua_State* L)
{
    engine_of(L)->steps.left = STEPS_BETWEEN_LOOKS;
    lua_sethook(L, budget_hook, LUA_MASKCOUNT, 1);
}

void script_match_work(lua_State* L, size_t work)
{
    ScriptEngine* e = engine_of(L);
    e->match_work += work;
    if (e->match_work < 1024) return;
    e->match_work = 0;
    if (budget_spent(e)) raise_cut(L);
}

/* A new budget for the call about to start. */
static void start_budget(ScriptEngine* e)
{
    e->timing = 0;
    e->cut = 0;
    e->match_work = 0;
    e->steps.left = STEPS_BETWEEN_LOOKS;
}

/* The message handler of every call: an error raised inside a helper is
 * shown at the script's own line that called it, with the helper's name,
 * rather than at the helper's code. */
static int locate_error(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING || engine_of(L)->cut) return 1;
    lua_Debug ar;
    int level = 1;
    while (lua_getstack(L, level, &ar) && (lua_getinfo(L, "Sl", &ar), ar.what[0] == 'C')) ++level;
    if (!lua_getstack(L, level, &ar) || is_own_chunk(&ar)) return 1;
    /* Raised in a helper's Lua code: its "chunk:line: " is replaced. */
    char prefix[96];
    snprintf(prefix, sizeof prefix, "%s:%d: ", ar.short_src, ar.currentline);
    const char* message = lua_tostring(L, 1);
    const size_t n = strlen(prefix);
    if (strncmp(message, prefix, n) != 0) return 1;
    char where[SCRIPT_ERROR_SIZE / 2];
    locate(L, level, 0, where, sizeof where);
    if (!where[0]) return 1;
    lua_pushfstring(L, "%s%s", where, message + n);
    return 1;
}

/* pcall, xpcall and coroutine.resume of the script's own, as the library's
 * (its function in upvalue 1), except that a cut goes through them. */
static int after_protected(lua_State* L, int status, lua_KContext unused)
{
    (void)status, (void)unused;
    if (engine_of(L)->cut) return raise_cut(L);
    return lua_gettop(L);
}
static int protected_unless_cut(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_callk(L, lua_gettop(L) - 1, LUA_MULTRET, 0, after_protected);
    return after_protected(L, LUA_OK, 0);
}
static void guard_protected(lua_State* L, const char* table, const char* name)
{
    if (table) lua_getglobal(L, table);
    else lua_pushglobaltable(L);
    lua_getfield(L, -1, name);
    lua_pushcclosure(L, protected_unless_cut, 1);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

static void set_error(ScriptEngine* e, const char* text)
{
    size_t n = strlen(text);
    /* A longer message is cut to fit, with room kept for the closing zero byte. */
    if (n >= sizeof e->error) n = sizeof e->error - 1;
    memcpy(e->error, text, n);
    e->error[n] = '\0';
}

/* Frees what run_and_check stored, even if it stopped halfway: unfilled pointers are null and
   counts covers only the names copied. Everything is reset, so a second call does no harm. */
static void clear_description(ScriptEngine* e)
{
    free(e->title);
    free(e->detail);
    e->title = e->detail = NULL;
    for (int k = 0; k < SCRIPT_KIND_COUNT; ++k) {
        for (int i = 0; i < e->counts[k]; ++i) free(e->names[k][i]);
        free(e->names[k]);
        e->names[k] = NULL;
        e->counts[k] = 0;
    }
    memset(e->gives, 0, sizeof e->gives);
}

static char* copy_text(const char* text, size_t n)
{
    char* copy = (char*)malloc(n + 1);
    if (copy) {
        /* A NUL inside a text would end it early: it becomes "?". */
        for (size_t i = 0; i < n; ++i) copy[i] = text[i] ? text[i] : '?';
        copy[n] = '\0';
    }
    return copy;
}

/* Closes the state, its finalizers cut by the budget too. */
static void close_state(ScriptEngine* e)
{
    if (!e->L) return;
    start_budget(e);
    lua_close(e->L);
    e->L = NULL;
}

/* The error at the top of the stack as the engine's message. */
static void note_error(ScriptEngine* e, int status)
{
    if (status == LUA_ERRMEM) {
        char text[SCRIPT_ERROR_SIZE];
        snprintf(text, sizeof text, "%s: not enough memory (a script may use %u MB)", e->name,
                 (unsigned)(e->limit >> 20));
        set_error(e, text);
    } else if (lua_type(e->L, -1) == LUA_TSTRING) {
        set_error(e, lua_tostring(e->L, -1));
    } else {
        char text[SCRIPT_ERROR_SIZE];
        snprintf(text, sizeof text, "%s: the script raised an error that is not a text (a %s)", e->name,
                 luaL_typename(e->L, -1));
        set_error(e, text);
    }
}

/* The error at the top of the stack as the engine's message, and the
 * script stopped. */
static void fail(ScriptEngine* e, int status)
{
    note_error(e, status);
    close_state(e);
    clear_description(e);
}

/* load(chunk [, name [, mode [, env]]]) of text only: a binary chunk could
 * break the state's invariants. */
static int text_load(lua_State* L)
{
    /* Must be noted before the stack is filled up to 4: an environment given as nil is not the
       same to load as no environment. */
    const int has_env = !lua_isnone(L, 4);
    lua_settop(L, 4);
    /* Whatever mode the script passed is replaced by "t". */
    lua_pushstring(L, "t");
    lua_replace(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));  /* the base library's load */
    lua_insert(L, 1);
    /* With the real load now at the bottom, this drops the padding nil in the environment's place,
       leaving the function and three arguments. */
    if (!has_env) lua_settop(L, 4);
    lua_call(L, has_env ? 4 : 3, LUA_MULTRET);
    return lua_gettop(L);
}

/* require(name): a module NAME.lua beside the script (letters, digits and
 * _ only: nothing outside the folder), run once; nothing else. */
static int folder_require(lua_State* L)
{
    ScriptEngine* e = engine_of(L);
    const char* name = luaL_checkstring(L, 1);
    /* With only these characters allowed, a name can hold no separator, dot or drive letter, so
       "../other" is refused before any file is read. */
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
            return luaL_error(L, "require '%s': a module is a file NAME.lua beside the script, NAME of letters, "
                                 "digits and _", name);
        }
    }
    if (*name == '\0') return luaL_error(L, "require '': no module name");
    lua_getfield(L, lua_upvalueindex(1), name);  /* the modules loaded */
    /* A module already loaded gives its stored value and does not run again. */
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
    size_t length = 0;
    char* text = e->read_module ? e->read_module(e->context, name, &length) : NULL;
    if (!text) return luaL_error(L, "require '%s': no file %s.lua beside the script", name, name);
    lua_pushfstring(L, "@%s.lua", name);
    const int status = luaL_loadbufferx(L, text, length, lua_tostring(L, -1), "t");
    /* The text came from read_module and belongs to this function. It is freed before the status
       is looked at, so a syntax error does not leak it. */
    free(text);
    if (status != LUA_OK) return lua_error(L);
    lua_pushstring(L, name);
    lua_call(L, 1, 1);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        /* A module that returns nothing is stored as true, because a nil entry would look like one
           not yet loaded and run it again. */
        lua_pushboolean(L, 1);
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, lua_upvalueindex(1), name);
    return 1;
}

/* Replaces print so that a script which calls it still runs, its arguments ignored. */
static int no_print(lua_State* L)
{
    (void)L;
    return 0;
}

/* The C library's clock in seconds, separate from script_clock, by which the deadline is measured. */
static int os_clock(lua_State* L)
{
    lua_pushnumber(L, (lua_Number)clock() / (lua_Number)CLOCKS_PER_SEC);
    return 1;
}

/* setmetatable, refusing a finalizer: the library runs __gc with the
 * debug hooks off, outside any time budget. */
static int setmetatable_without_gc(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        const int has_gc = lua_rawget(L, 2) != LUA_TNIL;
        lua_pop(L, 1);
        if (has_gc) return luaL_error(L, "a script's metatable may not have __gc (finalizers run outside the time budget)");
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

/* The libraries a script gets: the base library without files, text-only
 * load, no print (a driver has no console); string, table, math, utf8 and
 * coroutine; os.clock alone; require of modules beside the script; fictif. */
static int open_sandbox(lua_State* L)
{
    static const luaL_Reg libraries[] = {
        {LUA_GNAME, luaopen_base},       {LUA_TABLIBNAME, luaopen_table}, {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math}, {LUA_UTF8LIBNAME, luaopen_utf8}, {LUA_COLIBNAME, luaopen_coroutine},
        {NULL, NULL},
    };
    for (const luaL_Reg* lib = libraries; lib->func; ++lib) {
        luaL_requiref(L, lib->name, lib->func, 1);
        lua_pop(L, 1);
    }
    lua_getglobal(L, "setmetatable");
    lua_pushcclosure(L, setmetatable_without_gc, 1);
    lua_setglobal(L, "setmetatable");
    guard_protected(L, NULL, "pcall");
    guard_protected(L, NULL, "xpcall");
    guard_protected(L, LUA_COLIBNAME, "resume");
    lua_pushnil(L), lua_setglobal(L, "dofile");
    lua_pushnil(L), lua_setglobal(L, "loadfile");
    lua_pushcfunction(L, no_print), lua_setglobal(L, "print");
    lua_getglobal(L, "load");
    lua_pushcclosure(L, text_load, 1);
    lua_setglobal(L, "load");
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_pushnil(L), lua_setfield(L, -2, "dump");
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, os_clock), lua_setfield(L, -2, "clock");
    lua_setglobal(L, "os");
    lua_newtable(L);
    lua_pushcclosure(L, folder_require, 1);
    lua_setglobal(L, "require");
    /* The loaded table the base library registered: not reachable. */
    lua_pushnil(L), lua_setfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    open_script_helpers(L);
    lua_setglobal(L, "fictif");
    return 0;
}

/* "name: " and the text of the failure, raised. */
static int raise_at_script(lua_State* L, const char* what)
{
    return luaL_error(L, "%s: %s", engine_of(L)->name, what);
}

/* Runs the chunk (argument 1) and checks the table it returns; returns
 * that table and each operation's name, the stack a call starts from. */
static int run_and_check(lua_State* L)
{
    ScriptEngine* e = engine_of(L);
    lua_call(L, 0, 1);
    if (!lua_istable(L, -1)) {
        lua_pushfstring(L, "the script returns %s%s, not a table (end it with: return device)",
                        lua_isnil(L, -1) ? "" : "a ", lua_isnil(L, -1) ? "nothing" : luaL_typename(L, -1));
        return raise_at_script(L, lua_tostring(L, -1));
    }
    const int module = lua_gettop(L);
    static const char* const texts[2] = {"title", "detail"};
    for (int t = 0; t < 2; ++t) {
        const int type = lua_getfield(L, module, texts[t]);
        if (type != LUA_TNIL && type != LUA_TSTRING) {
            lua_pushfstring(L, "%s is a %s, not a text", texts[t], lua_typename(L, type));
            return raise_at_script(L, lua_tostring(L, -1));
        }
        size_t n = 0;
        const char* text = type == LUA_TSTRING ? lua_tolstring(L, -1, &n) : (t == 0 ? e->name : "");
        if (type != LUA_TSTRING) n = strlen(text);
        char* copy = copy_text(text, n);
        if (!copy) return luaL_error(L, "not enough memory");
        if (t == 0) e->title = copy;
        else e->detail = copy;
        lua_pop(L, 1);
    }
    for (int k = 0; k < SCRIPT_KIND_COUNT; ++k) {
        const int type = lua_getfield(L, module, kKindNames[k]);
        if (type == LUA_TNIL) {
            lua_pop(L, 1);
            continue;
        }
        if (type != LUA_TTABLE) {
            lua_pushfstring(L, "%s is a %s, not a list of names", kKindNames[k], lua_typename(L, type));
            return raise_at_script(L, lua_tostring(L, -1));
        }
        const lua_Unsigned count = lua_rawlen(L, -1);
        if (count > SCRIPT_MOST_CHANNELS) {
            lua_pushfstring(L, "%s has %d names, more than the %d a device may have", kKindNames[k], (int)count,
                            SCRIPT_MOST_CHANNELS);
            return raise_at_script(L, lua_tostring(L, -1));
        }
        e->names[k] = (char**)calloc(count ? count : 1, sizeof(char*));
        if (!e->names[k]) return luaL_error(L, "not enough memory");
        for (int i = 0; i < (int)count; ++i) {
            if (lua_rawgeti(L, -1, i + 1) != LUA_TSTRING) {
                lua_pushfstring(L, "%s[%d] is a %s, not a text", kKindNames[k], i + 1, luaL_typename(L, -1));
                return raise_at_script(L, lua_tostring(L, -1));
            }
            size_t n;
            const char* text = lua_tolstring(L, -1, &n);
            e->names[k][i] = copy_text(text, n);
            if (!e->names[k][i]) return luaL_error(L, "not enough memory");
            e->counts[k] = i + 1;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    for (int op = 0; op < SCRIPT_OPERATION_COUNT; ++op) {
        const int type = lua_getfield(L, module, kOperationNames[op]);
        if (type != LUA_TNIL && type != LUA_TFUNCTION) {
            lua_pushfstring(L, "%s is a %s, not a function", kOperationNames[op], lua_typename(L, type));
            return raise_at_script(L, lua_tostring(L, -1));
        }
        e->gives[op] = type == LUA_TFUNCTION;
        lua_pop(L, 1);
    }
    lua_settop(L, module);
    for (int op = 0; op < SCRIPT_OPERATION_COUNT; ++op) lua_pushstring(L, kOperationNames[op]);
    return 1 + SCRIPT_OPERATION_COUNT;
}

ScriptEngine* script_engine_new(size_t memory_limit, double budget_seconds, ScriptReadModule read_module,
                                void* context)
{
    ScriptEngine* e = (ScriptEngine*)calloc(1, sizeof(ScriptEngine));
    if (!e) return NULL;
    e->limit = memory_limit;
    e->budget = budget_seconds;
    e->read_module = read_module;
    e->context = context;
    return e;
}

/* Accepts null. The state is closed first because its allocator still writes to the engine. */
void script_engine_free(ScriptEngine* e)
{
    if (!e) return;
    close_state(e);
    clear_description(e);
    free(e);
}

int script_load(ScriptEngine* e, const char* source, size_t length, const char* name)
{
    close_state(e);
    clear_description(e);
    e->error[0] = '\0';
    snprintf(e->name, sizeof e->name, "%s", name);
    e->used = 0;
    e->L = lua_newstate(capped_alloc, e);
    if (!e->L) {
        snprintf(e->error, sizeof e->error, "%s: not enough memory to start the script", e->name);
        return 1;
    }
    lua_State* L = e->L;
    start_budget(e);
    lua_pushcfunction(L, locate_error);  /* SLOT_HANDLER */
    lua_pushcfunction(L, open_sandbox);
    int status = lua_pcall(L, 0, 0, SLOT_HANDLER);
    if (status == LUA_OK) {
        char chunk_name[sizeof e->name + 1];
        snprintf(chunk_name, sizeof chunk_name, "@%s", e->name);
        lua_pushcfunction(L, run_and_check);
        status = luaL_loadbufferx(L, source, length, chunk_name, "t");
        if (status == LUA_OK) {
            start_budget(e);
            status = lua_pcall(L, 1, 1 + SCRIPT_OPERATION_COUNT, SLOT_HANDLER);
            if (status != LUA_OK && e->cut) {
                lua_pushstring(L, e->cut_message);
            } else if (status == LUA_OK && !lua_checkstack(L, LUA_MINSTACK)) {
                lua_pushstring(L, "not enough memory");
                status = LUA_ERRMEM;
            }
        }
    }
    if (status != LUA_OK) {
        fail(e, status);
        return 1;
    }
    return 0;
}

/* The pointer leads into the engine, and the text changes with the next load or failure. */
const char* script_error(const ScriptEngine* e) { return e->error; }
const char* script_title(const ScriptEngine* e) { return e->title ? e->title : ""; }
const char* script_detail(const ScriptEngine* e) { return e->detail ? e->detail : ""; }
/* Neither this nor script_channel_name checks its range: kind must be a valid kind, and channel
   must lie from 0 to the count less one. */
int script_channel_count(const ScriptEngine* e, int kind) { return e->counts[kind]; }
const char* script_channel_name(const ScriptEngine* e, int kind, int channel) { return e->names[kind][channel]; }
/* The null test comes first: a stopped engine gives no operation. */
int script_gives(const ScriptEngine* e, int operation) { return e->L && e->gives[operation]; }

static int is_write(int op) { return op == SCRIPT_SA || op == SCRIPT_SAD || op == SCRIPT_SB; }
static int is_int_result(int op) { return op != SCRIPT_EAD && op != SCRIPT_SAD && op != SCRIPT_RSAD; }
static int is_binary(int op) { return op == SCRIPT_EB || op == SCRIPT_RSB; }

/* The operation's function, got in a protected call: the script's table
 * (argument 1) may give it through a metatable (argument 2: its name). */
static int get_operation(lua_State* L)
{
    lua_gettable(L, 1);
    return 1;
}

/* "file:line: op(channel) WHAT" as the engine's error, at the line where
 * the function starts: the one at index `function`, or else the one in the
 * script's table. */
static int refuse_result(ScriptEngine* e, int function, int op, int channel, const char* what)
{
    lua_Debug ar;
    lua_State* L = e->L;
    if (function) {
        lua_pushvalue(L, function);
    } else {
        lua_pushvalue(L, SLOT_FIRST_NAME + op);
        lua_rawget(L, SLOT_MODULE);
    }
    if (lua_isfunction(L, -1)) {
        lua_getinfo(L, ">S", &ar);
        snprintf(e->error, sizeof e->error, "%s:%d: %s(%d) %s", ar.short_src, ar.linedefined, kOperationNames[op],
                 channel, what);
    } else {
        snprintf(e->error, sizeof e->error, "%s: %s(%d) %s", e->name, kOperationNames[op], channel, what);
    }
    return 1;
}

/* Calls operation `op` of the script with `channel` (and the value at
 * SLOT_COUNT + 1, pushed by the caller, for a write) and leaves its result
 * on the stack, checked to be a number of the operation's kind (an integer
 * or a float) or a boolean where an integer is due. 0, or 1 with the
 * engine's error set; the state stays usable either way. */
static int call_operation(ScriptEngine* e, int op, int channel, int has_value)
{
    lua_State* L = e->L;
    const int value = SLOT_COUNT + 1;
    int function = 0;  /* a copy of the function, when it came through a metatable */
    start_budget(e);
    lua_pushvalue(L, SLOT_FIRST_NAME + op);
    if (lua_rawget(L, SLOT_MODULE) != LUA_TFUNCTION) {
        /* Not in the table itself: through its metatable, if it has one. */
        lua_pop(L, 1);
        lua_pushcfunction(L, get_operation);
        lua_pushvalue(L, SLOT_MODULE);
        lua_pushvalue(L, SLOT_FIRST_NAME + op);
        const int status = lua_pcall(L, 2, 1, SLOT_HANDLER);
        if (status != LUA_OK) {
            if (e->cut) lua_pushstring(L, e->cut_message);
            note_error(e, status);
            return 1;
        }
        if (!lua_isfunction(L, -1)) {
            snprintf(e->error, sizeof e->error, "%s: %s is no longer a function (the script changed its table)",
                     e->name, kOperationNames[op]);
            return 1;
        }
        function = lua_gettop(L);
        lua_pushvalue(L, function);
    }
    lua_pushinteger(L, channel);
    if (has_value) lua_pushvalue(L, value);
    const int status = lua_pcall(L, has_value ? 2 : 1, 1, SLOT_HANDLER);
    if (status != LUA_OK) {
        if (e->cut) lua_pushstring(L, e->cut_message);
        note_error(e, status);
        return 1;
    }
    const int type = lua_type(L, -1);
    if (type == LUA_TNIL && has_value) {
        lua_pushvalue(L, value);  /* a write that returns nothing stored the value given */
        return 0;
    }
    if (is_int_result(op) && type == LUA_TBOOLEAN) {
        lua_pushinteger(L, lua_toboolean(L, -1));
        return 0;
    }
    if (type != LUA_TNUMBER) {
        char what[64];
        snprintf(what, sizeof what, "returned %s, not a number", type == LUA_TNIL ? "nothing" : luaL_typename(L, -1));
        return refuse_result(e, function, op, channel, what);
    }
    if (!is_int_result(op)) {
        /* A reading is a number: a host cannot tell a NaN from one. */
        const lua_Number x = lua_tonumber(L, -1);
        if (op == SCRIPT_EAD && x != x) return refuse_result(e, function, op, channel, "returned NaN");
        return 0;
    }
    if (lua_isinteger(L, -1)) {
        const lua_Integer n = lua_tointeger(L, -1);
        if (is_binary(op) && n != 0 && n != 1) {
            char what[96];
            snprintf(what, sizeof what, "returned %lld, not 0 or 1 (false or true)", (long long)n);
            return refuse_result(e, function, op, channel, what);
        }
        if (n < INT32_MIN || n > INT32_MAX) {
            return refuse_result(e, function, op, channel, "returned an integer beyond the range of an int");
        }
        return 0;
    }
    const lua_Number x = lua_tonumber(L, -1);
    if (x != x) return refuse_result(e, function, op, channel, "returned NaN where an integer is due");
    if (is_binary(op) && x != 0.0 && x != 1.0) {
        return refuse_result(e, function, op, channel, "returned a number that is not 0 or 1 (false or true)");
    }
    if (!(x > -2147483649.0 && x < 2147483648.0)) {
        return refuse_result(e, function, op, channel, "returned a number beyond the range of an int");
    }
    lua_pushinteger(L, (lua_Integer)x);  /* toward zero, as the floating flavour's channels */
    return 0;
}

/* Between two calls the stack holds SLOT_COUNT values: each call leaves it so. */
int script_call(ScriptEngine* e, int op, int channel, double value, double* result)
{
    lua_State* L = e->L;
    if (!L || !e->gives[op]) return 1;
    if (is_write(op)) {
        /* The script sees an int operation's value as a Lua integer. */
        if (is_int_result(op)) lua_pushinteger(L, (lua_Integer)value);
        else lua_pushnumber(L, value);
    }
    const int failed = call_operation(e, op, channel, is_write(op));
    if (!failed) *result = lua_tonumber(L, -1);
    lua_settop(L, SLOT_COUNT);
    return failed;
}
