/* The Lua side of the scripted device, in C: a sandboxed state, the script
 * loaded into it and checked, and the calls of its operations. Every use of
 * the Lua API that may raise an error happens inside a protected call, so
 * that an error in the script unwinds (longjmp) through C frames only and
 * comes back as a status and a message; the C++ code above holds none of
 * its objects across it. An error is shown at the innermost line of the
 * script's own files, naming the helper it was raised in. Every call, the
 * pattern matcher's work included, is cut once it has run for the budget,
 * and no pcall of the script's can catch the cut. One thread at a time
 * (the device's lock). */
#ifndef FICTIF_LUA_SCRIPT_ENGINE_H
#define FICTIF_LUA_SCRIPT_ENGINE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The operations a script may give, as the fields of its table. */
enum ScriptOperation { SCRIPT_EA, SCRIPT_EAD, SCRIPT_SA, SCRIPT_SAD, SCRIPT_RSA, SCRIPT_RSAD,
                       SCRIPT_EB, SCRIPT_SB, SCRIPT_RSB, SCRIPT_OPERATION_COUNT };
/* The kinds of channel, as the script's lists. */
enum ScriptKind { SCRIPT_ANALOG_INPUTS, SCRIPT_ANALOG_OUTPUTS, SCRIPT_BINARY_INPUTS, SCRIPT_RELAYS, SCRIPT_KIND_COUNT };

enum { SCRIPT_MOST_CHANNELS = 256, SCRIPT_ERROR_SIZE = 400 };

/* What the host side gives the engine: the text of a module beside the
 * script, for require (malloc'd, or NULL if there is none). */
typedef char* (*ScriptReadModule)(void* context, const char* name, size_t* length);

typedef struct ScriptEngine ScriptEngine;

/* A new engine whose state may use at most `memory_limit` bytes and whose
 * every call may run for at most `budget_seconds`; NULL if none could be
 * made. */
ScriptEngine* script_engine_new(size_t memory_limit, double budget_seconds, ScriptReadModule read_module,
                                void* context);
void script_engine_free(ScriptEngine* engine);

/* Runs the script `source` (UTF-8 text; `name` is its file's name, for
 * messages) in a fresh state and checks the table it returns. 0 when it
 * loads; otherwise the engine holds no script and script_error says why. */
int script_load(ScriptEngine* engine, const char* source, size_t length, const char* name);
const char* script_error(const ScriptEngine* engine);

/* The loaded script's description, valid until the next load or call. */
const char* script_title(const ScriptEngine* engine);
const char* script_detail(const ScriptEngine* engine);
int script_channel_count(const ScriptEngine* engine, int kind);
const char* script_channel_name(const ScriptEngine* engine, int kind, int channel);
int script_gives(const ScriptEngine* engine, int operation);

/* Calls an operation the script gives: 0 and its result in *result, or
 * non-zero when it failed: an error, the budget spent, or a result of the
 * wrong kind (script_error says how and where). The script stays loaded,
 * its state as the failed call left it, and its other operations and the
 * next call go on. `value` is ignored by the readings. A binary input and a
 * relay's state answer false or true, 0 or 1; another number fails. The
 * int operations (ea, sa, rsa, eb, sb, rsb) take and give ints, which a
 * double holds exactly. */
int script_call(ScriptEngine* engine, int operation, int channel, double value, double* result);

#ifdef __cplusplus
}
#endif

#endif
