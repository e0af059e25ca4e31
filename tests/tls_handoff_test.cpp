/*
 * Command lines are parsed with ParseCliOptions and handed to RunMayNeedTls, which must tell from
 * the options alone whether the run could meet https. A second test checks the path built for the
 * TLS program.
 */
#include "cli/tls_handoff.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace jichuan {
namespace {

struct HandoffCase {
  const char* name;
  std::vector<std::string_view> args;
  // True already when https is only possible: --resolve counts even with the engine left at its
  // default.
  bool may_need_tls;
};

class RunMayNeedTlsTest : public ::testing::TestWithParam<HandoffCase> {};

TEST_P(RunMayNeedTlsTest, JudgesTheRunFromItsOptions) {
  EXPECT_EQ(RunMayNeedTls(ParseCliOptions(GetParam().args)), GetParam().may_need_tls);
}

// The scheme is matched whatever its case, and runs that fetch nothing, such as --help or a saved
// page, need no TLS.
INSTANTIATE_TEST_SUITE_P(
    Runs, RunMayNeedTlsTest,
    ::testing::Values(
        HandoffCase{"KeywordOnTheEnginesOwnAddress", {"kw"}, false},
        HandoffCase{"HttpEngine", {"--engine", "http://127.0.0.1:8080/s?wd=", "kw"}, false},
        HandoffCase{"HttpsEngine", {"--engine", "https://127.0.0.1/s?wd=", "kw"}, true},
        HandoffCase{"HttpsEngineInCapitals", {"--engine", "HTTPS://127.0.0.1/s?wd=", "kw"}, true},
        HandoffCase{"ResolveMayMeetHttpsLinks", {"--resolve", "kw"}, true},
        HandoffCase{"KeywordListOverHttps",
                    {"--keywords", "-", "--engine", "https://127.0.0.1/s?wd="},
                    true},
        HandoffCase{"SavedPageFetchesNothing", {"--page", "-"}, false},
        HandoffCase{"HelpFetchesNothing", {"--help"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The name is the given program's path with "-tls" added, so the folder stays the same.
TEST(TlsProgramBesideTest, IsInTheProgramsOwnFolder) {
  EXPECT_EQ(TlsProgramBeside("/opt/jichuan/bin/jichuan-search"),
            "/opt/jichuan/bin/jichuan-search-tls");
}

}  // namespace
}  // namespace jichuan
