// The process side of jichuan-search: console text cut between writes, and
// file names beyond ASCII.
#include "cli/program_streams.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace jichuan {
namespace {

// What a console would have shown, one entry per show.
void Collect(void* context, std::u16string_view units) {
  static_cast<std::vector<std::u16string>*>(context)->emplace_back(units);
}

struct ConsoleCase {
  std::string name;
  std::vector<std::string> writes;
  std::u16string shown;
};

class ConsoleBufferTest : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleBufferTest, ShowsWholeCharactersOnly) {
  std::vector<std::u16string> shows;
  Utf8ConsoleBuffer buffer(Collect, &shows);
  std::ostream out(&buffer);
  for (const std::string& write : GetParam().writes) out << write << std::flush;
  std::u16string shown;
  for (const std::u16string& show : shows) {
    EXPECT_FALSE(show.empty());
    for (char16_t unit : show) EXPECT_NE(unit, u'\uFFFD') << GetParam().name;
    shown += show;
  }
  EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, ConsoleBufferTest,
    ::testing::Values(ConsoleCase{"Ascii", {"title\turl\n"}, u"title\turl\n"},
                      ConsoleCase{"ChineseWhole", {"霁川\n"}, u"霁川\n"},
                      ConsoleCase{"ThreeByteCutAfterLead", {"\xE9", "\x9C\x81"}, u"霁"},
                      ConsoleCase{"ThreeByteCutInside",
                                  {"a\xE9\x9C",
                                   "\x81"
                                   "b"},
                                  u"a霁b"},
                      ConsoleCase{"FourByteCut", {"\xF0\x9F", "\x98\x80"}, u"\U0001F600"},
                      ConsoleCase{"ByteByByte", {"\xE5", "\xB7", "\x9D"}, u"川"}),
    [](const ::testing::TestParamInfo<ConsoleCase>& info) { return info.param.name; });

// Keeps what is written, and counts the flushes.
class RecordingBuffer : public std::streambuf {
 public:
  std::string written;
  int flushes = 0;

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    written.append(bytes, static_cast<size_t>(count));
    return count;
  }
  int sync() override {
    ++flushes;
    return 0;
  }
};

TEST(WriteAndFlushTest, TextShowsAtOnce) {
  RecordingBuffer buffer;
  std::ostream stream(&buffer);
  EXPECT_TRUE(WriteAndFlush(stream, std::string_view("a\0b", 3)));
  EXPECT_EQ(buffer.written, std::string_view("a\0b", 3));
  EXPECT_EQ(buffer.flushes, 1);
}

TEST(WriteAndFlushTest, StreamThatTakesNothingIsTold) {
  std::ostream stream(nullptr);
  EXPECT_FALSE(WriteAndFlush(stream, "text"));
}

TEST(ProgramArgumentsTest, SkipsTheProgramName) {
#ifndef _WIN32
  char program[] = "jichuan-search";
  char keyword[] = "霁川";
  char* argv[] = {program, keyword, nullptr};
  EXPECT_EQ(ProgramArguments(2, argv), std::vector<std::string>{"霁川"});
#else
  // The test program's own command line: no words beyond GoogleTest's own.
  for (const std::string& word : ProgramArguments(0, nullptr)) {
    EXPECT_TRUE(word.starts_with("--gtest")) << word;
  }
#endif
}

TEST(Utf8FileNameTest, ChineseNameOpensTheFileOfThatName) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / "program_streams_test";
  std::filesystem::create_directories(dir);
  const std::string name = "情报 页面.html";
  const std::filesystem::path path = dir / PathFromUtf8(name);
  std::filesystem::remove(path);

  const std::u8string path_u8 = path.u8string();
  std::FILE* file = OpenUtf8File(std::string(path_u8.begin(), path_u8.end()), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("bytes", file);
  std::fclose(file);

  // The name the system holds is the Chinese one, not its bytes read as ANSI.
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    found = found || entry.path().filename().u8string() == u8"情报 页面.html";
  }
  EXPECT_TRUE(found);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace jichuan
