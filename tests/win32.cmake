# The Win32 window, in process under Wine's null graphics driver.
if(NOT TARGET jichuan_win32)
  return()
endif()

if(CMAKE_CROSSCOMPILING)
  set(JICHUAN_WINE_WINDOW_PREFIX "${CMAKE_BINARY_DIR}/wineprefix-window")
  # wine-window-run under code page 936, wine-window-run-english under 1252.
  foreach(runner_locale "wine-window-run=zh_CN.UTF-8" "wine-window-run-english=en_US.UTF-8")
    string(REPLACE "=" ";" runner_locale "${runner_locale}")
    list(GET runner_locale 0 runner)
    list(GET runner_locale 1 JICHUAN_WINE_WINDOW_LOCALE)
    configure_file("${PROJECT_SOURCE_DIR}/cmake/wine-window-run.in" "${CMAKE_BINARY_DIR}/${runner}"
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                          GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
  add_test(NAME window_emulator_stop COMMAND "${CMAKE_BINARY_DIR}/wine-window-run" --stop)
  # Ended with the other Windows tests' emulator, whose fixture also starts nginx.
  set_tests_properties(window_emulator_stop PROPERTIES FIXTURES_CLEANUP emulator)
endif()

# The window tests' programs take the window's manifest.
jichuan_made_resources(jichuan_window_test.rc jichuan.manifest)

# Keys and clicks queued by the system, for the window tests.
add_library(jichuan_system_input STATIC system_input.cpp)
target_include_directories(jichuan_system_input PUBLIC ${PROJECT_SOURCE_DIR})

# jichuan_window_test(NAME SOURCES...): one GoogleTest program of window tests,
# run by wine-window-run, or by the runner that JICHUAN_WINDOW_RUNNER names.
function(jichuan_window_test name)
  if(NOT JICHUAN_WINDOW_RUNNER)
    set(JICHUAN_WINDOW_RUNNER wine-window-run)
  endif()
  add_executable(${name} ${ARGN} jichuan_window_test.rc)
  target_link_libraries(${name} PRIVATE jichuan_win32 jichuan_system_input GTest::gtest
                                        GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(CMAKE_CROSSCOMPILING)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/${JICHUAN_WINDOW_RUNNER}")
    # One at a time: they share the prefix's desktop, whose active window,
    # pointer and keyboard some of them move.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                         PROPERTIES FIXTURES_REQUIRED emulator
                                    ENVIRONMENT "JICHUAN_NGINX_SPOOL=${nginx_spool}"
                                    RESOURCE_LOCK window_desktop)
  else()
    gtest_discover_tests(${name} NO_PRETTY_VALUES)
  endif()
endfunction()

jichuan_window_test(main_form_test main_form_test.cpp)
# Minimise and restore: under the null driver like the others, then, whole, on
# an X display of its own without and with a window manager.
jichuan_window_test(main_form_restore_test main_form_restore_test.cpp)
if(CMAKE_CROSSCOMPILING)
  configure_file("${PROJECT_SOURCE_DIR}/cmake/wine-x11-run.in" "${CMAKE_BINARY_DIR}/wine-x11-run"
                 @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                        GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  foreach(desktop "x11_without_window_manager" "x11_with_window_manager")
    set(manager_option "")
    if(desktop STREQUAL "x11_with_window_manager")
      set(manager_option "--window-manager")
    endif()
    add_test(NAME main_form_restore_test_${desktop}
             COMMAND "${CMAKE_BINARY_DIR}/wine-x11-run" ${manager_option}
                     "$<TARGET_FILE:main_form_restore_test>")
    set_tests_properties(main_form_restore_test_${desktop} PROPERTIES
                         RESOURCE_LOCK wine_x11_desktop TIMEOUT 300)
  endforeach()
endif()
# Starts the built program, so it is rebuilt first.
jichuan_window_test(jichuan_exe_test jichuan_exe_test.cpp)
add_dependencies(jichuan_exe_test jichuan)
target_compile_definitions(jichuan_exe_test PRIVATE JICHUAN_PROGRAM="$<TARGET_FILE:jichuan>")

# Both programs' version resource, read as Windows reads it.
jichuan_test(version_resource_test SOURCES version_resource_test.cpp LIBS version)
add_dependencies(version_resource_test jichuan jichuan-search)
target_compile_definitions(version_resource_test PRIVATE
  JICHUAN_WINDOW_PROGRAM="$<TARGET_FILE:jichuan>"
  JICHUAN_SEARCH_PROGRAM="$<TARGET_FILE:jichuan-search>"
  JICHUAN_PUBLISHER="${JICHUAN_PUBLISHER}"
  JICHUAN_VERSION="${PROJECT_VERSION}" JICHUAN_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  JICHUAN_VERSION_MINOR=${PROJECT_VERSION_MINOR} JICHUAN_VERSION_PATCH=${PROJECT_VERSION_PATCH})

# The fetch button against the real nginx of the fetch tests, which the launcher
# starts around the tests under Wine.
jichuan_window_test(main_form_nginx_test main_form_nginx_test.cpp)
target_link_libraries(main_form_nginx_test PRIVATE jichuan_fetch jichuan_nginx_server)

# Not a test: for scripts/win32-screenshot, drives the window of a running
# jichuan.exe and takes its picture.
add_executable(win32_window_screenshot win32_window_screenshot.cpp jichuan_window_test.rc)
set_target_properties(win32_window_screenshot PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests WIN32_EXECUTABLE OFF)
target_link_libraries(win32_window_screenshot PRIVATE jichuan_win32)

# Input during a search, against the scripted server's slow replies.
jichuan_window_test(main_form_slow_search_test main_form_slow_search_test.cpp)
target_link_libraries(main_form_slow_search_test PRIVATE jichuan_fetch jichuan_scripted_server)

# The window on a system whose code page is not GBK: Wine under an English
# locale, code page 1252.
set(JICHUAN_WINDOW_RUNNER wine-window-run-english)
jichuan_window_test(main_form_code_page_test main_form_code_page_test.cpp)
unset(JICHUAN_WINDOW_RUNNER)

# What the window draws, with the bitmap "MS Sans Serif" of every Windows in
# the prefix: under code page 936 test by test, then whole under 1252.
jichuan_window_test(window_fonts_test window_fonts_test.cpp)
target_compile_definitions(window_fonts_test PRIVATE
                           JICHUAN_SERP_FIXTURES="${JICHUAN_SERP_FIXTURES}")
if(CMAKE_CROSSCOMPILING)
  add_test(NAME window_fonts_test_code_page_1252
           COMMAND "${CMAKE_BINARY_DIR}/wine-window-run-english" "$<TARGET_FILE:window_fonts_test>")
  set_tests_properties(window_fonts_test_code_page_1252 PROPERTIES
                       FIXTURES_REQUIRED emulator RESOURCE_LOCK window_desktop TIMEOUT 300)
endif()

jichuan_test(wide_text_test SOURCES wide_text_test.cpp LIBS jichuan_win32)
