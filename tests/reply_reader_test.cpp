/*
 * Feeds whole replies to ReadReply from memory and checks the parsed reply or the kind of failure.
 * The bytes are handed over in pieces of chosen sizes, because the result must not depend on where
 * a read happens to stop. The first group of tests looks at single fields of the reply under small
 * bounds, the second boils each outcome down to one string and compares it over many splits. The
 * last test builds heads that sit exactly at the default head bound and one byte above it.
 */
#include "fetch/reply_reader.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "fetch/fetch_failure.h"
#include "search/failure.h"
#include "tests/memory_byte_source.h"

namespace jichuan {
namespace {

// Used for the head and the body alike, and small enough that a test can go over it with a short
// string.
constexpr uint64_t kBound = 4096;

class ReplyReaderSplit : public ::testing::TestWithParam<std::size_t> {
 protected:
  // The source is gone when this returns, so the tests look only at what the reply itself holds.
  Reply Read(std::string wire) {
    MemoryByteSource source(std::move(wire), {GetParam()});
    return ReadReply(source, {kBound, kBound});
  }
};

// The length ends the body after "body", so the reader never has to meet the close and
// `peer_closed` stays false.
TEST_P(ReplyReaderSplit, LengthFramedReply) {
  const Reply reply =
      Read("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nLocation: x\r\n\r\nbody");
  EXPECT_EQ(reply.status.code, 404);
  EXPECT_EQ(reply.status.reply_text, ByteText("404 Not Found"));
  EXPECT_EQ(reply.fields.location, ByteText("x"));
  EXPECT_EQ(reply.body, ByteText("body"));
  EXPECT_FALSE(reply.peer_closed);
}

// A line that starts with a blank continues the field before it. Content-Length comes after the
// folded line and still counts, which is why the body is just "ok".
TEST_P(ReplyReaderSplit, BareLineFeedsAndFoldedFields) {
  const Reply reply =
      Read("HTTP/1.1 200 OK\nX-A: 1\n Connection: close\nContent-Length: 2\r\n\nok");
  EXPECT_EQ(reply.body, ByteText("ok"));
  // The folded line belongs to X-A, so there is no Connection field.
  EXPECT_TRUE(reply.fields.connection.IsEmpty());
}

// Each interim head ends at its own blank line and its fields go with it. Only the 200 decides the
// framing, here one chunk of two bytes and the closing zero chunk.
TEST_P(ReplyReaderSplit, InterimRepliesArePassedOver) {
  const Reply reply = Read(
      "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX: y\r\n\r\n"
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n\r\n");
  EXPECT_EQ(reply.status.code, 200);
  EXPECT_EQ(reply.body, ByteText("hi"));
}

// Unlike 100 and 102, a 101 must not be passed over: the bytes after its head are no longer HTTP,
// and looking for another status line in them would fail.
TEST_P(ReplyReaderSplit, SwitchingProtocolsIsTheFinalReply) {
  const Reply reply = Read("HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\nraw bytes");
  EXPECT_EQ(reply.status.code, 101);
  EXPECT_TRUE(reply.body.IsEmpty());
}

// Both wires stop right after the head. A reader that obeyed the length of 5 or the chunked coding
// would run into the close and throw.
TEST_P(ReplyReaderSplit, NoBodyFor204And304WhateverTheFields) {
  for (const char* wire : {"HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n",
                           "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n"}) {
    EXPECT_TRUE(Read(wire).body.IsEmpty()) << wire;
  }
}

// With neither a length nor chunks, the close is the only end of the body, so here it is no
// failure. The bytes come out unchanged whatever charset the head names.
TEST_P(ReplyReaderSplit, Version10WithoutLengthRunsToTheClose) {
  const Reply reply =
      Read("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=gbk\r\n\r\n\xE4\xB8\xAD");
  EXPECT_TRUE(reply.status.names_version_1_0);
  EXPECT_EQ(reply.body, ByteText("\xE4\xB8\xAD"));
  EXPECT_TRUE(reply.peer_closed);
}

// A close before the first byte, or after a complete status line, counts as a closed connection. A
// status line that is itself cut short is malformed instead, as the next test shows.
TEST_P(ReplyReaderSplit, CloseBeforeTheReplyIsCompleteIsConnectionClosed) {
  for (const char* wire : {"", "HTTP/1.1 200 OK\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 5",
                           "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabc",
                           "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n",
                           "HTTP/1.1 100 Continue\r\n\r\n"}) {
    EXPECT_THROW(Read(wire), ConnectionClosedFailure) << wire;
  }
}

// The failure carries the text found where a number was expected. An unfinished status line
// carries its code even when that is a proper number, as in "200", and two lengths that differ are
// carried joined as "1, 2".
TEST_P(ReplyReaderSplit, MalformedCarriesTheText) {
  const std::pair<const char*, const char*> cases[] = {
      {"HTTP/1.1 abc\r\n\r\n", "abc"},
      {"\r\n\r\n", ""},
      // Cut by the close in the middle of the status line.
      {"HTTP/1.1 20", "20"},
      {"HTTP/1.1 200 OK", "200"},
      {"HTTP", ""},
      {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", "1, 2"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nqq\r\n", "qq"},
  };
  for (const auto& [wire, carried] : cases) {
    try {
      Read(wire);
      ADD_FAILURE() << "no failure for " << wire;
    } catch (const MalformedReplyFailure& failure) {
      // The expected message comes from a failure built here, so this test does not depend on its
      // wording.
      EXPECT_EQ(failure.Message(), MalformedReplyFailure(ByteText(carried)).Message()) << wire;
    }
  }
}

// The bound is inclusive and the head does not count towards the body: 4096 body bytes pass, 4097
// do not. The long field line alone has 3 + 4096 + 2 = 4101 bytes.
TEST_P(ReplyReaderSplit, HeadOrBodyOverTheBoundIsOutOfMemory) {
  const std::string long_field = "X: " + std::string(kBound, 'x') + "\r\n";
  EXPECT_THROW(Read("HTTP/1.1 200 OK\r\n" + long_field + "\r\n"), OutOfMemoryFailure);
  EXPECT_THROW(Read("HTTP/1.1 200 OK\r\n\r\n" + std::string(kBound + 1, 'b')), OutOfMemoryFailure);
  EXPECT_EQ(Read("HTTP/1.1 200 OK\r\n\r\n" + std::string(kBound, 'b')).body.Length(),
            int32_t{kBound});
}

// Steps of 1 put a break between any two bytes, also between CR and LF. 65536 is more than any
// wire in these tests.
INSTANTIATE_TEST_SUITE_P(Steps, ReplyReaderSplit,
                         ::testing::Values(std::size_t{1}, std::size_t{7}, std::size_t{65536}),
                         [](const auto& info) { return "InStepsOf" + std::to_string(info.param); });

// What reading `wire` split into `pieces` comes to: the body, or the failure
// and its text.
std::string Outcome(const std::string& wire, std::vector<std::size_t> pieces) {
  // Reads under the default bounds, not kBound. Each kind of end has its own prefix, so an empty
  // body, "body ", cannot be mistaken for a failure.
  MemoryByteSource source(wire, std::move(pieces));
  try {
    return "body " + ReadReply(source, {}).body.Bytes();
  } catch (const ConnectionClosedFailure& failure) {
    return "closed " + failure.Message().Bytes();
  } catch (const MalformedReplyFailure& failure) {
    return "malformed " + failure.Message().Bytes();
  } catch (const OutOfMemoryFailure& failure) {
    return "out of memory " + failure.Message().Bytes();
  }
}

struct SplitCase {
  const char* name;
  std::string wire;
  std::string outcome;  // as Outcome() words it
};

class ReplyReaderAnySplit : public ::testing::TestWithParam<SplitCase> {};

// However TCP splits a reply, the reader comes to the same end.
TEST_P(ReplyReaderAnySplit, SameOutcomeWholeByteByByteAndInOddPieces) {
  const SplitCase& c = GetParam();
  // Larger than any wire, so the first check sets no break of its own and the splits below are
  // held to the same outcome.
  const std::size_t whole = std::numeric_limits<std::size_t>::max();
  EXPECT_EQ(Outcome(c.wire, {whole}), c.outcome);
  const std::vector<std::vector<std::size_t>> splits = {{1},    {2},        {3},      {5},
                                                        {7, 1}, {1, 13, 2}, {4, 4096}};
  for (const std::vector<std::size_t>& pieces : splits) {
    EXPECT_EQ(Outcome(c.wire, pieces), c.outcome) << "pieces " << ::testing::PrintToString(pieces);
  }
}

// kOk stops after the status line so that rows can add fields. kChunked already includes the blank
// line, so what a row appends is chunk data.
const std::string kOk = "HTTP/1.1 200 OK\r\n";
const std::string kChunked = kOk + "Transfer-Encoding: chunked\r\n\r\n";

// NEXT after a complete body must not show up in it. In ChunkDataTooLong the chunk takes one byte,
// "x", and the rest of that line is reported because a line end had to follow. The size 10000001
// is hexadecimal, one more than 2^28, and no data comes after it, so the refusal must come from
// the size line alone; waiting for the data would end in a closed connection.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplyReaderAnySplit,
    ::testing::Values(
        SplitCase{"Length", kOk + "Content-Length: 5\r\n\r\nhelloNEXT", "body hello"},
        SplitCase{"ToClose", "HTTP/1.0 200 OK\r\n\r\nall\r\nof it", "body all\r\nof it"},
        SplitCase{"Chunked", kChunked + "3\r\nabc\r\n2;x=y\r\nde\r\n0\r\nT: 1\r\n\r\nNEXT",
                  "body abcde"},
        SplitCase{"EmptyChunked", kChunked + "0\r\n\r\n", "body "},
        SplitCase{"ChunkLinesEndedByBareLf", kChunked + "3\nabc\n0\n\n", "body abc"},
        SplitCase{"BlankAfterTheSize", kChunked + "3 \r\nabc\r\n0\t;e\r\n\r\n", "body abc"},
        SplitCase{"IdentityLeavesTheLength",
                  kOk + "Transfer-Encoding: identity\r\nContent-Length: 3\r\n\r\nabcNEXT",
                  "body abc"},
        SplitCase{"GzipLeavesTheLength",
                  kOk + "Transfer-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabcNEXT", "body abc"},
        SplitCase{"InterimThenChunked",
                  "HTTP/1.1 100 Continue\r\n\r\n" + kChunked + "1\r\nz\r\n0\r\n\r\n", "body z"},
        SplitCase{"ChunkDataTooLong", kChunked + "1\r\nxhello world\r\n0\r\n\r\n",
                  "malformed 'hello world' is not a valid integer value"},
        SplitCase{"EmptySizeLine", kChunked + "\r\nabc\r\n",
                  "malformed '' is not a valid integer value"},
        SplitCase{"SizeNotHex", kChunked + "3g;ext\r\nabc\r\n",
                  "malformed '3g' is not a valid integer value"},
        SplitCase{"StatusCutByTheClose", "HTTP/1.1 200 O",
                  "malformed '200' is not a valid integer value"},
        SplitCase{"GarbledStatus", "HTTP/1.1 2x0 OK\r\n\r\n",
                  "malformed '2x0' is not a valid integer value"},
        SplitCase{"LengthsDisagree", kOk + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab",
                  "malformed '1, 2' is not a valid integer value"},
        SplitCase{"ChunkedCutShort", kChunked + "5\r\nabc", "closed Connection Closed Gracefully."},
        SplitCase{"ChunkedCutInTheTrailer", kChunked + "0\r\nT: 1\r\n",
                  "closed Connection Closed Gracefully."},
        SplitCase{"HeadCutShort", kOk + "Content-Length: 1\r\n",
                  "closed Connection Closed Gracefully."},
        SplitCase{"ChunkBeyondTheBodyBound", kChunked + "10000001\r\n",
                  "out of memory Out of memory"}),
    [](const auto& info) { return std::string(info.param.name); });

// The head is bounded by the bytes that arrive, line ends included, so a head
// of the shortest lines costs no more than one of long ones.
TEST(ReplyReaderHeadBound, HeadOfShortLinesJustUnderTheBoundIsReadJustOverIsOutOfMemory) {
  const uint64_t bound = ReplyBounds().max_head_bytes;
  const std::string status = "HTTP/1.1 200 OK\n";
  const std::string end = "Content-Length: 2\n\n";
  // `size` bytes in all: two-byte lines ":" LF between the status line and the end.
  const auto head_of = [&](uint64_t size) {
    std::string head = status;
    // The fixed parts take 16 + 19 = 35 bytes. For a size of 40 the rest is 5: the three-byte line
    // makes it even and one two-byte line fills it. The rest is unsigned and must not be 1, or
    // taking 3 away would wrap round.
    uint64_t rest = size - status.size() - end.size();
    if (rest % 2 == 1) {
      head += "X:\n";
      rest -= 3;
    }
    for (; rest > 0; rest -= 2) head += ":\n";
    return head + end;
  };
  const std::string at_bound = head_of(bound);
  // An assertion that stops the test, since the checks below mean nothing if the built head misses
  // the bound.
  ASSERT_EQ(at_bound.size(), bound);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{65536}}) {
    MemoryByteSource fits(at_bound + "ok", {piece});
    EXPECT_EQ(ReadReply(fits, {}).body, ByteText("ok")) << piece;
    // One more head byte is enough to fail, in single bytes as well as in large pieces, so the
    // count must run on across reads. The body "ok" is not part of it.
    MemoryByteSource over(head_of(bound + 1) + "ok", {piece});
    EXPECT_THROW(ReadReply(over, {}), OutOfMemoryFailure) << piece;
  }
}

}  // namespace
}  // namespace jichuan
