# Precompiled headers. Even in batches, a good part of each compile of the game and the tests is
# reading and instantiating the same system headers: the standard library, glm and, in the tests,
# GoogleTest and gmock. They are compiled once for the libraries and once for the test programs, and
# every target of the same compile flags reads them from there.
#
# A precompiled header is only valid for the flags it was made with (g++ refuses it under
# -Winvalid-pch, clang with an error), so there is one owner per set of flags: the libraries at the
# build type's optimisation, the test programs at -O0. Include directories may differ between the
# users, as only system headers are precompiled. Fuzzers and benchmarks compile one source each and
# go without.
option(GD_PCH "Compile the libraries and tests with precompiled system headers" ON)

# The standard headers most of the game's sources include, and glm.
set(GD_PCH_HEADERS
    <algorithm>
    <array>
    <chrono>
    <cmath>
    <cstddef>
    <cstdint>
    <cstdio>
    <cstdlib>
    <cstring>
    <filesystem>
    <functional>
    <limits>
    <map>
    <memory>
    <optional>
    <sstream>
    <string>
    <string_view>
    <unordered_map>
    <utility>
    <vector>
    <glm/glm.hpp>
    <glm/gtc/quaternion.hpp>)

# gd_pch_owner(name [OPTIONS option...] [LINK library...] [HEADERS header...]): an object library of
# no code of its own that makes the precompiled header for targets compiled with the directory's flags
# plus OPTIONS and the usage requirements of LINK; HEADERS come on top of GD_PCH_HEADERS.
function(gd_pch_owner name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "OPTIONS;LINK;HEADERS")
  if(NOT GD_PCH)
    return()
  endif()
  set(source "${CMAKE_BINARY_DIR}/pch/${name}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// Only the precompiled header of ${name}.\n")
  add_library(${name} OBJECT "${source}")
  target_compile_options(${name} PRIVATE ${arg_OPTIONS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # A header with the time it was made in it differs in every build folder, and so would every
    # object's ccache key.
    target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
  target_link_libraries(${name} PRIVATE ${arg_LINK})
  target_precompile_headers(${name} PRIVATE ${GD_PCH_HEADERS} ${arg_HEADERS})
endfunction()

# gd_pch(target owner): `target` compiles with the precompiled header of `owner`, whose flags it must
# have.
function(gd_pch target owner)
  if(GD_PCH)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()
