/*
 * Checks how proxy settings are read from text and then applied to a request. Single addresses and
 * no-proxy lists are parsed first, then the command option and the environment variables are
 * combined by ChooseProxies, and ProxyFor picks the proxy, or none, for a scheme, host and port.
 * Most checks are tables of cases run by parameterized tests, with each row's name as the test's
 * suffix. The environment is a map wrapped in a lookup function, so the results don't depend on
 * the variables of the machine running them.
 */
#include "fetch/web/proxy_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace jichuan {
namespace {

// One address that must be read. The name becomes part of the test's name, so it must be unique in
// its table and hold only letters, digits and underscores; the same goes for the other tables
// here.
struct AddressCase {
  const char* name;
  const char* text;
  ProxyAddress expected;
};

// Empty on purpose: it only gives the suite its name and parameter type.
class ReadProxyAddressCase : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ReadProxyAddressCase, Reads) {
  // Compares the whole ProxyAddress, so a row also checks that credentials are absent where it
  // expects nullopt.
  EXPECT_EQ(ReadProxyAddress(GetParam().text), GetParam().expected);
}

// An address without a port gets 1080. Credentials come out decoded and with a colon even when no
// password was given, so "user" and "user:" both read as "user:". The last "@" separates them from
// the host: "u:a@b@p:1" gives "u:a@b" and host "p". In "u%40x:p%3Aw%25" the user decodes to "u@x"
// and the password to "p:w%". An IPv6 host keeps its brackets.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadProxyAddressCase,
    ::testing::Values(
        AddressCase{"HostAndPort", "http://127.0.0.1:3128", {"127.0.0.1", 3128, std::nullopt}},
        AddressCase{"TrailingSlash", "http://p.example:8080/", {"p.example", 8080, std::nullopt}},
        AddressCase{"SchemeLetterCase", "HTTP://p:1", {"p", 1, std::nullopt}},
        AddressCase{"NoSchemeIsHttp", "p.example:3128", {"p.example", 3128, std::nullopt}},
        AddressCase{"NoPortIs1080", "http://p.example", {"p.example", 1080, std::nullopt}},
        AddressCase{"Credentials", "http://user:secret@p:3128", {"p", 3128, "user:secret"}},
        AddressCase{"UserWithoutPassword", "http://user@p:3128", {"p", 3128, "user:"}},
        AddressCase{"EmptyPassword", "http://user:@p:3128", {"p", 3128, "user:"}},
        // An escaped ":" stays in the password, an escaped "@" in the user.
        AddressCase{"EscapesDecoded", "http://u%40x:p%3Aw%25@p:1", {"p", 1, "u@x:p:w%"}},
        AddressCase{"AtInPasswordLastOneEndsIt", "http://u:a@b@p:1", {"p", 1, "u:a@b"}},
        AddressCase{"Ipv6Literal", "http://[::1]:3128", {"[::1]", 3128, std::nullopt}}),
    [](const auto& info) { return std::string(info.param.name); });

// One address that must be refused. The message is the complete expected text, including the
// quoted address with its credentials masked.
struct RefusalCase {
  const char* name;
  const char* text;
  const char* message;
};

class ProxyAddressRefusalCase : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ProxyAddressRefusalCase, NamesTheAddressAndWhy) {
  // Only ProxyAddressFailure is caught; another exception escapes and fails the case.
  try {
    ReadProxyAddress(GetParam().text);
    ADD_FAILURE() << "no failure";
  } catch (const ProxyAddressFailure& failure) {
    EXPECT_EQ(failure.Message().Bytes(), GetParam().message);
  }
}

// Each message quotes the address before giving the reason. A port that is left out is fine, but a
// colon with nothing after it is an empty port and refused, as is 0. An escape needs two hex
// digits, so both "%zz" and the "%4" cut off by the "@" fail, and the message then shows "***" in
// place of the credentials rather than the bad escape itself.
INSTANTIATE_TEST_SUITE_P(
    Table, ProxyAddressRefusalCase,
    ::testing::Values(
        RefusalCase{"HttpsProxy", "https://p:3128",
                    "\"https://p:3128\": the proxy must be an http:// one, not \"https\""},
        RefusalCase{"SocksProxy", "socks5://p:1080",
                    "\"socks5://p:1080\": the proxy must be an http:// one, not \"socks5\""},
        RefusalCase{"NoHost", "http://:3128", "\"http://:3128\": a proxy address names a host"},
        RefusalCase{"PortNotANumber", "http://p:x",
                    "\"http://p:x\": the port must be a number from 1 to 65535, not \"x\""},
        RefusalCase{"PortZero", "http://p:0",
                    "\"http://p:0\": the port must be a number from 1 to 65535, not \"0\""},
        RefusalCase{"EmptyPort", "http://p:",
                    "\"http://p:\": the port must be a number from 1 to 65535, not \"\""},
        RefusalCase{"PathAfterPort", "http://p:1/x",
                    "\"http://p:1/x\": a proxy address ends after its port, not with \"/x\""},
        RefusalCase{"Blank", "http://p :1",
                    "\"http://p :1\": a proxy address holds no blank or control character"},
        // The password never shows, whatever the reason.
        RefusalCase{"CredentialsHidden", "http://user:secret@p:x",
                    "\"http://***@p:x\": the port must be a number from 1 to 65535, not \"x\""},
        RefusalCase{"BadEscapeHidden", "http://user:se%zzret@p:1",
                    "\"http://***@p:1\": a \"%\" in the user name or password begins an escape "
                    "such as %40"},
        RefusalCase{"EscapeCutShort", "http://user:a%4@p:1",
                    "\"http://***@p:1\": a \"%\" in the user name or password begins an escape "
                    "such as %40"}),
    [](const auto& info) { return std::string(info.param.name); });

// One question to a no-proxy list: does this host, on this port, bypass the proxy?
struct StraightCase {
  const char* name;
  const char* no_proxy;
  const char* host;
  uint16_t port;
  bool straight;
};

class GoesStraightCase : public ::testing::TestWithParam<StraightCase> {};

TEST_P(GoesStraightCase, Matches) {
  const StraightCase& c = GetParam();
  // Parses the list and matches in one go, so a row covers both the splitting into entries and the
  // matching rules.
  EXPECT_EQ(GoesStraight(ReadNoProxyList(c.no_proxy), c.host, c.port), c.straight);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GoesStraightCase,
    ::testing::Values(
        StraightCase{"EmptyListNothing", "", "example.com", 80, false},
        StraightCase{"SameHost", "example.com", "example.com", 80, true},
        StraightCase{"LetterCaseAside", "Example.COM", "eXample.com", 80, true},
        StraightCase{"Subdomain", "example.com", "www.example.com", 80, true},
        StraightCase{"NotASuffixAtADot", "example.com", "badexample.com", 80, false},
        StraightCase{"ParentIsNotListed", "www.example.com", "example.com", 80, false},
        StraightCase{"LeadingDotSubdomain", ".example.com", "a.b.example.com", 80, true},
        StraightCase{"LeadingDotTheDomainItself", ".example.com", "example.com", 80, true},
        StraightCase{"Star", "*", "anything.example", 443, true},
        StraightCase{"StarAmongOthers", "a.example, *", "b.example", 443, true},
        StraightCase{"BlanksAndEmptyEntries", " a.example ,, \tb.example ", "b.example", 80, true},
        StraightCase{"PortListedSamePort", "example.com:8080", "example.com", 8080, true},
        StraightCase{"PortListedOtherPort", "example.com:8080", "example.com", 80, false},
        StraightCase{"BadPortMatchesNothing", "example.com:x", "example.com", 80, false},
        // Only the list makes the machine's own addresses go straight.
        StraightCase{"LoopbackNotSpecial", "example.com", "127.0.0.1", 80, false},
        StraightCase{"LocalhostNotSpecial", "example.com", "localhost", 80, false},
        StraightCase{"LoopbackListed", "localhost,127.0.0.1", "127.0.0.1", 8080, true},
        StraightCase{"AddressIsNoDomain", "0.0.1", "127.0.0.1", 80, false},
        StraightCase{"BareIpv6", "::1", "[::1]", 80, true},
        StraightCase{"BracketedIpv6WithPort", "[::1]:8080", "[::1]", 8080, true},
        StraightCase{"BracketedIpv6OtherPort", "[::1]:8080", "[::1]", 80, false}),
    [](const auto& info) { return std::string(info.param.name); });

using Environment = std::map<std::string, std::string, std::less<>>;

// Returns a lookup that holds its own copy of the map, so it stays valid after the argument is
// gone. An unset variable gives nullopt and a variable set to nothing gives an empty string;
// ChooseProxies treats the two differently, so they must not be merged.
EnvironmentLookup Lookup(const Environment& environment) {
  return [environment](std::string_view name) -> std::optional<std::string> {
    // Searching by string_view works because Environment uses the transparent std::less<>; with
    // the default comparison this line would not compile.
    const auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  };
}

// Shortens expected values; the result carries no credentials.
ProxyAddress At(const char* host, uint16_t port) { return {host, port, std::nullopt}; }

// One combination of option and variables, with the proxy expected for each scheme.
struct ChoiceCase {
  const char* name;
  // Has three meanings: nullopt leaves the choice to the variables, an empty string turns proxies
  // off, and an address is used for both schemes.
  std::optional<std::string> proxy_option;
  Environment environment;
  // An empty optional means requests of this scheme use no proxy.
  std::optional<ProxyAddress> for_http;
  std::optional<ProxyAddress> for_https;
};

class ChooseProxiesCase : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseProxiesCase, ProxyForEachScheme) {
  const ChoiceCase& c = GetParam();
  const ProxySettings settings = ChooseProxies(c.proxy_option, Lookup(c.environment));
  // Both schemes are compared in every row, so a variable that wrongly spilled over to the other
  // scheme would be caught.
  EXPECT_EQ(settings.for_http, c.for_http);
  EXPECT_EQ(settings.for_https, c.for_https);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChooseProxiesCase,
    ::testing::Values(ChoiceCase{"NothingSet", std::nullopt, {}, std::nullopt, std::nullopt},
                      ChoiceCase{"HttpProxyForHttpOnly",
                                 std::nullopt,
                                 {{"http_proxy", "http://h:1"}},
                                 At("h", 1),
                                 std::nullopt},
                      ChoiceCase{"UpperHttpProxyIgnored",
                                 std::nullopt,
                                 {{"HTTP_PROXY", "http://h:1"}},
                                 std::nullopt,
                                 std::nullopt},
                      ChoiceCase{"HttpsProxyForHttpsOnly",
                                 std::nullopt,
                                 {{"https_proxy", "http://s:2"}},
                                 std::nullopt,
                                 At("s", 2)},
                      ChoiceCase{"UpperHttpsProxyRead",
                                 std::nullopt,
                                 {{"HTTPS_PROXY", "http://S:2"}},
                                 std::nullopt,
                                 At("S", 2)},
                      ChoiceCase{
                          "LowerHttpsProxyFirst",
                          std::nullopt,
                          {{"https_proxy", "http://lower:2"}, {"HTTPS_PROXY", "http://upper:3"}},
                          std::nullopt,
                          At("lower", 2)},
                      // Set but empty, the lower-case spelling still decides: no proxy.
                      ChoiceCase{"EmptyLowerHidesUpper",
                                 std::nullopt,
                                 {{"https_proxy", ""}, {"HTTPS_PROXY", "http://upper:3"}},
                                 std::nullopt,
                                 std::nullopt},
                      ChoiceCase{"AllProxyNotRead",
                                 std::nullopt,
                                 {{"all_proxy", "http://a:4"}, {"ALL_PROXY", "http://a:4"}},
                                 std::nullopt,
                                 std::nullopt},
                      ChoiceCase{"OptionForBoth",
                                 "http://o:5",
                                 {{"http_proxy", "http://h:1"}, {"https_proxy", "http://s:2"}},
                                 At("o", 5),
                                 At("o", 5)},
                      ChoiceCase{"EmptyOptionTurnsThemOff",
                                 "",
                                 {{"http_proxy", "http://h:1"}, {"https_proxy", "http://s:2"}},
                                 std::nullopt,
                                 std::nullopt},
                      // With the variables off, a bad one is never read.
                      ChoiceCase{"EmptyOptionReadsNoBadVariable",
                                 "",
                                 {{"http_proxy", "socks5://h:1"}},
                                 std::nullopt,
                                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// One way of setting the no-proxy variables, judged by whether a fixed request bypasses the proxy.
struct NoProxyChoiceCase {
  const char* name;
  std::optional<std::string> proxy_option;
  Environment environment;
  bool straight;  // for http://internal.example/
};

class NoProxyVariableCase : public ::testing::TestWithParam<NoProxyChoiceCase> {};

TEST_P(NoProxyVariableCase, DecidesWhatGoesStraight) {
  const NoProxyChoiceCase& c = GetParam();
  // The parameter is const, so a copy takes the extra variable.
  Environment environment = c.environment;
  // Supplies a proxy to bypass; without one, each row would go straight whatever its no-proxy list
  // says. emplace keeps a value already present, so a row may set its own http_proxy.
  environment.emplace("http_proxy", "http://h:1");
  const ProxySettings settings = ChooseProxies(c.proxy_option, Lookup(environment));
  // ProxyFor returns an empty optional for a request that goes straight, so the negation is true
  // exactly then. The second argument, false, asks for the http scheme.
  EXPECT_EQ(!ProxyFor(settings, false, "internal.example", 80), c.straight);
}

// In LowerFirst the host is listed only in NO_PROXY, so expecting false shows that the lower-case
// spelling replaces the other instead of being joined with it. WithTheOptionToo shows that the
// list still applies when the proxy comes from the option and not from a variable.
INSTANTIATE_TEST_SUITE_P(
    Table, NoProxyVariableCase,
    ::testing::Values(
        NoProxyChoiceCase{"Lower", std::nullopt, {{"no_proxy", "internal.example"}}, true},
        NoProxyChoiceCase{"Upper", std::nullopt, {{"NO_PROXY", "internal.example"}}, true},
        NoProxyChoiceCase{"LowerFirst",
                          std::nullopt,
                          {{"no_proxy", "other.example"}, {"NO_PROXY", "internal.example"}},
                          false},
        NoProxyChoiceCase{"WithTheOptionToo", "http://o:5", {{"no_proxy", "*"}}, true},
        NoProxyChoiceCase{"NotListed", std::nullopt, {{"no_proxy", "other.example"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChooseProxiesTest, BadVariableIsRefusedByName) {
  // The message puts the variable's name before the text of the address failure. 99999 is a number
  // but above 65535, so it gets the same reason as a port that isn't one. The second value checks
  // that the password stays masked on this path too.
  const struct {
    const char* variable;
    const char* value;
    const char* message;
  } cases[] = {
      {"http_proxy", "http://h:99999",
       "the http_proxy variable \"http://h:99999\": the port must be a number from 1 to 65535, "
       "not \"99999\""},
      {"HTTPS_PROXY", "socks5://u:secret@h:1",
       "the HTTPS_PROXY variable \"socks5://***@h:1\": the proxy must be an http:// one, not "
       "\"socks5\""},
  };
  for (const auto& c : cases) {
    try {
      // The map holds just this one variable, so the refusal can't stem from another one.
      ChooseProxies(std::nullopt, Lookup({{c.variable, c.value}}));
      ADD_FAILURE() << c.variable << ": no failure";
    } catch (const ProxyVariableFailure& failure) {
      EXPECT_EQ(failure.Message().Bytes(), c.message) << c.variable;
    }
  }
}

TEST(ProxyForTest, EachSchemeItsOwnProxy) {
  ProxySettings settings;
  settings.for_http = At("h", 1);
  settings.for_https = At("s", 2);
  EXPECT_EQ(ProxyFor(settings, false, "example.com", 80), At("h", 1));
  EXPECT_EQ(ProxyFor(settings, true, "example.com", 443), At("s", 2));
  // The entry names port 443, so the same host loses its proxy for https on 443 and keeps it for
  // http on 80.
  settings.no_proxy = ReadNoProxyList("example.com:443");
  EXPECT_EQ(ProxyFor(settings, true, "example.com", 443), std::nullopt);
  EXPECT_EQ(ProxyFor(settings, false, "example.com", 80), At("h", 1));
}

// The name is meant for messages, so it is built from host and port alone.
TEST(ProxyNameTest, NeverShowsTheCredentials) {
  EXPECT_EQ(ProxyName({"127.0.0.1", 3128, "user:secret"}), "127.0.0.1:3128");
}

}  // namespace
}  // namespace jichuan
