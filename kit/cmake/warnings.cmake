# fictif_warnings(<target>): the warning set every target of the project uses.
function(fictif_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
endfunction()
