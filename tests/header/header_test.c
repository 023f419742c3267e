/* A C99 host built against fictif.h and linked to the library (its import
 * library on Windows): every function is called through the declaration
 * the header gives, so the header, the names the compiler derives from it
 * and the export table must agree. */
#include <stdio.h>
#include <string.h>

static int failures;

#define CHECK(condition)                                                       \
    do {                                                                       \
        if (!(condition)) {                                                    \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition);   \
            ++failures;                                                        \
        }                                                                      \
    } while (0)

#define SAME(a, b) (strcmp((a), (b)) == 0)

#include "every_function_checks.h"

int main(void)
{
    /* The header states the version the build gave the library. */
    CHECK(FICTIF_VERSION_NUMBER == PROJECT_VERSION_NUMBER);
    std_operations();
    c_operations();
    if (failures) {
        fprintf(stderr, "%d checks failed\n", failures);
        return 1;
    }
    puts("header, decoration and exports agree");
    return 0;
}
