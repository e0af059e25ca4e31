# Compiler flags that belong to the project's own targets only: warnings and
# sanitizers. Code built from elsewhere keeps its own flags, so a warning of its
# own cannot fail our build and a sanitizer is not half-applied to it: in the
# Windows build GoogleTest from Debian's sources (a folder outside the project)
# and SQLite's amalgamation (a target with the property JICHUAN_THIRD_PARTY).
#
# JICHUAN_WARNINGS_AS_ERRORS and JICHUAN_SANITIZERS come from the presets.

set(JICHUAN_SANITIZERS "" CACHE STRING
    "Sanitizers every project target is built with, as -fsanitize= takes them (e.g. address,undefined)")

# jichuan_apply_target_flags(DIR): the flags on every target defined in DIR and
# the folders below it.
function(jichuan_apply_target_flags dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    jichuan_apply_flags_to(${target})
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${subdir}" NORMALIZE ours)
    if(ours)
      jichuan_apply_target_flags("${subdir}")
    endif()
  endforeach()
endfunction()

function(jichuan_apply_flags_to target)
  get_target_property(type ${target} TYPE)
  get_target_property(third_party ${target} JICHUAN_THIRD_PARTY)
  if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY" OR third_party)
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(JICHUAN_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
  if(JICHUAN_SANITIZERS)
    target_compile_options(${target} PRIVATE -fsanitize=${JICHUAN_SANITIZERS}
                           -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=${JICHUAN_SANITIZERS})
    # A few tests starve the process of resources the sanitizers' runtime needs too.
    target_compile_definitions(${target} PRIVATE JICHUAN_SANITIZED)
  endif()
endfunction()
