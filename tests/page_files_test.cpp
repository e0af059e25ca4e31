#include "cli/run/page_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "cli/command_line_failure.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;

// `size` bytes of every value, zero included, in a pattern that shows a
// dropped or doubled block.
std::string PatternBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

class PageFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("jichuan-pages-" + std::to_string(std::random_device()()));
    ASSERT_TRUE(fs::create_directory(dir_)) << dir_;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::istringstream no_input_;
  fs::path dir_;
};

// Sizes around the first block that standard input is read into (64 KiB) and
// its doublings; a file is read into a buffer of its own size, which from
// 256 KiB on is rounded to whole huge pages (2 MiB) less the allocator's own
// bytes.
struct SizeCase {
  const char* name;
  size_t size;
};

class PageSizeTest : public PageFilesTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(PageSizeTest, FileIsReadWhole) {
  const std::string bytes = PatternBytes(GetParam().size);
  const fs::path path = WriteFile("page.html", bytes);
  EXPECT_EQ(ReadPageBody(path.string(), no_input_).Bytes(), bytes);
}

TEST_P(PageSizeTest, StandardInputIsReadWhole) {
  const std::string bytes = PatternBytes(GetParam().size);
  std::istringstream input(bytes);
  EXPECT_EQ(ReadPageBody("-", input).Bytes(), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PageSizeTest,
    testing::Values(SizeCase{"Empty", 0}, SizeCase{"OneByte", 1},
                    SizeCase{"OneBlockLessOne", 65535}, SizeCase{"OneBlock", 65536},
                    SizeCase{"OneBlockAndOne", 65537}, SizeCase{"PastTwoDoublings", 300000},
                    SizeCase{"HugePagesFromHere", 262144},
                    SizeCase{"HugePageLessTheAllowance", 2097152 - 65},
                    SizeCase{"HugePageLessTheAllowanceAndOne", 2097152 - 64},
                    SizeCase{"OneHugePage", 2097152}, SizeCase{"OneHugePageAndOne", 2097153}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// A file whose size the system gives as 0 though it has bytes, like those of
// /proc, is read to its end all the same.
TEST_F(PageFilesTest, FileThatTellsNoSizeIsReadToItsEnd) {
  const fs::path status = "/proc/self/status";
  if (!fs::exists(status)) GTEST_SKIP() << "no " << status << " on this system";
  const std::string body = ReadPageBody(status.string(), no_input_).Bytes();
  EXPECT_EQ(body.rfind("Name:", 0), 0u) << body.substr(0, 80);
  EXPECT_EQ(body.back(), '\n');
}

struct FailureCase {
  const char* name;
  const char* path;  // in the test's folder
  const char* message_start;
};

class PageFailureTest : public PageFilesTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(PageFailureTest, NamesWhatCouldNotBeDoneAndThePath) {
  const std::string path = (dir_ / GetParam().path).string();
  try {
    ReadPageBody(path, no_input_);
    ADD_FAILURE() << "no failure";
  } catch (const CommandLineFailure& failure) {
    EXPECT_EQ(failure.Message().Bytes().rfind(GetParam().message_start + (" " + path), 0), 0u)
        << failure.Message().Bytes();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PageFailureTest,
    testing::Values(FailureCase{"MissingFile", "absent.html",
                                "jichuan-search: cannot open the page"},
#ifdef _WIN32
                    FailureCase{"Folder", ".", "jichuan-search: cannot open the page"}),
#else
                    FailureCase{"Folder", ".", "jichuan-search: cannot read the page"}),
#endif
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jichuan
