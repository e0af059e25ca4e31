// On Linux jichuan-search does not link SQLite: the SQLite functions the store
// calls (store/sqlite_database.cpp) are defined in the program itself and load
// Debian's libsqlite3 (kSqliteLibraryName) the first time one of them is
// called, so runs that open no store (saved pages, plain searches, --version)
// never map it nor pay for its relocations at start-up. On Windows SQLite is
// compiled into the program and this module is not built.
#pragma once

#include <string_view>

namespace jichuan {

// The file name of the library loaded: Debian's libsqlite3-0.
inline constexpr std::string_view kSqliteLibraryName = "libsqlite3.so.0";

// Whether SQLite was loaded, by a call to one of its functions, in this
// process.
bool SqliteLoaded();

// Each SQLite function of the store, called before the library could be loaded,
// throws StoreFailure instead of returning:
//   "jichuan-search: cannot use the store: SQLite (libsqlite3.so.0) could not
//    be loaded: libsqlite3.so.0: cannot open shared object file: ..."

}  // namespace jichuan
