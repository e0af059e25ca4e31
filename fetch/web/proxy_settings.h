// Which HTTP proxy, if any, each of jichuan-search's requests goes through:
// the proxy address as written ("http://user:password@host:port"), the
// environment's proxy variables read as curl reads them, and the no_proxy list
// of hosts that are asked straight. The window's own fetch never uses a proxy.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/byte_text.h"
#include "search/failure.h"

namespace jichuan {

// An HTTP proxy: where it listens, and the credentials sent to it alone.
struct ProxyAddress {
  std::string host;  // as written, letter case kept; "[::1]" keeps its brackets
  uint16_t port = 0;
  // "user:password" with their %XX escapes decoded; only ever sent to the
  // proxy, in Proxy-Authorization, and never shown.
  std::optional<std::string> credentials;
  friend bool operator==(const ProxyAddress&, const ProxyAddress&) = default;
};

// How messages name a proxy: "host:port", never its credentials.
//   {"127.0.0.1", 3128, "u:p"} -> "127.0.0.1:3128"
std::string ProxyName(const ProxyAddress& proxy);

// A proxy address that cannot be used. The message is the address as given,
// with any user information shown as "***", and the reason:
//   "\"http://***@h:x\": the port must be a number from 1 to 65535, not \"x\""
class ProxyAddressFailure : public Failure {
 public:
  ProxyAddressFailure(std::string_view shown_address, std::string_view reason);
};

// Reads a proxy address: "[http://][user[:password]@]host[:port][/]". No
// scheme means http; the port is 1080 when none is named, as curl takes it.
//   "http://127.0.0.1:3128"        -> "127.0.0.1", 3128, none
//   "proxy.example"                -> "proxy.example", 1080, none
//   "HTTP://u%40x:p%3Aw@h:8080/"   -> "h", 8080, "u@x:p:w"
// Throws ProxyAddressFailure for another scheme ("https://", "socks5://"),
// an empty host, a port that is not a number from 1 to 65535 (ReadPortNumber),
// a path after the port, a blank or control byte anywhere, and a "%" that
// does not begin an escape of two hexadecimal digits.
ProxyAddress ReadProxyAddress(std::string_view text);

// One entry of a no_proxy list.
struct NoProxyEntry {
  std::string host;              // letter case kept; no leading "." and no brackets
  std::optional<uint16_t> port;  // only this port when named
  friend bool operator==(const NoProxyEntry&, const NoProxyEntry&) = default;
};

// The hosts asked straight whatever proxy is chosen.
struct NoProxyList {
  bool everything = false;  // an entry "*"
  std::vector<NoProxyEntry> entries;
  friend bool operator==(const NoProxyList&, const NoProxyList&) = default;
};

// Reads a no_proxy value: entries parted by commas, blanks around them
// dropped, empty ones passed over. "*" names every host. A leading "." is
// dropped ("example.com" and ".example.com" are one entry). "host:port" names
// one port of the host; an IPv6 address is written bare ("::1") or bracketed,
// and bracketed when it names a port ("[::1]:8080"). An entry whose port is
// not a number from 1 to 65535 names no host at all. Address ranges
// ("10.0.0.0/8") are not read as such.
NoProxyList ReadNoProxyList(std::string_view text);

// Whether a request to `host` (as an address names it) on `port` goes
// straight: the host is an entry's host or, unless it is an IP address, ends
// with "." and an entry's host, letter case aside, and the entry names no
// port or this one. 127.0.0.1 and
// localhost are not special: only the list says.
//   "example.com"       matches "example.com", "www.EXAMPLE.com"; not "badexample.com"
//   "example.com:8080"  matches "example.com" on 8080 only
//   "::1"               matches "[::1]" on any port
//   "0.0.1"             does not match "127.0.0.1"
bool GoesStraight(const NoProxyList& list, std::string_view host, uint16_t port);

// The proxies of a run: one for http addresses, one for https addresses
// (asked through a CONNECT tunnel), and the hosts asked straight.
struct ProxySettings {
  std::optional<ProxyAddress> for_http;
  std::optional<ProxyAddress> for_https;
  NoProxyList no_proxy;
  friend bool operator==(const ProxySettings&, const ProxySettings&) = default;
};

// The proxy a request to `host`:`port` goes through, `secure` for an https
// address; none when its scheme has no proxy or no_proxy lists the host.
std::optional<ProxyAddress> ProxyFor(const ProxySettings& settings, bool secure,
                                     std::string_view host, uint16_t port);

// An environment variable's value by its exact name; none when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process's environment. On Windows a variable's name is one whatever its
// letter case, so there HTTP_PROXY is read as http_proxy.
std::optional<std::string> ProcessEnvironmentVariable(std::string_view name);

// Which environment variable gave a proxy setting, for refusals that name it.
class ProxyVariableFailure : public Failure {
 public:
  // "the https_proxy variable " followed by the address failure's message:
  //   "the https_proxy variable \"socks5://h:1\": the proxy must be an http:// one, not \"socks5\""
  ProxyVariableFailure(std::string_view variable, const ProxyAddressFailure& failure);
};

// The proxies of a run, as curl chooses them:
// - `proxy_option` (--proxy) given and not empty: that proxy for http and
//   https addresses alike; given empty: no proxy at all, the variables unread.
// - Otherwise http addresses use http_proxy, in lower case only (HTTP_PROXY
//   may be set by a web server for a program it runs, so it is not trusted);
//   https addresses use https_proxy, else HTTPS_PROXY. ALL_PROXY is not read.
// - no_proxy, else NO_PROXY, lists the hosts asked straight, with --proxy too.
// Of two spellings, the lower-case variable decides whenever it is set; a
// variable set to "" names no proxy (or no host).
// Throws ProxyAddressFailure for a `proxy_option` ReadProxyAddress refuses,
// and ProxyVariableFailure for such a variable.
//   proxy_option none, http_proxy=http://p:3128 -> for_http p:3128, for_https none
//   proxy_option "", http_proxy=http://p:3128   -> no proxy
ProxySettings ChooseProxies(const std::optional<std::string>& proxy_option,
                            const EnvironmentLookup& environment);

}  // namespace jichuan
