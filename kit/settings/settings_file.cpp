// The driver's settings file, read once on first use from beside the
// driver, with the C runtime's fopen (a stream library would cost the
// driver a megabyte).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "declared_settings.h"
#include "driver_file.h"
#include "lock.h"
#include "settings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace fictif::kit {
namespace {

constexpr std::size_t kMaxFileSize = 64 * 1024;
char file_text[kMaxFileSize + 1];
alignas(Settings) unsigned char settings_storage[sizeof(Settings)];
Settings* loaded = nullptr;
constinit Lock detail_lock;
bool detail_built = false;
char detail_text[1024];

// Appends `text` to the NUL-terminated `out` of `capacity` bytes, as much
// as fits. (printf's family would bring the MinGW runtime's own printf.)
void append(char* out, std::size_t capacity, const char* text)
{
    std::size_t n = std::strlen(out);
    while (*text && n + 1 < capacity) out[n++] = *text++;
    out[n] = '\0';
}

void load()
{
    char name[300] = "";
    append(name, sizeof name, driver_stem());
    append(name, sizeof name, ".ini");

    std::size_t size = 0;
    const char* problem = nullptr;
    errno = 0;
    if (std::FILE* file = open_beside_driver(".ini", "rb")) {
        size = std::fread(file_text, 1, sizeof file_text, file);
        if (std::ferror(file)) {
            problem = "cannot be read";
            size = 0;
        } else if (size > kMaxFileSize) {
            problem = "larger than 64 KB: not read";
            size = 0;
        }
        std::fclose(file);
    } else if (errno != ENOENT) {
        problem = "cannot be opened";
    }
    loaded = new (settings_storage) Settings(std::string_view(file_text, size), name, declared_setting_keys());
    if (problem) loaded->add_problem({}, 0, problem);
}

#ifdef _WIN32
INIT_ONCE load_once = INIT_ONCE_STATIC_INIT;
BOOL CALLBACK load_callback(PINIT_ONCE, PVOID, PVOID*)
{
    load();
    return TRUE;
}
void ensure_loaded() { InitOnceExecuteOnce(&load_once, load_callback, nullptr, nullptr); }
#else
pthread_once_t load_once = PTHREAD_ONCE_INIT;
void ensure_loaded() { pthread_once(&load_once, load); }
#endif

}  // namespace

const Settings& settings()
{
    ensure_loaded();
    return *loaded;
}

const char* detail_with_problems(const char* detail)
{
    const char* problems = settings().problems();
    if (!*problems) return detail;
    const LockGuard hold(detail_lock);
    if (!detail_built) {
        append(detail_text, sizeof detail_text, detail);
        append(detail_text, sizeof detail_text, " [");
        append(detail_text, sizeof detail_text, problems);
        append(detail_text, sizeof detail_text, "]");
        detail_built = true;
    }
    return detail_text;
}

}  // namespace fictif::kit
