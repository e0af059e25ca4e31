# The SQLite store itself, where SQLite is found.
if(TARGET jichuan_store)
  jichuan_test(result_store_test SOURCES result_store_test.cpp LIBS jichuan_store jichuan_sqlite3)
endif()
