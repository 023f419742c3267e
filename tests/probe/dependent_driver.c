/* A driver whose title comes from another library, absent_dependency,
 * which the loader cannot find. */
#if defined(_WIN32)
#  define EXPORT __declspec(dllexport)
#  define IMPORT __declspec(dllimport)
#  define STDCALL __stdcall
#else
#  define EXPORT __attribute__((visibility("default")))
#  define IMPORT
#  define STDCALL
#endif

IMPORT const char* absent_title(void);

EXPORT const char* STDCALL stdtitre(void) { return absent_title(); }
