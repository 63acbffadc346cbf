# Compiler flags and test environment for GD_SANITIZE and GD_FUZZ builds.
if(GD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "GD_FUZZ needs clang: libFuzzer is part of clang's runtime")
  endif()
  set(GD_SANITIZE ON)
endif()

if(GD_SANITIZE)
  # A report stops the program: a UB finding that only prints would pass the test that hit it.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Every program keeps its libraries loaded and carries the options that must always hold.
  add_library(gd_sanitizer_support OBJECT ${CMAKE_CURRENT_LIST_DIR}/keep_modules.c
                                         ${CMAKE_CURRENT_LIST_DIR}/default_options.c)
  link_libraries(gd_sanitizer_support)
  # ctest reads this file before it runs any test of the build, so a plain `ctest` here, and the
  # game binary that the script tests start, all run with the suppressions and options.
  set(GD_SANITIZER_DIR ${CMAKE_CURRENT_LIST_DIR})
  set(GD_SANITIZER_ASAN_OPTIONS "detect_leaks=1:check_initialization_order=1:strict_init_order=1")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/test_env.cmake.in ${CMAKE_BINARY_DIR}/sanitizer_env.cmake @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/sanitizer_env.cmake)
endif()

if(GD_FUZZ)
  # Coverage feedback for libFuzzer. By default only the code the fuzzers aim at gets it (see
  # tests/fuzz/CMakeLists.txt): instrumenting the whole game costs the test command about a ninth of
  # its CPU time, and the rest of the game still runs under the sanitizers. A long fuzzing run turns
  # this on to let the game's own branches guide the fuzzers too.
  option(GD_FUZZ_WHOLE_GAME "Coverage feedback from every library, not only the fuzzed ones" OFF)
  if(GD_FUZZ_WHOLE_GAME)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()
