/* A host built the way Visual Studio users build one: fictif.h with
 * __declspec(dllimport), linked to an import library made from the shipped
 * fictif.def, with Microsoft's ABI (clang and lld-link here). No C runtime:
 * its own entry point, kernel32 through an import library made the same way.
 * Every function is called with its declared convention, its result checked,
 * and the stack pointer compared before and after each call. */
#include "fictif.h"

typedef void* HANDLE;
__declspec(dllimport) HANDLE __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

/* The compiler's marker that floating-point code is present. */
int _fltused = 1;

static int failures, checks;

static void write_text(const char* text)
{
    unsigned long n = 0, written = 0;
    while (text[n]) ++n;
    WriteFile(GetStdHandle((unsigned long)-11), text, n, &written, 0);
}

static void write_number(int value)
{
    char digits[16];
    int i = 15;
    digits[i] = '\0';
    do {
        digits[--i] = (char)('0' + value % 10);
        value /= 10;
    } while (value && i > 0);
    write_text(digits + i);
}

static int same(const char* a, const char* b)
{
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

static void* stack_pointer(void)
{
    void* sp;
#if defined(_M_IX86) || defined(__i386__)
    __asm__ volatile("movl %%esp, %0" : "=r"(sp));
#else
    __asm__ volatile("movq %%rsp, %0" : "=r"(sp));
#endif
    return sp;
}

static void fail(int line, const char* what)
{
    write_text("every_function_checks.h:");
    write_number(line);
    write_text(": ");
    write_text(what);
    write_text("\n");
    ++failures;
}

#define CHECK(condition)                                           \
    do {                                                           \
        void* before = stack_pointer();                            \
        const int ok = (condition);                                \
        void* after = stack_pointer();                             \
        ++checks;                                                  \
        if (!ok) fail(__LINE__, #condition);                       \
        if (before != after) fail(__LINE__, "stack unbalanced");   \
    } while (0)
#define SAME(a, b) same((a), (b))

#include "every_function_checks.h"

void mainCRTStartup(void)
{
    std_operations();
    c_operations();
    if (failures) {
        write_number(failures);
        write_text(" checks failed\n");
        ExitProcess(1);
    }
    write_text("MSVC-ABI host: ");
    write_number(checks);
    write_text(" checks of every function hold, stack balanced\n");
    ExitProcess(0);
}
