/*
 * Checks the reading of a reply's head and the decisions drawn from it. Text flows through the
 * tests in the order of a real reply: line ends are found, the status line is read, and field
 * lines go one by one into a reader whose Finish yields the body's framing, location and
 * connection. The last tests build whole replies and ask whether the body is accepted and whether
 * the connection may be used again. Refused heads are compared through the message of a
 * MalformedReplyFailure built on the spot, so the tests don't depend on its wording.
 */
#include "fetch/reply_head.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fetch/fetch_failure.h"

namespace jichuan {
namespace {

// A text and the number it stands for; nullopt means the text must be refused as a whole, with no
// partial value.
struct Conversion {
  const char* name;
  const char* text;
  std::optional<int32_t> value;
};

class ConvertIntegerCase : public ::testing::TestWithParam<Conversion> {};

TEST_P(ConvertIntegerCase, ReadsSignedDecimal) {
  EXPECT_EQ(ConvertInteger(GetParam().text), GetParam().value)
      << "text: '" << GetParam().text << "'";
}

// One sign at most, then at least one digit and nothing else: blanks, hex and trailing letters are
// refused. The smallest value has a magnitude one above the largest, so it can't be read as a
// positive 32-bit number and negated afterwards; 2147483648 without the minus must overflow to
// nullopt.
INSTANTIATE_TEST_SUITE_P(Table, ConvertIntegerCase,
                         ::testing::Values(Conversion{"Plain", "200", 200},
                                           Conversion{"LeadingZero", "0200", 200},
                                           Conversion{"PlusSign", "+200", 200},
                                           Conversion{"Negative", "-5", -5},
                                           Conversion{"Largest", "2147483647", 2147483647},
                                           Conversion{"Smallest", "-2147483648", INT32_MIN},
                                           Conversion{"OneOverLargest", "2147483648", std::nullopt},
                                           Conversion{"Empty", "", std::nullopt},
                                           Conversion{"PlusAlone", "+", std::nullopt},
                                           Conversion{"MinusAlone", "-", std::nullopt},
                                           Conversion{"TwoSigns", "+-1", std::nullopt},
                                           Conversion{"Letters", "abc", std::nullopt},
                                           Conversion{"TrailingLetter", "20a", std::nullopt},
                                           Conversion{"LeadingBlank", " 200", std::nullopt},
                                           Conversion{"TrailingBlank", "200 ", std::nullopt},
                                           Conversion{"HexPrefix", "0x10", std::nullopt},
                                           Conversion{"DollarPrefix", "$10", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

using Kind = LineEnd::Kind;

// One call of FindLineEnd on the bytes received so far.
struct LineCase {
  const char* name;
  std::string bytes;
  // Count of leading bytes already searched without finding an end, so that a repeated call can
  // skip them.
  std::size_t known_open;
  uint64_t limit;
  Kind kind;
  // Size of the line without its end; the next field counts the end too, which makes it the offset
  // where the following line starts.
  std::size_t text_size;
  std::size_t total_size;
};

class FindLineEndCase : public ::testing::TestWithParam<LineCase> {};

TEST_P(FindLineEndCase, EndAndSizes) {
  const LineCase& c = GetParam();
  const LineEnd end = FindLineEnd(c.bytes, c.known_open, c.limit);
  EXPECT_EQ(end.kind, c.kind);
  // The sizes mean something only for a line that was found, so the zeros in the other rows are
  // placeholders.
  if (c.kind == Kind::kFound) {
    EXPECT_EQ(end.text_size, c.text_size);
    EXPECT_EQ(end.total_size, c.total_size);
  }
}

// In "a\rb\r\r\n" the LF is the sixth byte and takes just one CR with it, leaving 4 bytes of text.
// With 2 bytes known open in "abc\nd" the LF at index 3 is still found, and a count beyond the
// data is allowed. "ab\r\n" needs a limit of 4. Without an LF the answer turns from "not yet" to
// "too long" as soon as the limit is filled: "ab" may still grow under a limit of 3, "abc" may
// not, and a limit of 0 fails at once.
INSTANTIATE_TEST_SUITE_P(
    Table, FindLineEndCase,
    ::testing::Values(LineCase{"CrLf", "ab\r\ncd", 0, 100, Kind::kFound, 2, 4},
                      LineCase{"BareLf", "ab\ncd", 0, 100, Kind::kFound, 2, 3},
                      LineCase{"EmptyLine", "\r\nx", 0, 100, Kind::kFound, 0, 2},
                      LineCase{"EmptyBareLf", "\n", 0, 100, Kind::kFound, 0, 1},
                      // Only the CR right before the LF belongs to the end.
                      LineCase{"CrInside", "a\rb\r\r\n", 0, 100, Kind::kFound, 4, 6},
                      LineCase{"LoneCrIsNoEnd", "ab\r", 0, 100, Kind::kNotYet, 0, 0},
                      LineCase{"Unfinished", "ab", 0, 100, Kind::kNotYet, 0, 0},
                      LineCase{"NothingYet", "", 0, 100, Kind::kNotYet, 0, 0},
                      LineCase{"KnownOpenSkipsNoLf", "abc\nd", 2, 100, Kind::kFound, 3, 4},
                      LineCase{"KnownOpenPastTheEnd", "ab", 5, 100, Kind::kNotYet, 0, 0},
                      // The limit counts the line end.
                      LineCase{"EndsAtTheLimit", "ab\r\n", 0, 4, Kind::kFound, 2, 4},
                      LineCase{"EndsPastTheLimit", "ab\r\n", 0, 3, Kind::kTooLong, 0, 0},
                      LineCase{"NoLfWithinTheLimit", "abc", 0, 3, Kind::kTooLong, 0, 0},
                      LineCase{"NoLfBelowTheLimit", "ab", 0, 3, Kind::kNotYet, 0, 0},
                      LineCase{"NoRoomAtAll", "", 0, 0, Kind::kTooLong, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A status line that must be read, with what is expected from it.
struct Accepted {
  const char* name;
  const char* line;
  int32_t code;
  // Starts at the code, not at the reason phrase: "HTTP/1.1 200 OK" gives "200 OK".
  const char* reply_text;
  bool version_1_0;
};

class StatusLineAccepted : public ::testing::TestWithParam<Accepted> {};

TEST_P(StatusLineAccepted, CodeAndReplyText) {
  const StatusLine status = ReadStatusLine(GetParam().line);
  EXPECT_EQ(status.code, GetParam().code);
  EXPECT_EQ(status.reply_text, ByteText(GetParam().reply_text));
  EXPECT_EQ(status.names_version_1_0, GetParam().version_1_0);
}

// The first word is not checked to be HTTP; it only decides names_version_1_0, which needs exactly
// "HTTP/1.0" in either letter case, so "HTTP/1.00" doesn't count. The code may have any number of
// digits and even a minus, since it is read as a signed decimal. A missing reason is accepted, a
// blank after the code is kept in the reply text, and bytes outside ASCII pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusLineAccepted,
    ::testing::Values(Accepted{"Ok", "HTTP/1.1 200 OK", 200, "200 OK", false},
                      Accepted{"NotFound", "HTTP/1.1 404 Not Found", 404, "404 Not Found", false},
                      Accepted{"NoReasonPhrase", "HTTP/1.1 200", 200, "200", false},
                      Accepted{"BlankAfterCode", "HTTP/1.1 200 ", 200, "200 ", false},
                      Accepted{"Version10", "HTTP/1.0 302 Found", 302, "302 Found", true},
                      Accepted{"LowerCaseVersion10", "http/1.0 200 OK", 200, "200 OK", true},
                      Accepted{"Version100IsNot10", "HTTP/1.00 200 OK", 200, "200 OK", false},
                      Accepted{"FourDigitCode", "HTTP/2 2000 Odd", 2000, "2000 Odd", false},
                      Accepted{"AnyPrefixAndGbkReason", "X 7 \xB3\xC9\xB9\xA6", 7,
                               "7 \xB3\xC9\xB9\xA6", false},
                      Accepted{"NegativeCode", "HTTP/1.1 -1 x", -1, "-1 x", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A status line that must be refused, with the text the failure should carry: the word found where
// the code belongs.
struct Refused {
  const char* name;
  const char* line;
  const char* carried;
};

class StatusLineRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(StatusLineRefused, CarriesTheCodeText) {
  try {
    ReadStatusLine(GetParam().line);
    // FAIL leaves the test at once, which is enough here because each row runs as its own test.
    FAIL() << "no failure for '" << GetParam().line << "'";
  } catch (const MalformedReplyFailure& failure) {
    EXPECT_EQ(failure.Message(), MalformedReplyFailure(ByteText(GetParam().carried)).Message());
  }
}

// Words are split at each single blank, so two blanks in a row put an empty word in the code's
// place and a leading blank moves "HTTP/1.1" there. Only the code word is carried, not the words
// after it. 99999999999 is all digits but doesn't fit 32 bits, so it is refused like letters.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusLineRefused,
    ::testing::Values(Refused{"LetterCode", "HTTP/1.1 abc", "abc"},
                      Refused{"LetterCodeBeforeMoreWords", "HTTP/1.1 abc def", "abc"},
                      Refused{"EmptyLine", "", ""}, Refused{"VersionAlone", "HTTP/1.1", ""},
                      Refused{"BlankAfterVersion", "HTTP/1.1 ", ""},
                      Refused{"TwoBlanksBeforeCode", "HTTP/1.1  200 OK", ""},
                      Refused{"LeadingBlankShiftsTheWords", " HTTP/1.1 200", "HTTP/1.1"},
                      Refused{"LetterInCode", "HTTP/1.1 20x OK", "20x"},
                      Refused{"CodeOverflows", "HTTP/1.1 99999999999 OK", "99999999999"}),
    [](const auto& info) { return std::string(info.param.name); });

// All field lines given to one reader, then its fields.
ReplyFields ReadFieldLines(const std::vector<std::string_view>& lines) {
  // One reader must see all lines in order: repeated fields and continuation lines depend on what
  // came before. Finish comes last, since the framing can be settled only when no more fields can
  // follow.
  ReplyFieldReader reader;
  for (const std::string_view line : lines) reader.TakeLine(line);
  return reader.Finish();
}

// Field lines and the body framing they must lead to.
struct Framing {
  const char* name;
  // Views are enough because the rows use string literals, which live as long as the program. A
  // view of a temporary string would dangle before the test runs.
  std::vector<std::string_view> lines;
  BodyFraming framing;
  // Compared only when the framing is kLength; 0 in the other rows is filler.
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

// Equal lengths, repeated or listed, count as one. The largest length is the top of 64 bits, 2^64
// - 1. Chunked frames the body only as the last coding: "gzip, chunked" does, "chunked, gzip"
// doesn't. Several Transfer-Encoding lines form one list, empty elements at its end are passed
// over, and parameters after ";" are ignored, yet "chunkedx" is a different coding. With neither
// chunked nor a length, the body runs until the peer closes.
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

// Field lines whose Content-Length can't be used, with the text the failure should carry.
struct MalformedLength {
  const char* name;
  std::vector<std::string_view> lines;
  // The field's values without surrounding blanks; repeated fields are joined with ", ", so
  // lengths 3 and 4 give "3, 4".
  const char* carried;
};

class MalformedLengthCase : public ::testing::TestWithParam<MalformedLength> {};

TEST_P(MalformedLengthCase, CarriesTheValues) {
  try {
    ReadFieldLines(GetParam().lines);
    FAIL() << "no failure";
  } catch (const MalformedReplyFailure& failure) {
    EXPECT_EQ(failure.Message(), MalformedReplyFailure(ByteText(GetParam().carried)).Message());
  }
}

// Only digits are allowed here, so "+1" is refused although the status code's reader takes a plus
// sign. The overflow row is one above the 64-bit maximum. An empty value is malformed, which
// differs from having no Content-Length at all, where the body simply runs to the close.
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
  // The first Location wins and loses the blanks around it. Field names match in any letter case.
  // A line without a colon is passed over, not refused, and the closing " b" continues X-Long, so
  // it must not end up in Connection.
  const ReplyFields fields =
      ReadFieldLines({"Server: x", "location:   http://a/b  ", "Location: http://second/",
                      "CONNECTION: close", "no colon here", "X-Long: a", " b"});
  EXPECT_EQ(fields.location, ByteText("http://a/b"));
  EXPECT_EQ(fields.connection, ByteText("close"));
}

TEST(ReadFieldLines, FoldedLocationIsJoinedWithOneBlank) {
  // The three leading blanks of the continuation shrink to the single one that joins it.
  const ReplyFields fields = ReadFieldLines({"Location: http://a/", "   b"});
  EXPECT_EQ(fields.location, ByteText("http://a/ b"));
}

// Continuation lines go to the field line before them, and only when that
// line is one the reader keeps.
TEST(ReadFieldLines, ContinuationsOfFieldsNotKeptAreDropped) {
  // " second" belongs to the repeated Location, which is dropped, so it must not be added to the
  // first one. " close" continues a Connection field whose own line was empty, giving "close" with
  // no leading blank. "2," and " 2" join into a list of two equal lengths, which reads as 2.
  const ReplyFields fields =
      ReadFieldLines({"Location: http://a/", "Location: http://b/", " second", "X-Other: 1",
                      " other", "Connection:", " close", "Content-Length: 2,", " 2"});
  EXPECT_EQ(fields.location, ByteText("http://a/"));
  EXPECT_EQ(fields.connection, ByteText("close"));
  EXPECT_EQ(fields.framing, BodyFraming::kLength);
  EXPECT_EQ(fields.content_length, 2u);
}

TEST(ReadFieldLines, LocationOfBlanksOnlyIsEmpty) {
  // Continuing an empty value with blank lines must not leave the joining blanks behind, or the
  // location would seem to be set.
  EXPECT_TRUE(ReadFieldLines({"Location:", " ", "\t"}).location.IsEmpty());
}

TEST(StatusHasNoBody, InterimNoContentNotModified) {
  // The whole class 1 counts, along with 204 and 304. The second list holds the neighbours: 99 and
  // 1000 lie outside 100 to 199, and 205 isn't treated as a status without a body.
  for (int32_t code : {100, 101, 199, 204, 304}) EXPECT_TRUE(StatusHasNoBody(code)) << code;
  for (int32_t code : {99, 200, 205, 302, 404, 1000}) EXPECT_FALSE(StatusHasNoBody(code)) << code;
}

// Builds a finished reply without parsing, so the tests below depend only on the fields they set.
// The reply text follows the code, as in "404 Text", which lets a failure's message be traced to
// its reply; peer_closed keeps its default.
Reply MakeReply(int32_t code, const char* location = "") {
  Reply reply;
  reply.status.code = code;
  reply.status.reply_text = ByteText(std::to_string(code) + " Text");
  reply.fields.location = ByteText(location);
  reply.body = ByteText("page");
  return reply;
}

// A status and location, and whether JudgeReply must hand over the body.
struct JudgeCase {
  const char* name;
  int32_t code;
  const char* location;
  bool accepted;
};

class JudgeReplyCase : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeReplyCase, BodyOrReplyFailure) {
  const JudgeCase& c = GetParam();
  // Both outcomes check the accepted flag, so a row fails whether JudgeReply throws when it
  // shouldn't or returns when it should throw. A failure must also carry the code and the reply
  // text.
  try {
    const ByteText body = JudgeReply(MakeReply(c.code, c.location));
    EXPECT_TRUE(c.accepted);
    EXPECT_EQ(body, ByteText("page"));
  } catch (const ReplyFailure& failure) {
    EXPECT_FALSE(c.accepted);
    EXPECT_EQ(failure.StatusCode(), c.code);
    EXPECT_EQ(failure.Message(), ByteText(std::to_string(c.code) + " Text"));
  }
}

// Two conditions must hold: class 2 and no Location. That is why 200 with "/elsewhere" is refused
// while 204 without one passes. Worked classes: 299 / 100 is 2, 199 / 100 is 1, 2000 / 100 is 20,
// -200 / 100 is -2 and -20 / 100 is 0, so of these only 299 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, JudgeReplyCase,
    ::testing::Values(
        JudgeCase{"Ok", 200, "", true}, JudgeCase{"NoContent", 204, "", true},
        JudgeCase{"LastOfClassTwo", 299, "", true},
        JudgeCase{"OkWithLocation", 200, "/elsewhere", false}, JudgeCase{"Found", 302, "", false},
        JudgeCase{"FoundWithLocation", 302, "/elsewhere", false},
        JudgeCase{"NotModified", 304, "", false},
        JudgeCase{"NotModifiedWithLocation", 304, "/x", false},
        JudgeCase{"MultipleChoices", 300, "", false},
        JudgeCase{"SwitchingProtocols", 101, "", false}, JudgeCase{"Continue", 100, "", false},
        JudgeCase{"NotFound", 404, "", false}, JudgeCase{"ServerError", 500, "", false},
        JudgeCase{"NotFoundWithLocation", 404, "/x", false},
        // The class is the code divided by 100, rounded toward zero.
        JudgeCase{"FourDigits", 2000, "", false}, JudgeCase{"Negative", -200, "", false},
        JudgeCase{"NegativeSmall", -20, "", false}, JudgeCase{"Zero", 0, "", false},
        JudgeCase{"BelowClassTwo", 199, "", false}, JudgeCase{"AboveClassTwo", 300, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// What a reply says about its connection, and whether the connection may be used again.
struct KeepCase {
  const char* name;
  int32_t code;
  bool version_1_0;
  const char* connection;
  bool peer_closed;
  bool kept;
};

class KeepsConnectionCase : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepsConnectionCase, OpenUnlessTheReplySaysOtherwise) {
  const KeepCase& c = GetParam();
  // Starts from a plain reply and sets just the properties that the decision depends on, besides
  // the code.
  Reply reply = MakeReply(c.code);
  reply.status.names_version_1_0 = c.version_1_0;
  reply.fields.connection = ByteText(c.connection);
  reply.peer_closed = c.peer_closed;
  EXPECT_EQ(KeepsConnection(reply), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeepsConnectionCase,
    ::testing::Values(KeepCase{"Http11", 200, false, "", false, true},
                      KeepCase{"FailingReplyToo", 404, false, "", false, true},
                      KeepCase{"Http10", 200, true, "", false, false},
                      KeepCase{"Http10KeepAlive", 200, true, "keep-alive", false, false},
                      KeepCase{"Close", 200, false, "close", false, false},
                      KeepCase{"CloseAnyCaseAndBlanks", 200, false, " \tcLoSe ", false, false},
                      KeepCase{"CloseInAList", 200, false, "close, upgrade", false, true},
                      KeepCase{"KeepAlive", 200, false, "keep-alive", false, true},
                      KeepCase{"Closer", 200, false, "closer", false, true},
                      KeepCase{"PeerClosed", 200, false, "", true, false},
                      KeepCase{"SwitchedProtocols", 101, false, "upgrade", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jichuan
