# Each folder of src/ is a library that sees only its own headers and those of the libraries it
# links. A folder's headers are reached through an include root of its own, a folder in the build
# tree holding one link to the source folder ("layers/platform_core/platform/core"), so
# `#include "garage/x.h"` from a library that does not link the garage fails to compile instead of
# quietly running back up the layers. scripts/check-layers names such lines and the rule.

# gd_include_root(target folder): `target` (and what links it) sees src/<folder> as "<folder>/...".
function(gd_include_root target folder)
  string(REPLACE "/" "_" flat "${folder}")
  set(root "${CMAKE_BINARY_DIR}/layers/${flat}")
  if(NOT IS_SYMLINK "${root}/${folder}")
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "$<BUILD_INTERFACE:${root}>")
endfunction()

# gd_folder_library(name folder SOURCES source... DEPENDS library...): a static library of one
# folder's sources, with its include root and the libraries below it that it uses.
function(gd_folder_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;DEPENDS")
  add_library(${name} STATIC ${arg_SOURCES})
  gd_include_root(${name} ${folder})
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS})
  gd_pch(${name} gd_pch_lib)
endfunction()
