/* fictif.now, the seeded noise (xoshiro256** seeded by splitmix64, and
 * Gaussian values by Marsaglia's polar method over a logarithm of our own:
 * only +, -, *, / and sqrt, each correctly rounded, so one seed gives the
 * same bits on every target), and, in Lua, clamp, quantize and lag. */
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
    "local Lag = {}\n"
    "Lag.__index = Lag\n"
    "function Lag:get()\n"
    "  local elapsed = fictif.now() - self.since\n"
    "  if elapsed < 0 then elapsed = 0 end\n"
    "  return self.target + (self.start - self.target) * math.exp(-elapsed / self.tau)\n"
    "end\n"
    "function Lag:set(target)\n"
    "  self.start, self.since, self.target = self:get(), fictif.now(), target\n"
    "end\n"
    "function fictif.lag(tau, start)\n"
    "  start = start or 0\n"
    "  return setmetatable({tau = tau, start = start, target = start, since = fictif.now()}, Lag)\n"
    "end\n";

void open_script_helpers(lua_State* L)
{
    static const luaL_Reg functions[] = {
        {"now", helper_now}, {"seed", helper_seed}, {"uniform", helper_uniform}, {"gauss", helper_gauss}, {NULL, NULL},
    };
    lua_createtable(L, 0, 8);
    const int table = lua_gettop(L);
    Helpers* h = (Helpers*)lua_newuserdatauv(L, sizeof(Helpers), 0);
    seed_with(h, 0);
    h->loaded_at = fictif_monotonic_seconds();
    luaL_setfuncs(L, functions, 1);  /* each with the helpers' state */
    if (luaL_loadbufferx(L, kLuaHelpers, sizeof kLuaHelpers - 1, "=fictif", "t") != LUA_OK) lua_error(L);
    lua_pushvalue(L, table);
    lua_call(L, 1, 0);
}
