/*
 * Checks two decisions taken on a reply that has already been read: whether JudgeReply returns the
 * body or throws ReplyFailure, and whether KeepsConnection says the connection stays open.
 * MakeReply builds the replies in memory, so no bytes are parsed here. Each decision has one test
 * body that runs over a table, where a row holds the input and the expected answer.
 */
#include "fetch/reply_judgement.h"

#include <gtest/gtest.h>

#include <string>

#include "fetch/fetch_failure.h"

namespace jichuan {
namespace {

// The reply text is made from the code, 404 giving "404 Text", so a test can work out which
// message a failure must carry. A refused reply has a body too, so refusal cannot come from an
// empty page.
Reply MakeReply(int32_t code, const char* location = "") {
  Reply reply;
  reply.status.code = code;
  reply.status.reply_text = ByteText(std::to_string(code) + " Text");
  reply.fields.location = ByteText(location);
  reply.body = ByteText("page");
  return reply;
}

struct JudgeCase {
  const char* name;
  int32_t code;
  const char* location;
  bool accepted;
};

class JudgeReplyCase : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeReplyCase, BodyOrReplyFailure) {
  const JudgeCase& c = GetParam();
  try {
    const ByteText body = JudgeReply(MakeReply(c.code, c.location));
    // Reached only when JudgeReply returned, so a row marked as refused fails here. The handler
    // below holds the opposite check.
    EXPECT_TRUE(c.accepted);
    EXPECT_EQ(body, ByteText("page"));
  } catch (const ReplyFailure& failure) {
    EXPECT_FALSE(c.accepted);
    EXPECT_EQ(failure.StatusCode(), c.code);
    EXPECT_EQ(failure.Message(), ByteText(std::to_string(c.code) + " Text"));
  }
}

// With truncating division 299 gives 2 and is accepted, while 2000 gives 20, -200 gives -2 and -20
// gives 0. A location that is not empty refuses even a 200.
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
  Reply reply = MakeReply(c.code);
  reply.status.names_version_1_0 = c.version_1_0;
  reply.fields.connection = ByteText(c.connection);
  reply.peer_closed = c.peer_closed;
  EXPECT_EQ(KeepsConnection(reply), c.kept);
}

// The Connection value is matched as a whole, ignoring case and surrounding blanks: " \tcLoSe "
// counts as close, "closer" does not. A 101 is not kept although its fields never say close.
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
