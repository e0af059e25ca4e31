#include "store/whole_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "store/store_failure.h"
#include "tests/temporary_folder.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class WholeFileTest : public testing::Test {
 protected:
  TemporaryFolder folder_{"jichuan-whole-"};
  const fs::path dir_ = folder_.Path();
};

struct ContentCase {
  const char* name;
  std::string before;  // what the file held; "<missing>" for no file
  std::string after;
};

class WholeFileContentTest : public WholeFileTest,
                             public testing::WithParamInterface<ContentCase> {};

TEST_P(WholeFileContentTest, FileHoldsExactlyTheNewBytesAndNothingBeside) {
  const fs::path path = dir_ / "feed.xml";
  if (GetParam().before != "<missing>") WriteFileBytes(path, GetParam().before);
  ReplaceFileWhole(path.string(), GetParam().after);
  EXPECT_EQ(ReadFileBytes(path), GetParam().after);
  EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"feed.xml"});
}

INSTANTIATE_TEST_SUITE_P(
    Contents, WholeFileContentTest,
    testing::Values(ContentCase{"NewFile", "<missing>", "<feed/>\n"},
                    ContentCase{"NewEmptyFile", "<missing>", ""},
                    ContentCase{"LongerOverShorter", "ab", "abcdef"},
                    ContentCase{"ShorterOverLonger", std::string(100000, 'x'), "y"},
                    ContentCase{"EmptyOverBytes", "abc", ""},
                    ContentCase{"EveryByteValue", "old",
                                [] {
                                  std::string bytes;
                                  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
                                  return bytes;
                                }()}),
    [](const testing::TestParamInfo<ContentCase>& info) { return std::string(info.param.name); });

// A feed reader that polls by the time of change sees no change when there
// is none.
TEST_F(WholeFileTest, IdenticalFileIsLeftUntouched) {
  const fs::path path = dir_ / "feed.xml";
  for (const std::string& bytes : {std::string("<feed/>\n"), std::string()}) {
    WriteFileBytes(path, bytes);
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(path, long_ago);
    // As the file system keeps it, in its own steps.
    const auto before = fs::last_write_time(path);
    ReplaceFileWhole(path.string(), bytes);
    EXPECT_EQ(fs::last_write_time(path), before) << bytes.size() << " bytes";
    EXPECT_EQ(ReadFileBytes(path), bytes);
  }
}

TEST_F(WholeFileTest, FileOfTheSameLengthButOtherBytesIsReplaced) {
  const fs::path path = dir_ / "feed.xml";
  WriteFileBytes(path, "aaaa");
  ReplaceFileWhole(path.string(), "aaab");
  EXPECT_EQ(ReadFileBytes(path), "aaab");
}

// A feed named by a symbolic link, say one in a web root: the file the link
// points to is written, in its own folder, and the link stays.
struct LinkCase {
  const char* name;
  // Link name, below the test's folder, and where it points, as written.
  std::vector<std::pair<std::string, std::string>> links;
  const char* written;  // the file written, below the test's folder
  bool existed;
};

class WholeFileLinkTest : public WholeFileTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(WholeFileLinkTest, FileTheLinkPointsToIsWrittenAndTheLinkStays) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows replaces the name given";
#else
  const LinkCase& c = GetParam();
  fs::create_directory(dir_ / "www");
  if (c.existed) WriteFileBytes(dir_ / c.written, "old");
  for (const auto& [link, points_to] : c.links) {
    const std::string to =
        points_to.starts_with("/") ? (dir_ / points_to.substr(1)).string() : points_to;
    fs::create_symlink(to, dir_ / link);
  }
  const fs::path named = dir_ / c.links.front().first;
  ReplaceFileWhole(named.string(), "<feed/>\n");
  EXPECT_EQ(ReadFileBytes(dir_ / c.written), "<feed/>\n");
  for (const auto& [link, points_to] : c.links) {
    EXPECT_TRUE(fs::is_symlink(dir_ / link)) << link;
  }
  for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
    EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
  }
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Links, WholeFileLinkTest,
    testing::Values(
        LinkCase{"Relative", {{"feed.xml", "www/feed.xml"}}, "www/feed.xml", true},
        LinkCase{"Absolute", {{"feed.xml", "/www/feed.xml"}}, "www/feed.xml", true},
        LinkCase{
            "RelativeToTheLinksFolder", {{"www/latest.xml", "feed.xml"}}, "www/feed.xml", true},
        LinkCase{"Chain", {{"a.xml", "b.xml"}, {"b.xml", "www/feed.xml"}}, "www/feed.xml", true},
        LinkCase{"Dangling", {{"feed.xml", "www/feed.xml"}}, "www/feed.xml", false}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// A feed kept from other users stays so when it is replaced.
TEST_F(WholeFileTest, ReplacedFileKeepsItsPermissions) {
#ifdef _WIN32
  GTEST_SKIP() << "permission bits are the POSIX systems'";
#else
  for (const fs::perms kept : {fs::perms(0640), fs::perms(0600), fs::perms(0664)}) {
    const fs::path path = dir_ / "feed.xml";
    WriteFileBytes(path, "old");
    fs::permissions(path, kept);
    ReplaceFileWhole(path.string(), "new");
    EXPECT_EQ(fs::status(path).permissions(), kept) << static_cast<int>(kept);
    EXPECT_EQ(ReadFileBytes(path), "new");
    fs::remove(path);
  }
#endif
}

// Places a file cannot be written to; each leaves the folder as it was.
struct RefusedCase {
  const char* name;
  // The path written to, below the test's folder, after `prepare` ran.
  const char* path;
  void (*prepare)(const fs::path& dir);
};

void MakeNothing(const fs::path&) {}
void MakeFileNamedFolder(const fs::path& dir) { WriteFileBytes(dir / "folder", "a file"); }
void MakeFolderNamedFeed(const fs::path& dir) {
  fs::create_directory(dir / "feed.xml");
  WriteFileBytes(dir / "feed.xml" / "inside", "kept");
}

void MakeLinkLoop(const fs::path& dir) {
#ifndef _WIN32
  fs::create_symlink("b.xml", dir / "feed.xml");
  fs::create_symlink("feed.xml", dir / "b.xml");
#else
  fs::create_directory(dir / "feed.xml");
#endif
}

class WholeFileRefusedTest : public WholeFileTest,
                             public testing::WithParamInterface<RefusedCase> {};

TEST_P(WholeFileRefusedTest, ThrowsNamingThePathAndLeavesNoFileBehind) {
  GetParam().prepare(dir_);
  const std::vector<std::string> before = FolderNames(dir_);
  const std::string path = (dir_ / GetParam().path).string();
  try {
    ReplaceFileWhole(path, "<feed/>\n");
    FAIL() << "written";
  } catch (const StoreFailure& failure) {
    const std::string message = failure.what();
    EXPECT_EQ(message.rfind("jichuan-search: cannot write " + path + ": ", 0), 0u) << message;
  }
  EXPECT_EQ(FolderNames(dir_), before);
}

INSTANTIATE_TEST_SUITE_P(
    Places, WholeFileRefusedTest,
    testing::Values(RefusedCase{"MissingFolder", "missing/feed.xml", MakeNothing},
                    RefusedCase{"FolderIsAFile", "folder/feed.xml", MakeFileNamedFolder},
                    RefusedCase{"PathIsAFolder", "feed.xml", MakeFolderNamedFeed},
                    RefusedCase{"LinksInALoop", "feed.xml", MakeLinkLoop}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A reader reading while the file is replaced again and again sees one whole
// version or the other, never a mix or a part.
TEST_F(WholeFileTest, ReaderNeverSeesPartOfAFile) {
  const fs::path path = dir_ / "feed.xml";
  const std::string big(1 << 20, 'a');
  const std::string small = "b";
  ReplaceFileWhole(path.string(), small);
  std::atomic<bool> writing{true};
  std::vector<std::string> seen_wrong;
  int reads = 0;
  std::thread reader([&] {
    while (writing) {
      std::ifstream file(path, std::ios::binary);
      if (!file) continue;  // Windows: opening may meet the rename
      std::ostringstream bytes_read;
      bytes_read << file.rdbuf();
      file.close();
      const std::string bytes = bytes_read.str();
      ++reads;
      if (bytes != big && bytes != small) seen_wrong.push_back(bytes.substr(0, 20));
#ifdef _WIN32
      // A reader holding the file open keeps Windows from replacing it, and
      // the writer waits for a gap: this one leaves some, as a polling feed
      // reader does.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
#else
      std::this_thread::yield();
#endif
    }
  });
  std::string failure;
  try {
    for (int i = 0; i < 40; ++i) ReplaceFileWhole(path.string(), i % 2 == 0 ? big : small);
  } catch (const StoreFailure& e) {
    failure = e.what();
  }
  writing = false;
  reader.join();
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(seen_wrong.empty()) << seen_wrong.size() << " of " << reads << " reads, first "
                                  << seen_wrong.front().size() << " bytes";
  EXPECT_TRUE(ReadFileBytes(path) == small);
}

}  // namespace
}  // namespace jichuan
