# The build lays out a complete, runnable program folder:
#   <build>/Velmora/velmora, velmora-cli, DataBase/, DataBase/SQL/, Html/, DemoData/,
#   bin/GeographicLib/, Prg/
set(VELMORA_PROGRAM_DIR "${CMAKE_BINARY_DIR}/Velmora" CACHE INTERNAL "Runnable program folder")
file(MAKE_DIRECTORY "${VELMORA_PROGRAM_DIR}")

# The tests' scratch files go to a folder of this build, so that the suites of
# two builds on one machine never meet in /tmp.
set(VELMORA_TEST_TMPDIR "${CMAKE_BINARY_DIR}/test-tmp" CACHE INTERNAL "Scratch folder of the tests")
file(MAKE_DIRECTORY "${VELMORA_TEST_TMPDIR}")

# Puts an executable target into the program folder.
function(velmora_program_executable target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VELMORA_PROGRAM_DIR}")
endfunction()

# One GoogleTest executable per module, registered with CTest.
function(velmora_gtest target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    VELMORA_SHARED_DIR="${VELMORA_SHARED_DIR}"
    VELMORA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    VELMORA_PROGRAM_DIR="${VELMORA_PROGRAM_DIR}")
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  velmora_warnings(${target})
  include(GoogleTest)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
                       ENVIRONMENT "TMPDIR=${VELMORA_TEST_TMPDIR}")
endfunction()
