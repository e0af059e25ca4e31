# SQLite for jichuan-search's store, as the target jichuan_sqlite3: Debian's
# libsqlite3 on Linux. Debian ships no SQLite built for Windows; there the
# library is compiled from Debian's own source package (see the Windows part).
if(WIN32)
  message(FATAL_ERROR "SQLite for the Windows build is not set up yet")
else()
  find_package(SQLite3 REQUIRED)
  add_library(jichuan_sqlite3 INTERFACE)
  target_link_libraries(jichuan_sqlite3 INTERFACE SQLite::SQLite3)
endif()
