// The process side of jichuan-search: console text, UTF-8 or GBK, cut
// between writes, and file names beyond ASCII.
#include "cli/program_streams.h"
#include "search/file_name.h"

#include <cstdint>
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
  // The writes from this one on are GBK (TakeGbk before it).
  size_t gbk_from = SIZE_MAX;
};

class ConsoleBufferTest : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleBufferTest, ShowsWholeCharactersOnly) {
  std::vector<std::u16string> shows;
  ConsoleTextBuffer buffer(Collect, &shows);
  std::ostream out(&buffer);
  for (size_t i = 0; i < GetParam().writes.size(); ++i) {
    if (i == GetParam().gbk_from) buffer.TakeGbk();
    out << GetParam().writes[i] << std::flush;
  }
  std::u16string shown;
  for (const std::u16string& show : shows) {
    EXPECT_FALSE(show.empty());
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
                      ConsoleCase{"ByteByByte", {"\xE5", "\xB7", "\x9D"}, u"川"},
                      ConsoleCase{"GbkWhole", {"\xF6\xAB\xB4\xA8\tx\n"}, u"霁川\tx\n", 0},
                      ConsoleCase{"GbkCutAfterLead", {"a\xF6", "\xAB"}, u"a霁", 0},
                      // Both bytes of 霁 lie in the lead range: its end is no cut character.
                      ConsoleCase{"GbkTrailLikeALead", {"\xF6\xAB"}, u"霁", 0},
                      ConsoleCase{"GbkLeadBeforeNewLine", {"\xF6", "\n"}, u"\uFFFD\n", 0},
                      ConsoleCase{"Utf8ThenGbk", {"霁", "\xB4\xA8"}, u"霁川", 1},
                      ConsoleCase{
                          "Utf8CutWhenGbkComes", {"\xE9\x9C", "\xB4\xA8"}, u"\uFFFD\uFFFD川", 1}),
    [](const ::testing::TestParamInfo<ConsoleCase>& info) { return info.param.name; });

TEST(ConsoleBufferTest, CutCharacterShowsWhenTheBufferEnds) {
  std::vector<std::u16string> shows;
  {
    ConsoleTextBuffer buffer(Collect, &shows);
    std::ostream(&buffer) << "a\xE9\x9C" << std::flush;
    EXPECT_EQ(shows, std::vector<std::u16string>{u"a"});
  }
  EXPECT_EQ(shows, (std::vector<std::u16string>{u"a", u"\uFFFD\uFFFD"}));
}

TEST(ShowGbkOnConsoleTest, ConsoleReadsWhatFollowsAsGbk) {
  std::vector<std::u16string> shows;
  ConsoleTextBuffer buffer(Collect, &shows);
  std::ostream console(&buffer);
  ShowGbkOnConsole(console);
  console << "\xF6\xAB" << std::flush;
  EXPECT_EQ(shows, std::vector<std::u16string>{u"霁"});
}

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
  const std::filesystem::path path = dir / PathFromUtf8Name(name);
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
