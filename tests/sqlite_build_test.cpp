// The SQLite the programs are linked with works in this build: on Linux
// Debian's libsqlite3, on Windows the library compiled from Debian's sqlite3
// source package, run here under Wine.
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include "tests/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// One open connection, closed at the end of its scope.
class Connection {
 public:
  explicit Connection(const std::string& utf8_path) {
    const int opened = sqlite3_open_v2(utf8_path.c_str(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK) failure_ = sqlite3_errstr(opened);
  }
  ~Connection() { sqlite3_close(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Empty when open, else SQLite's words for why not.
  const std::string& failure() const { return failure_; }

  // Runs the statements; empty on success, else SQLite's message.
  std::string Exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return "";
    std::string text = message ? message : "failed";
    sqlite3_free(message);
    return text;
  }

  // The first column of the first row as bytes; "<none>" without a row,
  // "<null>" for NULL, "<error: ...>" when the statement fails.
  std::string Value(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      return "<error: " + std::string(sqlite3_errmsg(db_)) + ">";
    }
    std::string value = ColumnOfStep(statement);
    sqlite3_finalize(statement);
    return value;
  }

  // Stores `bytes` as a blob in a one-column table and reads them back.
  std::string BlobRoundTrip(const std::string& bytes) {
    if (const std::string failure = Exec("CREATE TABLE IF NOT EXISTS bytes(b);DELETE FROM bytes");
        !failure.empty()) {
      return "<error: " + failure + ">";
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO bytes VALUES(?1)", -1, &statement, nullptr);
    sqlite3_bind_blob(statement, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    const int stepped = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (stepped != SQLITE_DONE) return "<error: " + std::string(sqlite3_errmsg(db_)) + ">";
    return Value("SELECT b FROM bytes");
  }

  sqlite3* handle() { return db_; }

 private:
  static std::string ColumnOfStep(sqlite3_stmt* statement) {
    const int stepped = sqlite3_step(statement);
    if (stepped == SQLITE_DONE) return "<none>";
    if (stepped != SQLITE_ROW) return "<error: " + std::string(sqlite3_errstr(stepped)) + ">";
    if (sqlite3_column_type(statement, 0) == SQLITE_NULL) return "<null>";
    // An empty blob's pointer is null: its size alone tells.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
    const int size = sqlite3_column_bytes(statement, 0);
    return size == 0 ? std::string() : std::string(bytes, static_cast<size_t>(size));
  }

  sqlite3* db_ = nullptr;
  std::string failure_;
};

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TEST(SqliteBuildTest, LibraryIsDebiansVersionAndMatchesItsHeader) {
  EXPECT_STREQ(sqlite3_libversion(), JICHUAN_SQLITE_VERSION);
  EXPECT_EQ(sqlite3_libversion_number(), SQLITE_VERSION_NUMBER);
  EXPECT_STREQ(sqlite3_sourceid(), SQLITE_SOURCE_ID);
}

TEST(SqliteBuildTest, LibraryIsSafeToUseFromSeveralThreads) { EXPECT_NE(sqlite3_threadsafe(), 0); }

TEST(SqliteBuildTest, InMemoryDatabaseKeepsWhatIsWritten) {
  Connection db(":memory:");
  ASSERT_EQ(db.failure(), "");
  ASSERT_EQ(db.Exec("CREATE TABLE rows(rank INTEGER PRIMARY KEY, title TEXT NOT NULL);"
                    "INSERT INTO rows VALUES(1, 'first'), (2, 'second')"),
            "");
  EXPECT_EQ(db.Value("SELECT title FROM rows WHERE rank = 2"), "second");
  EXPECT_EQ(db.Value("SELECT count(*) FROM rows"), "2");
  EXPECT_EQ(db.Value("SELECT title FROM rows WHERE rank = 3"), "<none>");
  EXPECT_NE(db.Exec("INSERT INTO rows VALUES(1, 'again')"), "")
      << "a second row of rank 1 is refused";
}

// The store keeps GBK text as it came off the page: bytes that are not UTF-8
// must come back unchanged.
struct BytesCase {
  const char* name;
  std::string bytes;
};

class SqliteBytesTest : public testing::TestWithParam<BytesCase> {};

TEST_P(SqliteBytesTest, BlobComesBackByteForByte) {
  Connection db(":memory:");
  ASSERT_EQ(db.failure(), "");
  EXPECT_EQ(db.BlobRoundTrip(GetParam().bytes), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Bytes, SqliteBytesTest,
                         testing::Values(BytesCase{"Empty", ""},
                                         BytesCase{"Ascii", "http://example.com/?a=1"},
                                         // 霁川 in GBK
                                         BytesCase{"Gbk", "\xf6\xab\xb4\xa8"},
                                         BytesCase{"EmbeddedNul", std::string("a\0b", 3)},
                                         BytesCase{"LoneLeadByte", "\x81"}),
                         [](const testing::TestParamInfo<BytesCase>& info) {
                           return info.param.name;
                         });

TEST(SqliteBuildTest, EmptyBlobIsNotNull) {
  Connection db(":memory:");
  ASSERT_EQ(db.failure(), "");
  ASSERT_EQ(db.BlobRoundTrip(""), "");
  EXPECT_EQ(db.Value("SELECT typeof(b) FROM bytes"), "blob");
}

class SqliteFileTest : public testing::Test {
 protected:
  jichuan::TemporaryFolder folder_{"jichuan-sqlite-"};
  const fs::path& dir_ = folder_.Path();
};

// A Chinese file name reaches the file system as that name, not as its UTF-8
// bytes read in the system's code page.
TEST_F(SqliteFileTest, FileDatabaseWithChineseNameKeepsRowsAcrossOpenings) {
  const fs::path path = dir_ / u8"霁川.sqlite";
  {
    Connection db(Utf8(path));
    ASSERT_EQ(db.failure(), "");
    ASSERT_EQ(db.Exec("CREATE TABLE rows(title TEXT); INSERT INTO rows VALUES('kept')"), "");
  }
  EXPECT_TRUE(fs::exists(path));
  Connection again(Utf8(path));
  ASSERT_EQ(again.failure(), "");
  EXPECT_EQ(again.Value("SELECT title FROM rows"), "kept");
}

// Write-ahead logging needs the library's shared-memory index beside the file;
// a reader's open transaction keeps the snapshot it began with while another
// connection commits.
TEST_F(SqliteFileTest, WalReaderKeepsItsSnapshotWhileAWriterCommits) {
  const std::string path = Utf8(dir_ / "store.sqlite");
  Connection writer(path);
  ASSERT_EQ(writer.failure(), "");
  ASSERT_EQ(writer.Value("PRAGMA journal_mode=WAL"), "wal");
  ASSERT_EQ(writer.Exec("CREATE TABLE rows(n INTEGER); INSERT INTO rows VALUES(1)"), "");
  EXPECT_TRUE(fs::exists(dir_ / "store.sqlite-wal"));

  Connection reader(path);
  ASSERT_EQ(reader.failure(), "");
  ASSERT_EQ(reader.Exec("BEGIN"), "");
  ASSERT_EQ(reader.Value("SELECT count(*) FROM rows"), "1");

  ASSERT_EQ(writer.Exec("INSERT INTO rows VALUES(2)"), "") << "a reader does not block the writer";
  EXPECT_EQ(reader.Value("SELECT count(*) FROM rows"), "1");
  ASSERT_EQ(reader.Exec("COMMIT"), "");
  EXPECT_EQ(reader.Value("SELECT count(*) FROM rows"), "2");
  EXPECT_EQ(reader.Value("PRAGMA journal_mode"), "wal") << "the mode stays with the file";
}

TEST_F(SqliteFileTest, FileInMissingFolderIsNotCreated) {
  const fs::path path = dir_ / "missing" / "store.sqlite";
  Connection db(Utf8(path));
  EXPECT_EQ(db.failure(), sqlite3_errstr(SQLITE_CANTOPEN));
  EXPECT_FALSE(fs::exists(path.parent_path()));
}

}  // namespace
