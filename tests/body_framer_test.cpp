#include "fetch/body_framer.h"

#include <gtest/gtest.h>

#include "fetch/fetch_failure.h"
#include "search/failure.h"

namespace jichuan {
namespace {

constexpr uint64_t kBound = 1024;

// Feeds `wire` `step` bytes at a time the way the reader does, keeping what
// the framer leaves unused; then the close when `then_close`. Returns the
// body and how many bytes were never used.
std::pair<ByteText, std::size_t> Frame(BodyFraming framing, uint64_t length, std::string_view wire,
                                       std::size_t step, bool then_close) {
  BodyFramer framer(framing, length, kBound);
  std::string pending;
  std::size_t offered = 0;
  while (!framer.IsDone() && offered < wire.size()) {
    const std::size_t take = std::min(step, wire.size() - offered);
    pending.append(wire.substr(offered, take));
    offered += take;
    pending.erase(0, framer.Feed(pending));
  }
  if (!framer.IsDone() && then_close) framer.FeedEnd();
  EXPECT_TRUE(framer.IsDone());
  return {framer.TakeBody(), pending.size() + (wire.size() - offered)};
}

struct FramingCase {
  const char* name;
  BodyFraming framing;
  uint64_t length;
  std::string wire;
  bool then_close;
  std::string body;
  std::size_t left_over;
};

class BodyFramerCase : public ::testing::TestWithParam<std::tuple<FramingCase, std::size_t>> {};

TEST_P(BodyFramerCase, WholeBodyAtAnySplit) {
  const auto& [c, step] = GetParam();
  const auto [body, left_over] = Frame(c.framing, c.length, c.wire, step, c.then_close);
  EXPECT_EQ(body, ByteText(c.body)) << c.name;
  EXPECT_EQ(left_over, c.left_over) << c.name;
}

const FramingCase kFramings[] = {
    {"length", BodyFraming::kLength, 5, "hello", false, "hello", 0},
    {"length leaves the rest", BodyFraming::kLength, 2, "hello", false, "he", 3},
    {"none", BodyFraming::kNone, 0, "stray", false, "", 5},
    {"to close", BodyFraming::kToClose, 0, std::string("a\0b\r\n", 5), true,
     std::string("a\0b\r\n", 5), 0},
    {"to close empty", BodyFraming::kToClose, 0, "", true, "", 0},
    {"chunked", BodyFraming::kChunked, 0, "3\r\nabc\r\n2;ext=1\r\nde\r\n0\r\n\r\n", false, "abcde",
     0},
    {"chunked upper hex", BodyFraming::kChunked, 0, "A\r\n0123456789\r\n0\r\n\r\n", false,
     "0123456789", 0},
    {"chunked trailer", BodyFraming::kChunked, 0, "1\r\nz\r\n0\r\nX-T: 1\r\n\r\nNEXT", false, "z",
     4},
    {"chunked bytes 0x80 up", BodyFraming::kChunked, 0, "2\r\n\xE4\xB8\r\n0\r\n\r\n", false,
     "\xE4\xB8", 0},
};

INSTANTIATE_TEST_SUITE_P(Table, BodyFramerCase,
                         ::testing::Combine(::testing::ValuesIn(kFramings),
                                            ::testing::Values(std::size_t{1}, std::size_t{3},
                                                              std::size_t{4096})));

struct BadChunk {
  std::string wire;
  const char* carried;
};

class BadChunkCase : public ::testing::TestWithParam<BadChunk> {};

TEST_P(BadChunkCase, MalformedWithTheSizeText) {
  BodyFramer framer(BodyFraming::kChunked, 0, kBound);
  try {
    framer.Feed(GetParam().wire);
    FAIL() << "no failure";
  } catch (const MalformedReplyFailure& failure) {
    EXPECT_EQ(failure.Text(), ByteText(GetParam().carried));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BadChunkCase,
                         ::testing::Values(BadChunk{"zz\r\n", "zz"},
                                           BadChunk{"3\r\nabc\r\nxyz;a=b\r\n", "xyz"},
                                           BadChunk{"FFFFFFFFFFFFFFFFFF\r\n", "FFFFFFFFFFFFFFFFFF"},
                                           BadChunk{"-1\r\n", "-1"},
                                           // Chunk data longer than its size.
                                           BadChunk{"1\r\nab\r\n0\r\n\r\n", "b"}));

TEST(BodyFramer, CloseBeforeTheEndIsConnectionClosed) {
  for (const BodyFraming framing : {BodyFraming::kLength, BodyFraming::kChunked}) {
    BodyFramer framer(framing, 10, kBound);
    framer.Feed(framing == BodyFraming::kLength ? "abc" : "A\r\nabc");
    EXPECT_THROW(framer.FeedEnd(), ConnectionClosedFailure);
  }
}

TEST(BodyFramer, BodyOverTheBoundIsOutOfMemory) {
  EXPECT_THROW(BodyFramer(BodyFraming::kLength, kBound + 1, kBound), OutOfMemoryFailure);
  EXPECT_NO_THROW(BodyFramer(BodyFraming::kLength, kBound, kBound));

  BodyFramer to_close(BodyFraming::kToClose, 0, kBound);
  to_close.Feed(std::string(kBound, 'a'));
  EXPECT_THROW(to_close.Feed("b"), OutOfMemoryFailure);

  BodyFramer chunked(BodyFraming::kChunked, 0, kBound);
  EXPECT_THROW(chunked.Feed("200\r\n" + std::string(0x200, 'a') + "\r\n201\r\n"),
               OutOfMemoryFailure);
}

}  // namespace
}  // namespace jichuan
