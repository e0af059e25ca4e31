# The window: Qt Test programs on the offscreen platform.
if(NOT TARGET jichuan_app)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Test Gui)

# jichuan_app_test(NAME SOURCES...): one Qt Test program registered with CTest.
function(jichuan_app_test name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE jichuan_app Qt6::Test)
  target_compile_definitions(${name} PRIVATE
    JICHUAN_SERP_FIXTURES="${JICHUAN_SERP_FIXTURES}"
    JICHUAN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()

jichuan_app_test(application_title_test application_title_test.cpp)
jichuan_app_test(error_display_test error_display_test.cpp)
# The toolkit's own texts, once per desktop language.
jichuan_app_test(error_box_language_test error_box_language_test.cpp)
set_tests_properties(error_box_language_test PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=zh_CN.UTF-8;LC_ALL=zh_CN.UTF-8")
foreach(language zh_TW C)
  add_test(NAME error_box_language_test_${language} COMMAND error_box_language_test)
  set_tests_properties(error_box_language_test_${language} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=${language}.UTF-8;LC_ALL=${language}.UTF-8"
    TIMEOUT 120)
endforeach()
jichuan_app_test(url_opener_test url_opener_test.cpp)
jichuan_app_test(labeled_edit_test labeled_edit_test.cpp)
jichuan_app_test(result_model_test result_model_test.cpp)
jichuan_app_test(window_test window_test.cpp)
# A slow page comes from the scripted loopback server of the fetch tests; input
# made during the wait goes through the window system's queue (Qt's QPA).
target_link_libraries(window_test PRIVATE jichuan_scripted_server Qt6::GuiPrivate)
# Starts the built program, so it is rebuilt first.
jichuan_app_test(jichuan_program_test jichuan_program_test.cpp)
add_dependencies(jichuan_program_test jichuan)
target_compile_definitions(jichuan_program_test PRIVATE JICHUAN_PROGRAM="$<TARGET_FILE:jichuan>")

# Against the real nginx of the fetch tests.
jichuan_app_test(window_end_to_end_test window_end_to_end_test.cpp)
target_link_libraries(window_end_to_end_test PRIVATE jichuan_nginx_server)

# Not a test: draws docs/screenshot.png for scripts/screenshot.
add_executable(jichuan_window_screenshot window_screenshot.cpp)
set_target_properties(jichuan_window_screenshot PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(jichuan_window_screenshot PRIVATE jichuan_app)
