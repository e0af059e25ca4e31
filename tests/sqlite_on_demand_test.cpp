#include "store/sqlite/sqlite_on_demand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "store/result_store.h"
#include "tests/temporary_folder.h"

namespace jichuan {
namespace {

// Whether the library is mapped into this process, whoever loaded it.
bool LibraryMapped() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find(kSqliteLibraryName) != std::string::npos;
}

// One test, in a process of its own: whether the library is loaded depends on
// everything the process did before.
TEST(SqliteOnDemandTest, LoadedByTheFirstStoreOpenedAndNotBefore) {
  ASSERT_FALSE(SqliteLoaded());
  EXPECT_FALSE(LibraryMapped()) << "the test program itself links " << kSqliteLibraryName;

  TemporaryFolder folder("jichuan-sqlite-on-demand-");
  ResultStore store = ResultStore::Open((folder.Path() / "store.sqlite").string());
  EXPECT_TRUE(SqliteLoaded());
  EXPECT_TRUE(LibraryMapped());
  EXPECT_GT(store.BeginRun("http://e/s?wd=", "KEYWORD"), 0);
}

}  // namespace
}  // namespace jichuan
