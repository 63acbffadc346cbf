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
  add_library(gd_keep_modules OBJECT ${CMAKE_CURRENT_LIST_DIR}/keep_modules.c)
  link_libraries(gd_keep_modules)
  # ctest reads this file before it runs any test of the build, so a plain `ctest` here, and the
  # game binary that the script tests start, all run with the suppressions and options.
  set(GD_SANITIZER_DIR ${CMAKE_CURRENT_LIST_DIR})
  # intercept_tls_get_addr=0: clang 14's runtime guesses the bounds of a library's dynamic TLS
  # block from its address alone. One that malloc happens to place 16 bytes past a 4 KiB boundary
  # it takes for glibc 2.19's layout, and reads the allocator's own chunk header in front of it as
  # a start and a size (seen: 0x33d4 and 0x1800001102). The GL driver's LLVM keeps a 24-byte block
  # on the main thread, so whenever the heap put it there, the leak check at exit scanned that
  # "range" and its tracer died on the first unmapped page ("Tracer caught signal 11"). Without
  # the interception nothing is lost on glibc: LeakSanitizer still reaches those blocks, and what
  # they point to, through glibc's own table of them, which hangs off the thread's static TLS.
  set(GD_SANITIZER_ASAN_OPTIONS
      "detect_leaks=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/test_env.cmake.in ${CMAKE_BINARY_DIR}/sanitizer_env.cmake @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/sanitizer_env.cmake)
endif()

if(GD_FUZZ)
  # Coverage feedback for libFuzzer from the game code the fuzzers drive; only the fuzz targets
  # themselves link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
