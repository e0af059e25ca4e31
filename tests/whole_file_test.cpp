#include "store/whole_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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
                    RefusedCase{"PathIsAFolder", "feed.xml", MakeFolderNamedFeed}),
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
