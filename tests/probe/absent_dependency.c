/* A library that a fixture driver imports from, kept where the loader
 * does not look, so that the driver cannot be loaded. */
#if defined(_WIN32)
#  define EXPORT __declspec(dllexport)
#else
#  define EXPORT __attribute__((visibility("default")))
#endif

EXPORT const char* absent_title(void) { return "Appareil d\xE9pendant"; }
