/* What a fixture driver written in C needs to export a function of the
 * interface: EXPORT makes it visible, STDCALL gives it the std convention
 * (on 32-bit Windows), IMPORT declares one it takes from another library. */
#ifndef FICTIF_TESTS_FIXTURE_DRIVER_H
#define FICTIF_TESTS_FIXTURE_DRIVER_H

#if defined(_WIN32)
#  define EXPORT __declspec(dllexport)
#  define IMPORT __declspec(dllimport)
#  define STDCALL __stdcall
#else
#  define EXPORT __attribute__((visibility("default")))
#  define IMPORT
#  define STDCALL
#endif

#endif
