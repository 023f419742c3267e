# 64-bit Windows, x86-64 MinGW-w64 with posix threads (GoogleTest needs std::mutex).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_triple x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
