#include "store/library_on_demand.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "store/postgresql/postgresql_on_demand.h"
#include "store/result_store.h"
#include "store/sqlite/sqlite_on_demand.h"
#include "store/store_failure.h"
#include "tests/postgresql_cluster.h"
#include "tests/temporary_folder.h"
#include "tests/whole_file.h"

namespace jichuan {
namespace {

// Whether the library is mapped into this process, whoever loaded it.
bool Mapped(std::string_view library) {
  return test_support::ReadWholeFile("/proc/self/maps").find(library) != std::string::npos;
}

// One test, in a process of its own: whether a library is loaded depends on
// everything the process did before. Each engine's library comes with the
// first store of that engine, and never with the other's.
TEST(LibraryOnDemandTest, EachEngineLoadsItsLibraryWithItsFirstStore) {
  ASSERT_FALSE(SqliteLoaded());
  ASSERT_FALSE(LibpqLoaded());
  EXPECT_FALSE(Mapped(kSqliteLibraryName)) << "the test program itself links it";
  EXPECT_FALSE(Mapped(kLibpqLibraryName)) << "the test program itself links it";

  TemporaryFolder folder("jichuan-library-on-demand-");
  ResultStore file_store = ResultStore::Open((folder.Path() / "store.sqlite").string());
  EXPECT_TRUE(SqliteLoaded());
  EXPECT_TRUE(Mapped(kSqliteLibraryName));
  EXPECT_GT(file_store.BeginRun("http://e/s?wd=", "KEYWORD"), 0);
  EXPECT_FALSE(LibpqLoaded()) << "a SQLite store loaded it";
  EXPECT_FALSE(Mapped(kLibpqLibraryName));

  if (!test_support::PostgresqlCluster::Available()) GTEST_SKIP() << "no PostgreSQL server";
  test_support::PostgresqlCluster& cluster = test_support::PostgresqlCluster::Shared();
  ResultStore store = ResultStore::Open(cluster.SocketUri(cluster.NewDatabase()));
  EXPECT_TRUE(LibpqLoaded());
  EXPECT_TRUE(Mapped(kLibpqLibraryName));
  EXPECT_GT(store.BeginRun("http://e/s?wd=", "KEYWORD"), 0);
}

// A library that is not there, or lacks a function, is a store failure that
// names it, never a crash.
TEST(LibraryOnDemandTest, MissingLibraryOrFunctionIsAStoreFailureNamingIt) {
  try {
    StoreLibrary("libjichuan-no-such-library.so.9", "the test library");
    ADD_FAILURE() << "no failure";
  } catch (const StoreFailure& failure) {
    EXPECT_TRUE(failure.Message().Bytes().starts_with(
        "jichuan-search: cannot use the store: the test library "
        "(libjichuan-no-such-library.so.9) could not be loaded: "))
        << failure.Message().Bytes();
  }
  const StoreLibrary c_library("libc.so.6", "the C library");
  void (*function)() = nullptr;
  EXPECT_THROW(c_library.Find("jichuan_no_such_function", function), StoreFailure);
  c_library.Find("getpid", function);
  EXPECT_NE(function, nullptr);
}

}  // namespace
}  // namespace jichuan
