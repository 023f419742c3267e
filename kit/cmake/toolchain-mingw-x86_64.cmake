# 64-bit Windows, x86-64 MinGW-w64 with posix threads (GoogleTest needs std::mutex).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_triple x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# 64-bit programs run in Wine's 64-bit loader itself. Debian's `wine` starts
# the 32-bit loader, which hands a 64-bit program on through start.exe: one
# more Windows process for every start, and under load one that fails to
# start the program ("ShellExecuteEx failed: Internal error").
if(EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
endif()
