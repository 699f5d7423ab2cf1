# Warning flags for every target of the project. GCC warns about a local that
# shadows another local; clang (the fuzz builds) has no such narrow form.
function(velmora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
                                           -Wno-unused-parameter)
endfunction()
