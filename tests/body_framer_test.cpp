/*
 * Drives BodyFramer through the ways a reply body can end: by length, by chunks, by the
 * connection's close, or with no body. Frame plays the part of the reader, offering the wire in
 * small steps and offering again what was not used, so that a result cannot depend on where the
 * network split the bytes. Further tests feed the framer directly to pin which failure is raised
 * for malformed chunks, for an early close, and for bodies or lines over their bounds.
 */
#include "fetch/body_framer.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "fetch/fetch_failure.h"
#include "search/failure.h"

namespace jichuan {
namespace {

// Small enough that a test can fill the body, or a line, to the exact byte and then go one past.
constexpr uint64_t kBound = 1024;
constexpr uint64_t kLineBound = 64;

// Feeds `wire` `step` bytes at a time the way the reader does, keeping what
// the framer leaves unused; then the close when `then_close`. Returns the
// body and how many bytes were never used.
std::pair<ByteText, std::size_t> Frame(BodyFraming framing, uint64_t length, std::string_view wire,
                                       std::size_t step, bool then_close) {
  // The constructor itself may throw, when the length it is given is over the bound.
  BodyFramer framer(framing, length, kBound, kLineBound);
  std::string pending;
  std::size_t offered = 0;
  while (!framer.IsDone() && offered < wire.size()) {
    const std::size_t take = std::min(step, wire.size() - offered);
    pending.append(wire.substr(offered, take));
    offered += take;
    // Feed returns how many bytes it used; the rest stays in front of the next piece, so a size
    // line cut in the middle is offered again with more of it.
    pending.erase(0, framer.Feed(pending));
  }
  // A body that ends by itself is complete before the close, so FeedEnd is called just for one
  // that is still open.
  if (!framer.IsDone() && then_close) framer.FeedEnd();
  EXPECT_TRUE(framer.IsDone());
  // Unused bytes are those handed over and left, plus those not yet handed over. For length 2 and
  // "hello" in steps of 3, "hel" leaves "l" and "lo" was not offered: 1 + 2 = 3. In one step of
  // 4096 it is 3 + 0, the same sum.
  return {framer.TakeBody(), pending.size() + (wire.size() - offered)};
}

struct FramingCase {
  const char* name;
  BodyFraming framing;
  uint64_t length;
  std::string wire;
  bool then_close;
  std::string body;
  // Bytes after the body's end, which belong to whatever follows on the connection and must not be
  // swallowed.
  std::size_t left_over;
};

// "Length_InStepsOf3": the framing case, then how many bytes each feed brings.
std::string FramingAndStepName(
    const ::testing::TestParamInfo<std::tuple<FramingCase, std::size_t>>& info) {
  const auto& [c, step] = info.param;
  return std::string(c.name) + "_InStepsOf" + std::to_string(step);
}

class BodyFramerCase : public ::testing::TestWithParam<std::tuple<FramingCase, std::size_t>> {};

// Steps of 1 cut inside every size, line end and data run; 4096 is longer than these wires and
// brings each in one piece.
TEST_P(BodyFramerCase, WholeBodyAtAnySplit) {
  const auto& [c, step] = GetParam();
  const auto [body, left_over] = Frame(c.framing, c.length, c.wire, step, c.then_close);
  EXPECT_EQ(body, ByteText(c.body)) << c.name;
  EXPECT_EQ(left_over, c.left_over) << c.name;
}

// In "Chunked", sizes 3 and 2 give "abc" and "de", the extension after ";" is ignored, and size 0
// with an empty line ends the body. "ChunkedDataHoldingLineEnds" shows that data is taken by
// count: the four bytes CR LF LF CR are all data, and the LF after them ends the chunk.
const FramingCase kFramings[] = {
    {"Length", BodyFraming::kLength, 5, "hello", false, "hello", 0},
    {"LengthLeavesTheRest", BodyFraming::kLength, 2, "hello", false, "he", 3},
    {"NoBodyLeavesAll", BodyFraming::kNone, 0, "stray", false, "", 5},
    {"ToClose", BodyFraming::kToClose, 0, std::string("a\0b\r\n", 5), true,
     std::string("a\0b\r\n", 5), 0},
    {"ToCloseEmpty", BodyFraming::kToClose, 0, "", true, "", 0},
    {"Chunked", BodyFraming::kChunked, 0, "3\r\nabc\r\n2;ext=1\r\nde\r\n0\r\n\r\n", false, "abcde",
     0},
    {"ChunkedUpperHex", BodyFraming::kChunked, 0, "A\r\n0123456789\r\n0\r\n\r\n", false,
     "0123456789", 0},
    {"ChunkedTrailer", BodyFraming::kChunked, 0, "1\r\nz\r\n0\r\nX-T: 1\r\n\r\nNEXT", false, "z",
     4},
    {"ChunkedBytesFrom0x80Up", BodyFraming::kChunked, 0, "2\r\n\xE4\xB8\r\n0\r\n\r\n", false,
     "\xE4\xB8", 0},
    {"ChunkedEmpty", BodyFraming::kChunked, 0, "0\r\n\r\nNEXT", false, "", 4},
    {"ChunkedBareLineFeeds", BodyFraming::kChunked, 0, "3\nabc\n0\nX-T: 1\n\n", false, "abc", 0},
    {"ChunkedBlanksAroundTheSize", BodyFraming::kChunked, 0,
     "3 \r\nabc\r\n\t2\t;ext\r\nde\r\n0 \t\r\n\r\n", false, "abcde", 0},
    {"ChunkedSizeWithLeadingZeros", BodyFraming::kChunked, 0,
     "00000000000000000001\r\nz\r\n0\r\n\r\n", false, "z", 0},
    {"ChunkedDataHoldingLineEnds", BodyFraming::kChunked, 0, "4\r\n\r\n\n\r\n0\r\n\r\n", false,
     "\r\n\n\r", 0},
    {"LengthZero", BodyFraming::kLength, 0, "rest", false, "", 4},
};

INSTANTIATE_TEST_SUITE_P(Table, BodyFramerCase,
                         ::testing::Combine(::testing::ValuesIn(kFramings),
                                            ::testing::Values(std::size_t{1}, std::size_t{3},
                                                              std::size_t{4096})),
                         FramingAndStepName);

struct BadChunk {
  const char* name;
  std::string wire;
  // The size text the failure must carry, without its extension and outer blanks.
  const char* carried;
};

class BadChunkCase : public ::testing::TestWithParam<BadChunk> {};

TEST_P(BadChunkCase, MalformedWithTheSizeText) {
  BodyFramer framer(BodyFraming::kChunked, 0, kBound, kLineBound);
  try {
    framer.Feed(GetParam().wire);
    // Reached if Feed accepts the wire. A failure of another type is not caught below and fails
    // the test as well.
    FAIL() << "no failure";
  } catch (const MalformedReplyFailure& failure) {
    // Compared with a failure built from the same text, so the message's wording can change
    // without touching this table.
    EXPECT_EQ(failure.Message(), MalformedReplyFailure(ByteText(GetParam().carried)).Message());
  }
}

// A lone CR does not end a line, so "3\rabc" is judged as one size. In "DataLongerThanItsSize" the
// extra "b" would be a valid hex size, 11, but it stands where the line end after the data belongs
// and is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, BadChunkCase,
    ::testing::Values(BadChunk{"LettersForSize", "zz\r\n", "zz"},
                      // The text judged is what is quoted.
                      BadChunk{"BlankInsideSize", "3 x;a\r\n", "3 x"},
                      BadChunk{"OnlyBlanks", " \t\r\n", ""},
                      BadChunk{"OnlyExtension", ";ext\r\n", ""},
                      BadChunk{"HexPrefix", "0x3\r\n", "0x3"}, BadChunk{"PlusSign", "+3\n", "+3"},
                      BadChunk{"LoneCarriageReturn", "3\rabc\r\n", "3\rabc"},
                      BadChunk{"TextAfterDataIsReadAsSize", "1\r\nxhello;q\r\n", "hello"},
                      BadChunk{"EmptySizeLine", "\r\nabc\r\n", ""},
                      BadChunk{"SecondSizeNotHex", "3\r\nabc\r\nxyz;a=b\r\n", "xyz"},
                      BadChunk{"SizeOverflows", "FFFFFFFFFFFFFFFFFF\r\n", "FFFFFFFFFFFFFFFFFF"},
                      BadChunk{"NegativeSize", "-1\r\n", "-1"},
                      // Chunk data longer than its size.
                      BadChunk{"DataLongerThanItsSize", "1\r\nab\r\n0\r\n\r\n", "b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BodyFramer, CloseBeforeTheEndIsConnectionClosed) {
  for (const BodyFraming framing : {BodyFraming::kLength, BodyFraming::kChunked}) {
    BodyFramer framer(framing, 10, kBound, kLineBound);
    // Both forms announce 10 bytes, the chunk as hex "A", and bring 3.
    framer.Feed(framing == BodyFraming::kLength ? "abc" : "A\r\nabc");
    EXPECT_THROW(framer.FeedEnd(), ConnectionClosedFailure);
  }
}

TEST(BodyFramer, BodyOverTheBoundIsOutOfMemory) {
  // An announced length is judged at construction, before a single byte arrives; exactly the bound
  // still passes.
  EXPECT_THROW(BodyFramer(BodyFraming::kLength, kBound + 1, kBound, kLineBound),
               OutOfMemoryFailure);
  EXPECT_NO_THROW(BodyFramer(BodyFraming::kLength, kBound, kBound, kLineBound));

  BodyFramer to_close(BodyFraming::kToClose, 0, kBound, kLineBound);
  to_close.Feed(std::string(kBound, 'a'));
  EXPECT_THROW(to_close.Feed("b"), OutOfMemoryFailure);

  // 0x200 + 0x201 is 512 + 513 = 1025, one over the bound. The second chunk's size line is enough
  // to fail, with none of its data sent.
  BodyFramer chunked(BodyFraming::kChunked, 0, kBound, kLineBound);
  EXPECT_THROW(chunked.Feed("200\r\n" + std::string(0x200, 'a') + "\r\n201\r\n"),
               OutOfMemoryFailure);
}

std::string Repeated(std::string_view piece, std::size_t times) {
  std::string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += piece;
  return repeated;
}

// Lines the framer must hold whole before judging them are bounded, so a
// server cannot make it hold an endless line.
TEST(BodyFramer, LinesOverTheirBoundAreOutOfMemory) {
  // 62 zeros and CR LF make 64 bytes, so the line end counts towards the bound. One more zero
  // makes 65 and fails, and so do 64 zeros with no line end at all. The trailer is counted as a
  // whole, with its closing empty line: "X: ", 57 letters and two line ends are 3 + 57 + 4 = 64.
  // That is why 33 lines of 2 bytes, 66 in total, fail although each is short.
  const std::string fits(kLineBound - 2, '0');  // leading zeros of a valid size
  const struct {
    const char* name;
    std::string wire;
    bool fails;
  } cases[] = {
      {"size line at the bound", fits + "\r\n\r\n", false},
      {"size line past the bound", fits + "0\r\n", true},
      {"size line never ending", std::string(kLineBound, '0'), true},
      {"extension past the bound", "1;" + std::string(kLineBound, 'e'), true},
      {"trailer at the bound", "0\r\nX: " + std::string(kLineBound - 7, 't') + "\r\n\r\n", false},
      {"trailer past the bound", "0\r\nX: " + std::string(kLineBound - 6, 't') + "\r\n\r\n", true},
      {"many short trailer lines", "0\r\n" + Repeated("X\n", kLineBound / 2 + 1), true},
  };
  for (const auto& c : cases) {
    BodyFramer framer(BodyFraming::kChunked, 0, kBound, kLineBound);
    if (c.fails) {
      EXPECT_THROW(framer.Feed(c.wire), OutOfMemoryFailure) << c.name;
    } else {
      framer.Feed(c.wire);
      EXPECT_TRUE(framer.IsDone()) << c.name;
    }
  }
}

}  // namespace
}  // namespace jichuan
