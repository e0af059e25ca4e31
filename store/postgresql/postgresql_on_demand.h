// On Linux jichuan-search does not link libpq: the libpq functions the store
// calls (store/postgresql/postgresql_database.cpp) are defined in the
// program itself and load Debian's libpq5 (kLibpqLibraryName) the first time
// one of them is called, so runs without a PostgreSQL store never map it, nor
// the TLS, GSSAPI and LDAP libraries it brings. Windows builds have no
// PostgreSQL store and do not build this module.
#pragma once

#include <string_view>

namespace jichuan {

// The file name of the library loaded: Debian's libpq5.
inline constexpr std::string_view kLibpqLibraryName = "libpq.so.5";

// Whether libpq was loaded, by a call to one of its functions, in this
// process.
bool LibpqLoaded();

// Each libpq function of the store, called before the library could be
// loaded, throws StoreFailure instead of returning:
//   "jichuan-search: cannot use the store: the PostgreSQL client (libpq.so.5)
//    could not be loaded: libpq.so.5: cannot open shared object file: ..."

}  // namespace jichuan
