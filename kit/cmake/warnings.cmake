# fictif_warnings(<target>): the warning set every target of the project
# uses. With FICTIF_WERROR on (the project's test command sets it), a
# warning fails the build, so that none creeps in.
function(fictif_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
  if(FICTIF_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
