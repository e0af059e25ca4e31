# What the Windows build needs beyond the common settings: Boost as headers
# only, the Windows version Boost.Asio builds for, and, when cross-built, Wine
# to run the test programs.

# Windows 7 and later.
add_compile_definitions(_WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX)
if(MINGW)
  # The header-heavy fetch code outgrows the default object format's sections.
  add_compile_options(-Wa,-mbig-obj)
endif()

# Boost is header-only here. The cross compiler must see the boost/ headers and
# nothing else of the host's include folder, so they are reached through a
# folder that holds only a link to them.
set(JICHUAN_BOOST_HEADERS "/usr/include/boost" CACHE PATH
    "The host's boost/ header folder, used header-only by the Windows build")
if(NOT EXISTS "${JICHUAN_BOOST_HEADERS}/version.hpp")
  message(FATAL_ERROR "No Boost headers at ${JICHUAN_BOOST_HEADERS} (Debian package libboost-dev)")
endif()
set(boost_include "${CMAKE_BINARY_DIR}/boost-include")
file(MAKE_DIRECTORY "${boost_include}")
file(CREATE_LINK "${JICHUAN_BOOST_HEADERS}" "${boost_include}/boost" SYMBOLIC)
# find_package(Boost) takes the folder as given and makes Boost::headers of it.
set(Boost_NO_BOOST_CMAKE ON)
set(Boost_INCLUDE_DIR "${boost_include}" CACHE PATH "Folder holding only the boost/ headers" FORCE)

# Resource files made from the project's version number, in one folder from
# which the programs' .rc files read them: version_info.rc, which each
# includes last, here; win32/ adds the window's manifest.
set(JICHUAN_RESOURCE_DIR "${CMAKE_BINARY_DIR}/resources")
configure_file("${CMAKE_CURRENT_LIST_DIR}/version_info.rc.in" "${JICHUAN_RESOURCE_DIR}/version_info.rc"
               @ONLY)

# jichuan_made_resources(RC_FILE MADE...): lets RC_FILE, a source of the
# calling folder, read the files MADE of JICHUAN_RESOURCE_DIR, and makes it
# again when one of them changes (windres tells no files it read).
function(jichuan_made_resources rc_file)
  list(TRANSFORM ARGN PREPEND "${JICHUAN_RESOURCE_DIR}/" OUTPUT_VARIABLE made)
  set_source_files_properties(${rc_file} PROPERTIES INCLUDE_DIRECTORIES "${JICHUAN_RESOURCE_DIR}"
                              OBJECT_DEPENDS "${made}")
endfunction()

if(CMAKE_CROSSCOMPILING)
  # Debian keeps wine64 and wineserver in Wine's own folder, off PATH.
  find_program(JICHUAN_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(JICHUAN_WINE64 wine64)
  if(NOT JICHUAN_WINE64)
    message(FATAL_ERROR "wine64 not found (Debian package wine64): the tests cannot run")
  endif()
  get_filename_component(JICHUAN_WINE_DIR "${JICHUAN_WINE64}" DIRECTORY)
  set(JICHUAN_WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.in" "${CMAKE_BINARY_DIR}/wine-run" @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")
endif()
