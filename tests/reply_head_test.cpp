#include "fetch/reply_head.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fetch/fetch_failure.h"

namespace jichuan {
namespace {

struct Framing {
  const char* name;
  std::vector<std::string_view> lines;
  BodyFraming framing;
  uint64_t content_length;
};

class FramingCase : public ::testing::TestWithParam<Framing> {};

TEST_P(FramingCase, FromFields) {
  const ReplyFields fields = ReadFieldLines(GetParam().lines);
  EXPECT_EQ(fields.framing, GetParam().framing);
  if (GetParam().framing == BodyFraming::kLength) {
    EXPECT_EQ(fields.content_length, GetParam().content_length);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FramingCase,
    ::testing::Values(
        Framing{"NoFieldsRunToClose", {}, BodyFraming::kToClose, 0},
        Framing{"Length", {"Content-Length: 12"}, BodyFraming::kLength, 12},
        Framing{"LowerCaseNameWithoutBlank", {"content-length:0"}, BodyFraming::kLength, 0},
        Framing{"RepeatedEqualLengths",
                {"Content-Length: 5", "Content-Length: 5"},
                BodyFraming::kLength,
                5},
        Framing{"ListOfEqualLengths", {"Content-Length: 5, 5"}, BodyFraming::kLength, 5},
        Framing{"LargestLength",
                {"Content-Length: 18446744073709551615"},
                BodyFraming::kLength,
                18446744073709551615ull},
        Framing{"Chunked", {"Transfer-Encoding: chunked"}, BodyFraming::kChunked, 0},
        Framing{"ChunkedUpperCase", {"Transfer-Encoding: CHUNKED"}, BodyFraming::kChunked, 0},
        Framing{
            "ChunkedLastOfList", {"Transfer-Encoding: gzip, chunked"}, BodyFraming::kChunked, 0},
        Framing{"ChunkedLastOfTwoFields",
                {"Transfer-Encoding: gzip", "Transfer-Encoding: chunked"},
                BodyFraming::kChunked,
                0},
        Framing{"ChunkedNotLastRunsToClose",
                {"Transfer-Encoding: chunked, gzip"},
                BodyFraming::kToClose,
                0},
        Framing{"EmptyElementAfterChunked",
                {"Transfer-Encoding: gzip, chunked, "},
                BodyFraming::kChunked,
                0},
        Framing{"ChunkedWithParameter",
                {"Transfer-Encoding: gzip, chunked;x=1"},
                BodyFraming::kChunked,
                0},
        Framing{"ChunkedxIsNotChunked", {"Transfer-Encoding: chunkedx"}, BodyFraming::kToClose, 0},
        // A last coding other than chunked leaves the framing to Content-Length.
        Framing{"IdentityThenLength",
                {"Transfer-Encoding: identity", "Content-Length: 3"},
                BodyFraming::kLength,
                3},
        Framing{"LengthThenGzip",
                {"Content-Length: 3", "Transfer-Encoding: gzip"},
                BodyFraming::kLength,
                3},
        Framing{"ChunkedNotLastThenLength",
                {"Transfer-Encoding: chunked, gzip", "Content-Length: 7"},
                BodyFraming::kLength,
                7},
        // Chunked wins over Content-Length, even a broken one.
        Framing{"ChunkedWinsOverLength",
                {"Content-Length: 3", "Transfer-Encoding: chunked"},
                BodyFraming::kChunked,
                0},
        Framing{"ChunkedWinsOverBrokenLength",
                {"Transfer-Encoding: chunked", "Content-Length: x"},
                BodyFraming::kChunked,
                0},
        // A folded Transfer-Encoding line continues the field.
        Framing{
            "FoldedWithBlank", {"Transfer-Encoding: gzip,", " chunked"}, BodyFraming::kChunked, 0},
        Framing{
            "FoldedWithTab", {"Transfer-Encoding: gzip,", "\tchunked"}, BodyFraming::kChunked, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct MalformedLength {
  const char* name;
  std::vector<std::string_view> lines;
  const char* carried;
};

class MalformedLengthCase : public ::testing::TestWithParam<MalformedLength> {};

TEST_P(MalformedLengthCase, CarriesTheValues) {
  try {
    ReadFieldLines(GetParam().lines);
    FAIL() << "no failure";
  } catch (const MalformedReplyFailure& failure) {
    EXPECT_EQ(failure.Text(), ByteText(GetParam().carried));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedLengthCase,
    ::testing::Values(
        MalformedLength{"TwoDifferentLengths", {"Content-Length: 3", "Content-Length: 4"}, "3, 4"},
        MalformedLength{"Letters", {"Content-Length: abc"}, "abc"},
        MalformedLength{"Empty", {"Content-Length:"}, ""},
        MalformedLength{"Negative", {"Content-Length: -1"}, "-1"},
        MalformedLength{"PlusSign", {"Content-Length: +1"}, "+1"},
        MalformedLength{"BlankInsideNumber", {"Content-Length: 1 2"}, "1 2"},
        MalformedLength{
            "OneOverLargest", {"Content-Length: 18446744073709551616"}, "18446744073709551616"},
        // Content-Length frames a body whose last coding is not chunked.
        MalformedLength{"BrokenLengthAfterIdentity",
                        {"Transfer-Encoding: identity", "Content-Length: x"},
                        "x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadFieldLines, LocationAndConnection) {
  const ReplyFields fields =
      ReadFieldLines({"Server: x", "location:   http://a/b  ", "Location: http://second/",
                      "CONNECTION: close", "no colon here", "X-Long: a", " b"});
  EXPECT_EQ(fields.location, ByteText("http://a/b"));
  EXPECT_EQ(fields.connection, ByteText("close"));
}

TEST(ReadFieldLines, FoldedLocationIsJoinedWithOneBlank) {
  const ReplyFields fields = ReadFieldLines({"Location: http://a/", "   b"});
  EXPECT_EQ(fields.location, ByteText("http://a/ b"));
}

// Continuation lines go to the field line before them, and only when that
// line is one the reader keeps.
TEST(ReadFieldLines, ContinuationsOfFieldsNotKeptAreDropped) {
  const ReplyFields fields =
      ReadFieldLines({"Location: http://a/", "Location: http://b/", " second", "X-Other: 1",
                      " other", "Connection:", " close", "Content-Length: 2,", " 2"});
  EXPECT_EQ(fields.location, ByteText("http://a/"));
  EXPECT_EQ(fields.connection, ByteText("close"));
  EXPECT_EQ(fields.framing, BodyFraming::kLength);
  EXPECT_EQ(fields.content_length, 2u);
}

TEST(ReadFieldLines, LocationOfBlanksOnlyIsEmpty) {
  EXPECT_TRUE(ReadFieldLines({"Location:", " ", "\t"}).location.IsEmpty());
}

TEST(StatusHasNoBody, InterimNoContentNotModified) {
  for (int32_t code : {100, 101, 199, 204, 304}) EXPECT_TRUE(StatusHasNoBody(code)) << code;
  for (int32_t code : {99, 200, 205, 302, 404, 1000}) EXPECT_FALSE(StatusHasNoBody(code)) << code;
}

}  // namespace
}  // namespace jichuan
