# Lua 5.4 for the scripted device, from Debian's lua5.4 source package,
# which tools/setup.sh unpacks into build/sources/lua5.4: the same sources
# on every target, compiled once per build folder as C, with the flags of
# its own, and with our number code in place of the C runtime's
# (devices/fictif_lua/lua_numbers.h, which Lua includes through
# lua/lua_user.h as LUA_USER_H). lvm.c and lstrlib.c are compiled from
# copies that lua/lvm-budget.patch and lua/lstrlib-budget.patch make at
# build time: the VM counts its jumps and calls, and the pattern matcher its
# work, against the time budget of a script's call.
set(FICTIF_LUA_SOURCE_DIR ${PROJECT_SOURCE_DIR}/build/sources/lua5.4/src CACHE PATH "Lua 5.4's sources")
if(NOT EXISTS ${FICTIF_LUA_SOURCE_DIR}/lapi.c)
  message(FATAL_ERROR "no Lua sources in ${FICTIF_LUA_SOURCE_DIR}: run tools/setup.sh "
                      "(or tools/fetch-source.sh lua5.4)")
endif()
# The core and the libraries a script may use; not the interpreters, and
# not io, os, package or debug, which the sandbox leaves out.
set(lua_files lapi lcode lctype ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes lparser lstate
  lstring ltable ltm lundump lzio lauxlib lbaselib lcorolib lmathlib ltablib lutf8lib)
list(TRANSFORM lua_files PREPEND ${FICTIF_LUA_SOURCE_DIR}/)
list(TRANSFORM lua_files APPEND .c)
set(lua_device ${PROJECT_SOURCE_DIR}/devices/fictif_lua)
find_program(FICTIF_PATCH patch REQUIRED)
foreach(patched lvm lstrlib)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/lua_patched/${patched}.c)
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/lua_patched
    COMMAND ${FICTIF_PATCH} --quiet --forward --output=${copy} ${FICTIF_LUA_SOURCE_DIR}/${patched}.c
            --input=${lua_device}/lua/${patched}-budget.patch
    DEPENDS ${FICTIF_LUA_SOURCE_DIR}/${patched}.c ${lua_device}/lua/${patched}-budget.patch
    COMMENT "Patching Lua's ${patched}.c to count its work against the budget")
  list(APPEND lua_files ${copy})
endforeach()
add_library(fictif_lua_engine STATIC ${lua_files} ${lua_device}/script_engine.c ${lua_device}/script_helpers.c)
target_include_directories(fictif_lua_engine SYSTEM PUBLIC ${FICTIF_LUA_SOURCE_DIR})
# Debian's luaconf.h includes lua5.4-deb-multiarch.h outside Windows; the
# project gives its own, so that no -dev package of Lua is needed.
target_include_directories(fictif_lua_engine SYSTEM PUBLIC ${lua_device}/lua)
target_include_directories(fictif_lua_engine PUBLIC ${lua_device})
# The kit's monotonic clock, which the time budget reads.
target_include_directories(fictif_lua_engine PRIVATE ${FICTIF_KIT_DIR}/device)
target_compile_definitions(fictif_lua_engine PUBLIC LUA_USER_H="lua_user.h")
set_target_properties(fictif_lua_engine PROPERTIES POSITION_INDEPENDENT_CODE ON C_VISIBILITY_PRESET hidden
  C_STANDARD 99 C_EXTENSIONS ON)
# Lua's own code keeps its authors' warnings; the engine's, the project's.
# The same arithmetic on every target: no contraction into fused
# multiply-adds, whatever the compiler's default.
target_compile_options(fictif_lua_engine PRIVATE -O2 -ffp-contract=off)
set_source_files_properties(${lua_files} PROPERTIES COMPILE_OPTIONS -w)
# The compiler of scripts runs once per load: compiled for size.
set(lua_compiler_files ${lua_files})
list(FILTER lua_compiler_files INCLUDE REGEX "/l(parser|code|lex|undump|dump)\\.c$")
set_source_files_properties(${lua_compiler_files} PROPERTIES COMPILE_OPTIONS "-w;-Os")
set_source_files_properties(${lua_device}/script_engine.c ${lua_device}/script_helpers.c PROPERTIES
  COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow;$<$<BOOL:${FICTIF_WERROR}>:-Werror>")
target_compile_options(fictif_lua_engine PRIVATE ${FICTIF_KIT_COMPILE_OPTIONS})
