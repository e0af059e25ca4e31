# SQLite for jichuan-search's store, as the target jichuan_sqlite3: Debian's
# libsqlite3 on Linux. Debian ships no SQLite built for Windows; there the
# library is compiled from Debian's own source package (see the Windows part).
if(WIN32)
  # Not yet: until then the Windows build has no store.
else()
  find_package(SQLite3 REQUIRED)
  add_library(jichuan_sqlite3 INTERFACE)
  target_link_libraries(jichuan_sqlite3 INTERFACE SQLite::SQLite3)
endif()
