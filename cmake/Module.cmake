# A headless core module: src/<name>/*.cpp become the static library
# velmora_<name> (an interface library while the folder has no sources yet),
# with the include root "src" and the project's warnings.
#
#   velmora_module(<name>
#     [DEPENDS module…]           modules its headers use (passed on to users)
#     [PRIVATE_DEPENDS module…]   modules only its sources use
#     [LIBS target…]              outside libraries its headers use
#     [PRIVATE_LIBS target…])     outside libraries only its sources use
#
# A module links exactly what it declares; tests/architecture checks that no
# core module reaches for Qt or the desktop program.
function(velmora_module name)
  cmake_parse_arguments(arg "" "" "DEPENDS;PRIVATE_DEPENDS;LIBS;PRIVATE_LIBS" ${ARGN})
  set(target velmora_${name})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(TRANSFORM arg_DEPENDS PREPEND velmora_)
  list(TRANSFORM arg_PRIVATE_DEPENDS PREPEND velmora_)
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${target} PUBLIC ${arg_DEPENDS} ${arg_LIBS} PRIVATE ${arg_PRIVATE_DEPENDS} ${arg_PRIVATE_LIBS})
    velmora_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${target} INTERFACE ${arg_DEPENDS} ${arg_LIBS})
  endif()
endfunction()
