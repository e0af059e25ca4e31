#include "store/postgresql/postgresql_on_demand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "store/result_store.h"
#include "tests/postgresql_cluster.h"
#include "tests/temporary_folder.h"

namespace jichuan {
namespace {

// Whether the library is mapped into this process, whoever loaded it.
bool LibraryMapped() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find(kLibpqLibraryName) != std::string::npos;
}

// One test, in a process of its own: whether the library is loaded depends on
// everything the process did before.
TEST(PostgresqlOnDemandTest, LoadedByTheFirstPostgresqlStoreOpenedAndNotBefore) {
  ASSERT_FALSE(LibpqLoaded());
  EXPECT_FALSE(LibraryMapped()) << "the test program itself links " << kLibpqLibraryName;

  TemporaryFolder folder("jichuan-postgresql-on-demand-");
  ResultStore file_store = ResultStore::Open((folder.Path() / "store.sqlite").string());
  EXPECT_FALSE(LibpqLoaded()) << "a SQLite store loaded it";
  EXPECT_FALSE(LibraryMapped());

  if (!test_support::PostgresqlCluster::Available()) GTEST_SKIP() << "no PostgreSQL server";
  test_support::PostgresqlCluster& cluster = test_support::PostgresqlCluster::Shared();
  ResultStore store = ResultStore::Open(cluster.SocketUri(cluster.NewDatabase()));
  EXPECT_TRUE(LibpqLoaded());
  EXPECT_TRUE(LibraryMapped());
  EXPECT_GT(store.BeginRun("http://e/s?wd=", "KEYWORD"), 0);
}

}  // namespace
}  // namespace jichuan
