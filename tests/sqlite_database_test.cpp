/*
 * Checks the C++ layer over SQLite: values come back as they were bound, errors arrive as
 * SqliteFailure, and a transaction counts only once committed. Each test opens its own database
 * file in the fixture's temporary folder. The access mode given on opening decides whether a
 * missing file is created.
 */
#include "store/sqlite/sqlite_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include "tests/temporary_folder.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;

class SqliteDatabaseTest : public testing::Test {
 protected:
  std::string PathOf(const char* name) const { return (dir_ / name).string(); }

  TemporaryFolder folder_{"jichuan-sqlite-"};
  // Initialized from folder_, so it must stay declared after it.
  const fs::path dir_ = folder_.Path();
};

// Values as they are bound and what a column gives back.
struct ValueCase {
  const char* name;
  // A plain function pointer, which the capture-less lambdas below convert to. Each binds
  // parameter 1.
  void (*bind)(SqliteStatement&);
  const char* type;  // typeof() of the stored value
  // What ColumnBytes() gives: an integer comes back as its decimal text, and NULL as no bytes.
  std::string bytes;
};

// Uses WithParamInterface, not TestWithParam, because the fixture already derives from
// testing::Test.
class SqliteValueTest : public SqliteDatabaseTest, public testing::WithParamInterface<ValueCase> {};

TEST_P(SqliteValueTest, ComesBackAsBound) {
  SqliteDatabase db(PathOf("v.sqlite"), SqliteDatabase::Access::kReadWriteCreate);
  // The column has no declared type, so SQLite stores the value as bound instead of converting it.
  db.Execute("CREATE TABLE t (v)");
  SqliteStatement insert = db.Prepare("INSERT INTO t VALUES (?1)");
  GetParam().bind(insert);
  insert.Run();
  SqliteStatement select = db.Prepare("SELECT typeof(v), v FROM t");
  ASSERT_TRUE(select.Step());
  // Columns count from 0, bound parameters from 1.
  EXPECT_EQ(select.ColumnBytes(0), GetParam().type);
  EXPECT_EQ(select.ColumnBytes(1), GetParam().bytes);
  EXPECT_FALSE(select.Step());
}

// An empty blob and NULL both come back as no bytes; only the type tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Values, SqliteValueTest,
    testing::Values(
        ValueCase{"EmptyBlobIsNotNull", [](SqliteStatement& s) { s.BindBlob(1, ""); }, "blob", ""},
        ValueCase{"BlobKeepsZeroBytes",
                  [](SqliteStatement& s) { s.BindBlob(1, std::string("a\0\xFF", 3)); }, "blob",
                  std::string("a\0\xFF", 3)},
        ValueCase{"Text", [](SqliteStatement& s) { s.BindText(1, "\xE9\x9C\x81"); }, "text",
                  "\xE9\x9C\x81"},
        ValueCase{"Null", [](SqliteStatement& s) { s.BindNull(1); }, "null", ""},
        ValueCase{"LargestInteger", [](SqliteStatement& s) { s.BindInt64(1, INT64_MAX); },
                  "integer", "9223372036854775807"}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST_F(SqliteDatabaseTest, FailureCarriesSqlitesCodeAndText) {
  std::ofstream(dir_ / "text.db") << "not a database, only text";
  // Opening succeeds, because SQLite does not read the file's header until the first query. The
  // failure therefore comes inside the try block.
  SqliteDatabase db(PathOf("text.db"), SqliteDatabase::Access::kReadOnly);
  try {
    db.QueryInt64("PRAGMA user_version");
    FAIL() << "read";
  } catch (const SqliteFailure& failure) {
    EXPECT_TRUE(failure.IsNotADatabase());
    EXPECT_EQ(failure.Code(), SQLITE_NOTADB);
    EXPECT_EQ(failure.Reason(), "file is not a database");
    EXPECT_EQ(std::string(failure.what()), "jichuan-search: cannot use the store " +
                                               PathOf("text.db") + ": file is not a database");
  }
}

TEST_F(SqliteDatabaseTest, ReadOnlyAccessNeverMakesTheFile) {
  EXPECT_THROW(SqliteDatabase(PathOf("missing.sqlite"), SqliteDatabase::Access::kReadOnly),
               SqliteFailure);
  EXPECT_FALSE(fs::exists(dir_ / "missing.sqlite"));
}

#ifndef _WIN32
// Names SQLite could read as URIs are files all the same. (Windows names
// cannot hold "?" or ":".)
TEST_F(SqliteDatabaseTest, NameStartingWithFileIsAFile) {
  // The name must begin with "file:", which a full path would not, so the test works from inside
  // the folder for a while.
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  {
    SqliteDatabase db("file:x.sqlite?mode=memory", SqliteDatabase::Access::kReadWriteCreate);
    db.Execute("CREATE TABLE t (v)");
  }
  fs::current_path(previous);
  // Read as a URI, "mode=memory" would have given a database in memory and left no file.
  EXPECT_TRUE(fs::exists(dir_ / "file:x.sqlite?mode=memory"));
}
#endif

TEST_F(SqliteDatabaseTest, TransactionLeftWithoutCommitIsRolledBack) {
  SqliteDatabase db(PathOf("t.sqlite"), SqliteDatabase::Access::kReadWriteCreate);
  db.Execute("CREATE TABLE t (v)");
  // The first insert succeeds and the second throws, so Commit() is never reached and the
  // transaction's destructor has to undo the first.
  try {
    SqliteTransaction transaction(db);
    db.Execute("INSERT INTO t VALUES (1)");
    db.Execute("INSERT INTO no_such_table VALUES (1)");
    transaction.Commit();
  } catch (const SqliteFailure&) {
  }
  EXPECT_FALSE(db.InTransaction());
  EXPECT_EQ(db.QueryInt64("SELECT count(*) FROM t"), 0);
  {
    // SQLite does not nest transactions, so this one can begin only because the failed one has
    // ended.
    SqliteTransaction transaction(db);
    db.Execute("INSERT INTO t VALUES (1)");
    transaction.Commit();
  }
  EXPECT_EQ(db.QueryInt64("SELECT count(*) FROM t"), 1);
}

// A kept statement may outlive the object it was prepared from.
TEST_F(SqliteDatabaseTest, StatementOutlivesItsDatabaseObject) {
  // Declared outside the block and filled inside it, so that the statement is still there after
  // the database object is destroyed.
  std::optional<SqliteStatement> kept;
  {
    SqliteDatabase db(PathOf("s.sqlite"), SqliteDatabase::Access::kReadWriteCreate);
    db.Execute("CREATE TABLE t (v); INSERT INTO t VALUES (7);");
    kept.emplace(db.Prepare("SELECT v FROM t"));
  }
  // The first step comes only now, so the statement must have kept its connection usable by
  // itself.
  ASSERT_TRUE(kept->Step());
  EXPECT_EQ(kept->ColumnInt64(0), 7);
}

}  // namespace
}  // namespace jichuan
