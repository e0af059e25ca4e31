// The name a store is given by (--store): a file's path, or the connection
// URI of a PostgreSQL database, which may hold a password that must never be
// shown nor recorded.
#pragma once

#include <string>
#include <string_view>

namespace jichuan {

// Whether the name is a PostgreSQL connection URI ("postgresql://..." or
// "postgres://...") rather than a file's path.
bool IsPostgresqlStoreName(std::string_view name);

// The name as messages, the runs table and the progress line show it: a
// URI's password, after its user name or as a "password" parameter, becomes
// "***"; every other name as it is.
//   "postgresql://u:s3cret@h/db"          -> "postgresql://u:***@h/db"
//   "postgres:///db?password=x&user=u"    -> "postgres:///db?password=***&user=u"
//   "s.sqlite"                            -> "s.sqlite"
std::string StoreNameShown(std::string_view name);

// The name with a URI's password left out, for a command the user runs
// again: libpq then finds the password itself (~/.pgpass, PGPASSWORD).
//   "postgresql://u:s3cret@h/db"          -> "postgresql://u@h/db"
//   "postgres:///db?password=x&user=u"    -> "postgres:///db?user=u"
std::string StoreNameWithoutPassword(std::string_view name);

}  // namespace jichuan
