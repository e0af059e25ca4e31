# The store's place, the Atom feed and whole-file replacement.
jichuan_test(store_location_test SOURCES store_location_test.cpp LIBS jichuan_store_files)
jichuan_test(store_name_test SOURCES store_name_test.cpp LIBS jichuan_store_files)
jichuan_test(whole_file_test SOURCES whole_file_test.cpp LIBS jichuan_store_files)
jichuan_test(atom_feed_test SOURCES atom_feed_test.cpp LIBS jichuan_store_files)

# A PostgreSQL cluster of the test program's own (Linux).
if(NOT WIN32)
  add_library(jichuan_postgresql_cluster STATIC postgresql_cluster.cpp)
  target_include_directories(jichuan_postgresql_cluster PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(jichuan_postgresql_cluster PUBLIC jichuan_loopback_port)
  set(postgresql_cluster jichuan_postgresql_cluster)
  jichuan_test(postgresql_cluster_test SOURCES postgresql_cluster_test.cpp
               LIBS jichuan_postgresql_cluster)
else()
  set(postgresql_cluster "")
endif()

# The store itself, each engine's.
jichuan_test(sqlite_database_test SOURCES sqlite_database_test.cpp
             LIBS jichuan_store_sqlite jichuan_sqlite3)
jichuan_test(result_store_test SOURCES result_store_test.cpp
             LIBS jichuan_store jichuan_sqlite3 jichuan_loopback_port ${postgresql_cluster})

# On Linux, SQLite and libpq loaded only once a store of theirs is opened:
# the tests link neither.
if(NOT WIN32)
  jichuan_test(library_on_demand_test SOURCES library_on_demand_test.cpp
               LIBS jichuan_store jichuan_postgresql_cluster)
endif()
