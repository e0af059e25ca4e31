# The store's place, the Atom feed and whole-file replacement.
jichuan_test(store_location_test SOURCES store_location_test.cpp LIBS jichuan_store_files)
jichuan_test(whole_file_test SOURCES whole_file_test.cpp LIBS jichuan_store_files)
jichuan_test(atom_feed_test SOURCES atom_feed_test.cpp LIBS jichuan_store_files)

# The SQLite store itself.
jichuan_test(sqlite_database_test SOURCES sqlite_database_test.cpp
             LIBS jichuan_store_sqlite jichuan_sqlite3)
jichuan_test(result_store_test SOURCES result_store_test.cpp LIBS jichuan_store jichuan_sqlite3)

# On Linux, SQLite loaded only once a store is opened: the test links no SQLite.
if(NOT WIN32)
  jichuan_test(sqlite_on_demand_test SOURCES sqlite_on_demand_test.cpp LIBS jichuan_store)
endif()
