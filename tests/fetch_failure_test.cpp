/*
 * Checks the messages that network failures carry, first as stored and then as the error box shows
 * them. A socket failure is built from its code, a fixed prefix and an explanation looked up in a
 * table, and codes missing from the table still give a message. The later tests cover failures
 * without a code, the other failure kinds and the full-stop rule applied to all of these endings.
 */
#include "fetch/fetch_failure.h"

#include <gtest/gtest.h>

#include <string>

#include "fetch/socket_error_codes.h"
#include "search/failure.h"

namespace jichuan {
namespace {

// The members can be plain pointers because the cases are filled with string literals, which live
// as long as the program.
struct SocketText {
  const char* name;
  int code;
  const char* message;
};

class SocketFailureText : public ::testing::TestWithParam<SocketText> {};

// The code is checked apart from the message, since it has to be kept even when the table has no
// explanation for it.
TEST_P(SocketFailureText, FormatsCodeAndExplanation) {
  const SocketFailure failure(GetParam().code);
  EXPECT_EQ(failure.Message(), ByteText(GetParam().message));
  EXPECT_EQ(failure.Code(), GetParam().code);
}

// The explanations are compared byte for byte, including uneven endings: 10035 ends in a blank and
// 10066 has no full stop. For a code without an explanation the message still ends in the line
// break after the number.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, SocketFailureText,
    ::testing::Values(
        SocketText{"ConnectionRefused", 10061, "Socket Error # 10061\r\nConnection refused."},
        SocketText{"ConnectionTimedOut", 10060, "Socket Error # 10060\r\nConnection timed out."},
        SocketText{"InterruptedFirstListed", 10004,
                   "Socket Error # 10004\r\nInterrupted system call."},
        SocketText{"WouldBlockKeepsTrailingBlank", 10035,
                   "Socket Error # 10035\r\nOperation would block. "},
        SocketText{"AddressFamilyNotSupported", 10047,
                   "Socket Error # 10047\r\nAddress family not supported by "
                   "protocol family."},
        SocketText{"TooManyReferences", 10059,
                   "Socket Error # 10059\r\nToo many references, cannot splice."},
        SocketText{"DirectoryNotEmptyLastListed", 10066,
                   "Socket Error # 10066\r\nDirectory not empty"},
        // Resolver codes, gaps inside the table and codes around it: no text.
        SocketText{"HostNotFoundHasNoText", 11001, "Socket Error # 11001\r\n"},
        SocketText{"NoDataHasNoText", 11004, "Socket Error # 11004\r\n"},
        SocketText{"GapInTheTableHasNoText", 10005, "Socket Error # 10005\r\n"},
        SocketText{"BelowTheTableHasNoText", 10003, "Socket Error # 10003\r\n"},
        SocketText{"AboveTheTableHasNoText", 10067, "Socket Error # 10067\r\n"},
        SocketText{"SystemCodeHasNoText", 111, "Socket Error # 111\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts every code from 9000 to 11999 that has an explanation, so an entry added or lost in that
// range fails here even if no case above names it.
TEST(SocketErrorExplanation, HasExactlyTheThirtyEightCodes) {
  int listed = 0;
  for (int code = 9000; code < 12000; ++code) {
    if (!SocketErrorExplanation(code).empty()) ++listed;
  }
  EXPECT_EQ(listed, 38);
}

// Two socket failures are made by named functions and carry no code, so Code() is optional and a
// caller has to test it before use.
TEST(FetchFailureText, CodelessAndOtherKinds) {
  EXPECT_EQ(SocketFailure::CannotAllocate().Message(), ByteText("Cannot allocate socket."));
  EXPECT_FALSE(SocketFailure::CannotAllocate().Code().has_value());
  EXPECT_EQ(SocketFailure::AddressInUse().Message(),
            ByteText("Could not bind socket. Address and port are already in use."));
  EXPECT_FALSE(SocketFailure::AddressInUse().Code().has_value());
  EXPECT_EQ(ConnectionClosedFailure().Message(), ByteText("Connection Closed Gracefully."));
  // The offending text is quoted as received, so an empty value shows as a pair of quotes.
  EXPECT_EQ(MalformedReplyFailure("abc").Message(), ByteText("'abc' is not a valid integer value"));
  EXPECT_EQ(MalformedReplyFailure("").Message(), ByteText("'' is not a valid integer value"));

  const ReplyFailure reply(404, "404 Not Found");
  EXPECT_EQ(reply.Message(), ByteText("404 Not Found"));
  EXPECT_EQ(reply.StatusCode(), 404);
}

// The texts as the error box shows them, with the full-stop rule applied.
TEST(FetchFailureText, AsShownInTheErrorBox) {
  EXPECT_EQ(ApplyFullStopRule(SocketFailure(10061).Message()),
            ByteText("Socket Error # 10061\r\nConnection refused."));
  // The message ends in a line feed, which sorts below the full stop, so nothing is added.
  EXPECT_EQ(ApplyFullStopRule(SocketFailure(11001).Message()),
            ByteText("Socket Error # 11001\r\n"));
  // The trailing blank kept in the table has the same effect: the text already has its full stop
  // and does not gain a second after the blank.
  EXPECT_EQ(ApplyFullStopRule(SocketFailure(10035).Message()),
            ByteText("Socket Error # 10035\r\nOperation would block. "));
  // This explanation ends in a letter, so the full stop missing from the table appears only here.
  EXPECT_EQ(ApplyFullStopRule(SocketFailure(10066).Message()),
            ByteText("Socket Error # 10066\r\nDirectory not empty."));
  EXPECT_EQ(ApplyFullStopRule(MalformedReplyFailure("").Message()),
            ByteText("'' is not a valid integer value."));
  EXPECT_EQ(ApplyFullStopRule(ReplyFailure(302, "302 Found").Message()), ByteText("302 Found."));
}

}  // namespace
}  // namespace jichuan
