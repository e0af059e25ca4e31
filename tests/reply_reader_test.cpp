#include "fetch/reply_reader.h"

#include <gtest/gtest.h>

#include "fetch/fetch_failure.h"
#include "search/failure.h"

namespace jichuan {
namespace {

// Hands out a fixed stream `step` bytes at a time, then its end.
class ScriptedSource : public ByteSource {
 public:
  ScriptedSource(std::string bytes, std::size_t step) : bytes_(std::move(bytes)), step_(step) {}
  std::size_t ReadSome(char* into, std::size_t size) override {
    const std::size_t n = std::min({size, step_, bytes_.size() - offset_});
    bytes_.copy(into, n, offset_);
    offset_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t step_;
  std::size_t offset_ = 0;
};

constexpr uint64_t kBound = 4096;

class ReplyReaderSplit : public ::testing::TestWithParam<std::size_t> {
 protected:
  Reply Read(std::string wire) {
    ScriptedSource source(std::move(wire), GetParam());
    return ReadReply(source, kBound);
  }
};

TEST_P(ReplyReaderSplit, LengthFramedReply) {
  const Reply reply =
      Read("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nLocation: x\r\n\r\nbody");
  EXPECT_EQ(reply.status.code, 404);
  EXPECT_EQ(reply.status.reply_text, ByteText("404 Not Found"));
  EXPECT_EQ(reply.fields.location, ByteText("x"));
  EXPECT_EQ(reply.body, ByteText("body"));
  EXPECT_FALSE(reply.peer_closed);
}

TEST_P(ReplyReaderSplit, BareLineFeedsAndFoldedFields) {
  const Reply reply =
      Read("HTTP/1.1 200 OK\nX-A: 1\n Connection: close\nContent-Length: 2\r\n\nok");
  EXPECT_EQ(reply.body, ByteText("ok"));
  // The folded line belongs to X-A, so there is no Connection field.
  EXPECT_TRUE(reply.fields.connection.IsEmpty());
}

TEST_P(ReplyReaderSplit, InterimRepliesArePassedOver) {
  const Reply reply = Read(
      "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX: y\r\n\r\n"
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n\r\n");
  EXPECT_EQ(reply.status.code, 200);
  EXPECT_EQ(reply.body, ByteText("hi"));
}

TEST_P(ReplyReaderSplit, SwitchingProtocolsIsTheFinalReply) {
  const Reply reply = Read("HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\nraw bytes");
  EXPECT_EQ(reply.status.code, 101);
  EXPECT_TRUE(reply.body.IsEmpty());
}

TEST_P(ReplyReaderSplit, NoBodyFor204And304WhateverTheFields) {
  for (const char* wire : {"HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n",
                           "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n"}) {
    EXPECT_TRUE(Read(wire).body.IsEmpty()) << wire;
  }
}

TEST_P(ReplyReaderSplit, Version10WithoutLengthRunsToTheClose) {
  const Reply reply =
      Read("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=gbk\r\n\r\n\xE4\xB8\xAD");
  EXPECT_TRUE(reply.status.names_version_1_0);
  EXPECT_EQ(reply.body, ByteText("\xE4\xB8\xAD"));
  EXPECT_TRUE(reply.peer_closed);
}

TEST_P(ReplyReaderSplit, CloseBeforeTheReplyIsCompleteIsConnectionClosed) {
  for (const char* wire : {"", "HTTP/1.1 200 OK\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 5",
                           "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabc",
                           "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n",
                           "HTTP/1.1 100 Continue\r\n\r\n"}) {
    EXPECT_THROW(Read(wire), ConnectionClosedFailure) << wire;
  }
}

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
      EXPECT_EQ(failure.Text(), ByteText(carried)) << wire;
    }
  }
}

TEST_P(ReplyReaderSplit, HeadOrBodyOverTheBoundIsOutOfMemory) {
  const std::string long_field = "X: " + std::string(kBound, 'x') + "\r\n";
  EXPECT_THROW(Read("HTTP/1.1 200 OK\r\n" + long_field + "\r\n"), OutOfMemoryFailure);
  EXPECT_THROW(Read("HTTP/1.1 200 OK\r\n\r\n" + std::string(kBound + 1, 'b')), OutOfMemoryFailure);
  EXPECT_EQ(Read("HTTP/1.1 200 OK\r\n\r\n" + std::string(kBound, 'b')).body.Length(),
            int32_t{kBound});
}

INSTANTIATE_TEST_SUITE_P(Steps, ReplyReaderSplit,
                         ::testing::Values(std::size_t{1}, std::size_t{7}, std::size_t{65536}));

}  // namespace
}  // namespace jichuan
