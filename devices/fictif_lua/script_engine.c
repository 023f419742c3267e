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
    lua_State* L;
    size_t used, limit;
    double budget, deadline;
    ScriptReadModule read_module;
    void* context;
    char name[160];  /* the script's file name, for messages */
    int module;      /* the script's table in the registry, or LUA_NOREF */
    int gives[SCRIPT_OPERATION_COUNT];
    char* title;
    char* detail;
    char** names[SCRIPT_KIND_COUNT];
    int counts[SCRIPT_KIND_COUNT];
    char error[SCRIPT_ERROR_SIZE];
};

static const char* const kOperationNames[SCRIPT_OPERATION_COUNT] = {"ea", "ead", "sa", "sad", "rsa", "rsad",
                                                                    "eb", "sb", "rsb"};
static const char* const kKindNames[SCRIPT_KIND_COUNT] = {"analog_inputs", "analog_outputs", "binary_inputs",
                                                          "relays"};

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
    if (!block) old_size = 0;
    if (new_size == 0) {
        free(block);
        e->used -= old_size;
        return NULL;
    }
    if (new_size > old_size && new_size - old_size > e->limit - e->used) return NULL;
    void* grown = realloc(block, new_size);
    if (grown) e->used = e->used - old_size + new_size;
    return grown;
}

/* Every thousand instructions: past the call's deadline, the script is cut
 * where it stands. */
static void budget_hook(lua_State* L, lua_Debug* unused)
{
    (void)unused;
    ScriptEngine* e = engine_of(L);
    if (fictif_monotonic_seconds() <= e->deadline) return;
    lua_Debug here;
    if (lua_getstack(L, 0, &here) && lua_getinfo(L, "Sl", &here) && here.currentline > 0) {
        lua_pushfstring(L, "%s:%d: ", here.short_src, here.currentline);
    } else {
        lua_pushfstring(L, "%s: ", e->name);
    }
    lua_pushfstring(L, "the script ran for more than %d ms and was stopped (a loop that never ends?)",
                    (int)(e->budget * 1000 + 0.5));
    lua_concat(L, 2);
    lua_error(L);
}

static void set_error(ScriptEngine* e, const char* text)
{
    size_t n = strlen(text);
    if (n >= sizeof e->error) n = sizeof e->error - 1;
    memcpy(e->error, text, n);
    e->error[n] = '\0';
}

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
        memcpy(copy, text, n);
        copy[n] = '\0';
    }
    return copy;
}

/* Closes the state, its finalizers cut by the budget too. */
static void close_state(ScriptEngine* e)
{
    if (!e->L) return;
    e->deadline = fictif_monotonic_seconds() + e->budget;
    lua_close(e->L);
    e->L = NULL;
    e->module = LUA_NOREF;
}

/* The error at the top of the stack as the engine's message, and the
 * script stopped. */
static void fail(ScriptEngine* e, int status)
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
    close_state(e);
    clear_description(e);
}

/* load(chunk [, name [, mode [, env]]]) of text only: a binary chunk could
 * break the state's invariants. */
static int text_load(lua_State* L)
{
    const int has_env = !lua_isnone(L, 4);
    lua_settop(L, 4);
    lua_pushstring(L, "t");
    lua_replace(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));  /* the base library's load */
    lua_insert(L, 1);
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
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
            return luaL_error(L, "require '%s': a module is a file NAME.lua beside the script, NAME of letters, "
                                 "digits and _", name);
        }
    }
    if (*name == '\0') return luaL_error(L, "require '': no module name");
    lua_getfield(L, lua_upvalueindex(1), name);  /* the modules loaded */
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
    size_t length = 0;
    char* text = e->read_module ? e->read_module(e->context, name, &length) : NULL;
    if (!text) return luaL_error(L, "require '%s': no file %s.lua beside the script", name, name);
    lua_pushfstring(L, "@%s.lua", name);
    const int status = luaL_loadbufferx(L, text, length, lua_tostring(L, -1), "t");
    free(text);
    if (status != LUA_OK) return lua_error(L);
    lua_pushstring(L, name);
    lua_call(L, 1, 1);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushboolean(L, 1);
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, lua_upvalueindex(1), name);
    return 1;
}

static int no_print(lua_State* L)
{
    (void)L;
    return 0;
}

static int os_clock(lua_State* L)
{
    lua_pushnumber(L, (lua_Number)clock() / (lua_Number)CLOCKS_PER_SEC);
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

/* Runs the chunk (argument 1) and checks the table it returns. */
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
    lua_pushvalue(L, module);
    e->module = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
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
    e->module = LUA_NOREF;
    return e;
}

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
    lua_sethook(L, budget_hook, LUA_MASKCOUNT, 1000);
    e->deadline = fictif_monotonic_seconds() + e->budget;
    lua_pushcfunction(L, open_sandbox);
    int status = lua_pcall(L, 0, 0, 0);
    if (status == LUA_OK) {
        char chunk_name[sizeof e->name + 1];
        snprintf(chunk_name, sizeof chunk_name, "@%s", e->name);
        lua_pushcfunction(L, run_and_check);
        status = luaL_loadbufferx(L, source, length, chunk_name, "t");
        if (status == LUA_OK) {
            e->deadline = fictif_monotonic_seconds() + e->budget;
            status = lua_pcall(L, 1, 0, 0);
        }
    }
    if (status != LUA_OK) {
        fail(e, status);
        return 1;
    }
    lua_settop(L, 0);
    return 0;
}

const char* script_error(const ScriptEngine* e) { return e->error; }
const char* script_title(const ScriptEngine* e) { return e->title ? e->title : ""; }
const char* script_detail(const ScriptEngine* e) { return e->detail ? e->detail : ""; }
int script_channel_count(const ScriptEngine* e, int kind) { return e->counts[kind]; }
const char* script_channel_name(const ScriptEngine* e, int kind, int channel) { return e->names[kind][channel]; }
int script_gives(const ScriptEngine* e, int operation) { return e->L && e->gives[operation]; }

static int is_write(int op) { return op == SCRIPT_SA || op == SCRIPT_SAD || op == SCRIPT_SB; }
static int is_int_result(int op) { return op != SCRIPT_EAD && op != SCRIPT_SAD && op != SCRIPT_RSAD; }

/* "name:line: op(channel) returned ...", at the line the function starts. */
static int raise_at_function(lua_State* L, int function, int op, int channel, const char* what)
{
    lua_Debug ar;
    lua_pushvalue(L, function);
    lua_getinfo(L, ">S", &ar);
    return luaL_error(L, "%s:%d: %s(%d) %s", ar.short_src, ar.linedefined, kOperationNames[op], channel, what);
}

/* Calls operation (1) of the script with channel (2) and value (3), and
 * leaves its result, checked, as an integer or a float. */
static int call_operation(lua_State* L)
{
    ScriptEngine* e = engine_of(L);
    const int op = (int)lua_tointeger(L, 1);
    const int channel = (int)lua_tointeger(L, 2);
    lua_rawgeti(L, LUA_REGISTRYINDEX, e->module);
    lua_getfield(L, -1, kOperationNames[op]);
    if (!lua_isfunction(L, -1)) {
        lua_pushfstring(L, "%s is no longer a function (the script changed its table)", kOperationNames[op]);
        return raise_at_script(L, lua_tostring(L, -1));
    }
    const int function = lua_gettop(L);
    lua_pushvalue(L, function);
    lua_pushinteger(L, channel);
    if (is_write(op)) lua_pushvalue(L, 3);
    lua_call(L, is_write(op) ? 2 : 1, 1);
    const int type = lua_type(L, -1);
    if (type == LUA_TNIL && is_write(op)) {
        lua_pushvalue(L, 3);  /* a write that returns nothing stored the value given */
        return 1;
    }
    if (is_int_result(op) && type == LUA_TBOOLEAN) {
        lua_pushinteger(L, lua_toboolean(L, -1));
        return 1;
    }
    if (type != LUA_TNUMBER) {
        lua_pushfstring(L, "returned %s, not a number", type == LUA_TNIL ? "nothing" : luaL_typename(L, -1));
        return raise_at_function(L, function, op, channel, lua_tostring(L, -1));
    }
    if (!is_int_result(op)) {
        lua_pushnumber(L, lua_tonumber(L, -1));
        return 1;
    }
    if (lua_isinteger(L, -1)) {
        const lua_Integer n = lua_tointeger(L, -1);
        if (n < INT32_MIN || n > INT32_MAX) return raise_at_function(L, function, op, channel, "returned an integer beyond the range of an int");
        return 1;
    }
    const lua_Number x = lua_tonumber(L, -1);
    if (x != x) return raise_at_function(L, function, op, channel, "returned NaN where an integer is due");
    if (!(x > -2147483649.0 && x < 2147483648.0)) {
        return raise_at_function(L, function, op, channel, "returned a number beyond the range of an int");
    }
    lua_pushinteger(L, (lua_Integer)x);  /* toward zero, as the floating flavour's channels */
    return 1;
}

/* The protected call of call_operation, with its three arguments pushed. */
static int call(ScriptEngine* e, lua_State* L)
{
    e->deadline = fictif_monotonic_seconds() + e->budget;
    const int status = lua_pcall(L, 3, 1, 0);
    if (status != LUA_OK) {
        fail(e, status);
        return 1;
    }
    return 0;
}

int script_call_int(ScriptEngine* e, int op, int channel, int value, int* result)
{
    lua_State* L = e->L;
    if (!L || !e->gives[op]) return 1;
    lua_settop(L, 0);
    lua_pushcfunction(L, call_operation);
    lua_pushinteger(L, op);
    lua_pushinteger(L, channel);
    lua_pushinteger(L, value);
    if (call(e, L)) return 1;
    *result = (int)lua_tointeger(L, -1);
    lua_settop(L, 0);
    return 0;
}

int script_call_double(ScriptEngine* e, int op, int channel, double value, double* result)
{
    lua_State* L = e->L;
    if (!L || !e->gives[op]) return 1;
    lua_settop(L, 0);
    lua_pushcfunction(L, call_operation);
    lua_pushinteger(L, op);
    lua_pushinteger(L, channel);
    lua_pushnumber(L, value);
    if (call(e, L)) return 1;
    *result = lua_tonumber(L, -1);
    lua_settop(L, 0);
    return 0;
}
