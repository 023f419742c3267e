// Allocation and the C++ library's error paths, for the drivers on
// Windows, where the C++ runtime is linked into each DLL: the runtime's
// own operator new throws std::bad_alloc, and its std::__throw_* functions
// (which std::string and std::vector call on a length they cannot hold)
// throw too, and either links the runtime's whole exception support into
// the DLL (the unwinder, the exception classes and the demangler of the
// terminate handler: about 250 KB). The kit's code and the devices' are
// built without exceptions, so such a throw would end the process anyway;
// these, found first in the kit's library, end it at once.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void out_of_memory_or_bounds() { std::abort(); }

void* allocate(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p) out_of_memory_or_bounds();
    return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// Every function of the runtime's own file of them, so that it is never
// linked beside these.
namespace std {
void __throw_bad_cast() { out_of_memory_or_bounds(); }
void __throw_bad_alloc() { out_of_memory_or_bounds(); }
void __throw_bad_typeid() { out_of_memory_or_bounds(); }
void __throw_bad_exception() { out_of_memory_or_bounds(); }
void __throw_bad_array_new_length() { out_of_memory_or_bounds(); }
void __throw_logic_error(const char*) { out_of_memory_or_bounds(); }
void __throw_range_error(const char*) { out_of_memory_or_bounds(); }
void __throw_domain_error(const char*) { out_of_memory_or_bounds(); }
void __throw_length_error(const char*) { out_of_memory_or_bounds(); }
void __throw_out_of_range(const char*) { out_of_memory_or_bounds(); }
void __throw_runtime_error(const char*) { out_of_memory_or_bounds(); }
void __throw_overflow_error(const char*) { out_of_memory_or_bounds(); }
void __throw_underflow_error(const char*) { out_of_memory_or_bounds(); }
void __throw_invalid_argument(const char*) { out_of_memory_or_bounds(); }
void __throw_out_of_range_fmt(const char*, ...) { out_of_memory_or_bounds(); }
}  // namespace std
