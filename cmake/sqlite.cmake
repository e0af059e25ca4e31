# SQLite for jichuan-search's store, as the target jichuan_sqlite3: Debian's
# libsqlite3 on Linux, which the store itself does not link but loads once a
# store is opened (store/sqlite/sqlite_on_demand.h); the target links it for
# tests. Debian ships no SQLite built for Windows; there the
# library is compiled, statically, from the amalgamation that
# scripts/fetch-debian-sources (run by scripts/install-deps) makes of Debian's
# own sqlite3 source package.
#
# JICHUAN_SQLITE_VERSION is the SQLite version the programs run with, as
# sqlite3_libversion() gives it ("3.40.1"): the Debian package's upstream part.

# jichuan_upstream_version(OUT DEBIAN_VERSION): "3.40.1" of "3.40.1-2+deb12u2"
# (an epoch and the Debian revision dropped).
function(jichuan_upstream_version out debian_version)
  string(REGEX REPLACE "^[0-9]+:" "" version "${debian_version}")
  string(REGEX REPLACE "-[^-]*$" "" version "${version}")
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

if(WIN32)
  set(JICHUAN_SQLITE_AMALGAMATION "${PROJECT_SOURCE_DIR}/build-deps/sqlite/amalgamation" CACHE PATH
      "Folder of sqlite3.c, sqlite3.h and debian-version made from Debian's sqlite3 source package")
  set(amalgamation "${JICHUAN_SQLITE_AMALGAMATION}")
  if(NOT EXISTS "${amalgamation}/sqlite3.c" OR NOT EXISTS "${amalgamation}/debian-version")
    message(FATAL_ERROR "No SQLite amalgamation in ${amalgamation}: run scripts/install-deps, "
                        "which makes it from Debian's sqlite3 source package")
  endif()
  file(STRINGS "${amalgamation}/debian-version" debian_version LIMIT_COUNT 1)
  jichuan_upstream_version(JICHUAN_SQLITE_VERSION "${debian_version}")

  enable_language(C)
  add_library(jichuan_sqlite3 STATIC "${amalgamation}/sqlite3.c")
  # Built with its own flags, not the project's warnings (cmake/target_flags.cmake).
  set_target_properties(jichuan_sqlite3 PROPERTIES JICHUAN_THIRD_PARTY ON)
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    # The C++ code's compiler cache (ccache) serves this one C file too.
    set_target_properties(jichuan_sqlite3 PROPERTIES C_COMPILER_LAUNCHER
                                                     "${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
  # SQLite's defaults, less what a library linked into one program has no use
  # for: no extensions loaded at run time, and a double-quoted word always a
  # name, never taken for a string.
  target_compile_definitions(jichuan_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_DQS=0
                                                     SQLITE_OMIT_LOAD_EXTENSION)
  target_include_directories(jichuan_sqlite3 SYSTEM PUBLIC "${amalgamation}")
else()
  find_package(SQLite3 REQUIRED)
  add_library(jichuan_sqlite3 INTERFACE)
  target_link_libraries(jichuan_sqlite3 INTERFACE SQLite::SQLite3)
  # libsqlite3-dev's header, of the same Debian version as the library.
  set(JICHUAN_SQLITE_VERSION "${SQLite3_VERSION}")
endif()
