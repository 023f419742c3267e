/* fictif.now, the seeded noise (xoshiro256** seeded by splitmix64, and
 * Gaussian values by Marsaglia's polar method over a logarithm of our own:
 * only +, -, *, / and sqrt, each correctly rounded, so one seed gives the
 * same bits on every target), the lag, and, in Lua, clamp and quantize. */
#include "script_helpers.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "lauxlib.h"
#include "monotonic_ticks.h"
#include "script_engine.h"

typedef struct {
    uint64_t state[4];
    double loaded_at;  /* the clock when the script was loaded */
} Helpers;

static uint64_t rotate_left(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

static uint64_t next_bits(Helpers* h)
{
    uint64_t* s = h->state;
    const uint64_t result = rotate_left(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotate_left(s[3], 45);
    return result;
}

static void seed_with(Helpers* h, uint64_t seed)
{
    for (int i = 0; i < 4; ++i) {
        uint64_t z = (seed += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        h->state[i] = z ^ (z >> 31);
    }
}

/* In [0, 1), a multiple of 2^-53. */
static double next_unit(Helpers* h) { return (double)(next_bits(h) >> 11) * (1.0 / 9007199254740992.0); }

/* ln(x) for 0 < x < 1 (a normal double): x = m 2^e with m in [sqrt(1/2),
 * sqrt(2)), ln m = 2 atanh((m - 1)/(m + 1)) by its series, to about an ulp.
 * The same operations in the same order on every target. */
static double portable_log(double x)
{
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    int e = (int)((bits >> 52) & 0x7FF) - 1023;
    bits = (bits & 0x000FFFFFFFFFFFFFu) | 0x3FF0000000000000u;  /* m in [1, 2) */
    double m;
    memcpy(&m, &bits, sizeof m);
    if (m > 1.4142135623730951) {
        m *= 0.5;
        e += 1;
    }
    const double t = (m - 1.0) / (m + 1.0);
    const double t2 = t * t;
    double series = 1.0 / 23.0;
    for (int k = 21; k >= 1; k -= 2) series = series * t2 + 1.0 / (double)k;
    const double ln2_high = 6.93147180369123816490e-01, ln2_low = 1.90821492927058770002e-10;
    return (double)e * ln2_high + ((double)e * ln2_low + 2.0 * t * series);
}

static Helpers* helpers_of(lua_State* L) { return (Helpers*)lua_touserdata(L, lua_upvalueindex(1)); }

static int helper_now(lua_State* L)
{
    lua_pushnumber(L, fictif_monotonic_seconds() - helpers_of(L)->loaded_at);
    return 1;
}

static int helper_seed(lua_State* L)
{
    seed_with(helpers_of(L), (uint64_t)luaL_checkinteger(L, 1));
    return 0;
}

static int helper_uniform(lua_State* L)
{
    const double a = luaL_optnumber(L, 1, 0.0), b = luaL_optnumber(L, 2, 1.0);
    lua_pushnumber(L, a + (b - a) * next_unit(helpers_of(L)));
    return 1;
}

static int helper_gauss(lua_State* L)
{
    const double sigma = luaL_optnumber(L, 1, 1.0);
    Helpers* h = helpers_of(L);
    double u, v, s;
    do {
        u = 2.0 * next_unit(h) - 1.0;
        v = 2.0 * next_unit(h) - 1.0;
        s = u * u + v * v;
    } while (!(s > 0x1p-1000 && s < 1.0));
    lua_pushnumber(L, sigma * u * sqrt(-2.0 * portable_log(s) / s));
    return 1;
}

/* fictif.lag and its methods, in C for the cost of a reading: a lag is a
 * full userdata of its own metatable, holding its time constant, the value
 * it started from at its last set, its target and when that was (on
 * fictif.now's clock). Upvalues: the fictif table, the helpers' state, the
 * name "now" and the lag's metatable. */
typedef struct {
    double tau, start, target, since;
    /* The helpers' state, kept alive by the methods' upvalues, which the
     * lag's metatable holds. */
    const Helpers* helpers;
    uint32_t tag;  /* kLagTag */
} Lag;
static const uint32_t kLagTag = 0x6C616721u;
enum { LAG_FICTIF = 1, LAG_HELPERS, LAG_NOW, LAG_META, LAG_UPVALUES = LAG_META };

/* fictif.now(), or the script's own if it replaced it. */
static double lag_now(lua_State* L, const Helpers* h)
{
    lua_pushvalue(L, lua_upvalueindex(LAG_NOW));
    if (lua_rawget(L, lua_upvalueindex(LAG_FICTIF)) == LUA_TFUNCTION && lua_tocfunction(L, -1) == helper_now) {
        lua_pop(L, 1);
        return fictif_monotonic_seconds() - h->loaded_at;
    }
    lua_call(L, 0, 1);
    int is_number;
    const double now = lua_tonumberx(L, -1, &is_number);
    if (!is_number) luaL_error(L, "fictif.now returned %s, not a number", luaL_typename(L, -1));
    lua_pop(L, 1);
    return now;
}

/* The lag at index 1. A lag is the one full userdata a script can reach
 * (it has no io, no debug library, and the helpers' state is only an
 * upvalue), so its size and tag tell it. */
static Lag* lag_at(lua_State* L)
{
    Lag* lag = (Lag*)lua_touserdata(L, 1);
    if (lua_type(L, 1) != LUA_TUSERDATA || lua_rawlen(L, 1) != sizeof(Lag) || lag->tag != kLagTag) {
        luaL_typeerror(L, 1, "fictif.lag");
    }
    return lag;
}

/* Its value now: exact between two sets. */
static double lag_value(lua_State* L, const Lag* lag)
{
    double elapsed = lag_now(L, lag->helpers) - lag->since;
    if (elapsed < 0) elapsed = 0;
    return lag->target + (lag->start - lag->target) * exp(-elapsed / lag->tau);
}

/* fictif.lag(tau [, start]): a first-order lag of time constant tau
 * seconds, at start (0 by default) from now on. */
static int lag_new(lua_State* L)
{
    const double tau = luaL_checknumber(L, 1), start = luaL_optnumber(L, 2, 0.0);
    Lag* lag = (Lag*)lua_newuserdatauv(L, sizeof(Lag), 0);
    lag->tag = kLagTag;
    lag->tau = tau;
    lag->start = lag->target = start;
    lag->helpers = (const Helpers*)lua_touserdata(L, lua_upvalueindex(LAG_HELPERS));
    lag->since = lag_now(L, lag->helpers);
    lua_pushvalue(L, lua_upvalueindex(LAG_META));
    lua_setmetatable(L, -2);
    return 1;
}

/* lag:get(): its value now. */
static int lag_get(lua_State* L)
{
    lua_pushnumber(L, lag_value(L, lag_at(L)));
    return 1;
}

/* lag:set(target): towards target from its value now. */
static int lag_set(lua_State* L)
{
    Lag* lag = lag_at(L);
    const double target = luaL_checknumber(L, 2);
    lag->start = lag_value(L, lag);
    lag->since = lag_now(L, lag->helpers);
    lag->target = target;
    return 0;
}

/* The helpers written in Lua, given the table as their chunk's argument.
 * NaN is neither above nor below anything: clamp and quantize give lo for
 * it, so that a NaN never sticks in a device's state. */
static const char kLuaHelpers[] =
    "local fictif = ...\n"
    "function fictif.clamp(x, lo, hi)\n"
    "  if x > hi then return hi elseif x >= lo then return x else return lo end\n"
    "end\n"
    "function fictif.quantize(x, bits, lo, hi)\n"
    "  local top = (1 << bits) - 1\n"
    "  local n = (x - lo) / (hi - lo) * top + 0.5\n"
    "  if not (n > 0) then n = 0 elseif n >= top then n = top else n = math.floor(n) end\n"
    "  return lo + n * (hi - lo) / top, math.tointeger(n)\n"
    "end\n"
    ;

void open_script_helpers(lua_State* L)
{
    static const luaL_Reg functions[] = {
        {"now", helper_now}, {"seed", helper_seed}, {"uniform", helper_uniform}, {"gauss", helper_gauss}, {NULL, NULL},
    };
    Helpers* h = (Helpers*)lua_newuserdatauv(L, sizeof(Helpers), 0);
    const int helpers = lua_gettop(L);
    seed_with(h, 0);
    h->loaded_at = fictif_monotonic_seconds();
    lua_createtable(L, 0, 8);
    const int table = lua_gettop(L);
    lua_pushvalue(L, helpers);
    luaL_setfuncs(L, functions, 1);  /* each with the helpers' state */
    lua_createtable(L, 0, 4);  /* the lag's metatable, its own __index */
    const int meta = lua_gettop(L);
    lua_pushvalue(L, meta);
    lua_setfield(L, meta, "__index");
    lua_pushliteral(L, "fictif.lag");
    lua_setfield(L, meta, "__name");
    static const luaL_Reg lag_functions[] = {{"lag", lag_new}, {"get", lag_get}, {"set", lag_set}};
    for (int f = 0; f < 3; ++f) {
        lua_pushvalue(L, table);
        lua_pushvalue(L, helpers);
        lua_pushliteral(L, "now");
        lua_pushvalue(L, meta);
        lua_pushcclosure(L, lag_functions[f].func, LAG_UPVALUES);
        lua_setfield(L, f == 0 ? table : meta, lag_functions[f].name);
    }
    if (luaL_loadbufferx(L, kLuaHelpers, sizeof kLuaHelpers - 1, "=fictif", "t") != LUA_OK) lua_error(L);
    lua_pushvalue(L, table);
    lua_call(L, 1, 0);
    lua_settop(L, table);
    lua_remove(L, helpers);  /* the table alone left on the stack */
}
