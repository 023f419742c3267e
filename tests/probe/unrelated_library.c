/* A shared library with none of the driver interface in it. */
#ifdef _WIN32
__declspec(dllexport)
#endif
int unrelated_function(int x) { return x + 1; }
