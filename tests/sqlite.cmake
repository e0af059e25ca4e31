# The SQLite the programs are linked with: Debian's on Linux, on Windows the
# one compiled from Debian's source package.
jichuan_test(sqlite_build_test SOURCES sqlite_build_test.cpp LIBS jichuan_sqlite3)
target_compile_definitions(sqlite_build_test PRIVATE
  JICHUAN_SQLITE_VERSION="${JICHUAN_SQLITE_VERSION}")
target_include_directories(sqlite_build_test PRIVATE ${PROJECT_SOURCE_DIR})
