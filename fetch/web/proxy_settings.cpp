#include "fetch/web/proxy_settings.h"

#include <algorithm>
#include <cstdlib>

#include "search/address_parts.h"
#include "search/ascii.h"

namespace jichuan {
namespace {

constexpr uint16_t kDefaultProxyPort = 1080;

bool IsBlankOrControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7F;
}

// `text` with its %XX escapes decoded; nothing when a "%" begins none.
std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexDigitValue(text[i + 1]);
    const int low = HexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

// The address as messages show it: user information, when there is any,
// replaced by "***".
std::string ShownAddress(std::string_view text, const AddressParts& parts) {
  if (!parts.userinfo) return std::string(text);
  std::string shown = parts.scheme.IsEmpty() ? "" : parts.scheme.Bytes() + "://";
  shown += "***@" + parts.host.Bytes();
  if (parts.port) shown += ":" + parts.port->Bytes();
  return shown + parts.rest.Bytes();
}

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "user:password" decoded part by part, so that an escaped ":" stays in its part.
std::optional<std::string> DecodedCredentials(std::string_view userinfo) {
  const size_t colon = userinfo.find(':');
  const std::optional<std::string> user = PercentDecoded(userinfo.substr(0, colon));
  const std::optional<std::string> password =
      PercentDecoded(colon == std::string_view::npos ? "" : userinfo.substr(colon + 1));
  if (!user || !password) return std::nullopt;
  return *user + ":" + *password;
}

std::string_view WithoutBrackets(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    return host.substr(1, host.size() - 2);
  }
  return host;
}

// One entry of a no_proxy list, already trimmed and not empty; nothing when
// it names no host.
std::optional<NoProxyEntry> ReadNoProxyEntry(std::string_view text) {
  if (text.starts_with('.')) text.remove_prefix(1);
  std::string_view host = text;
  std::optional<std::string_view> port_text;
  if (text.starts_with('[')) {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    const std::string_view after = text.substr(close + 1);
    if (!after.empty()) {
      if (!after.starts_with(':')) return std::nullopt;
      port_text = after.substr(1);
    }
  } else if (std::ranges::count(text, ':') == 1) {
    const size_t colon = text.find(':');
    host = text.substr(0, colon);
    port_text = text.substr(colon + 1);
  }
  if (host.empty()) return std::nullopt;
  NoProxyEntry entry{std::string(host), std::nullopt};
  if (port_text) {
    entry.port = ReadPortNumber(*port_text);
    if (!entry.port) return std::nullopt;
  }
  return entry;
}

// An IPv4 address in dots, or an IPv6 one: no domain to be the tail of.
bool IsAddressLiteral(std::string_view host) {
  return host.find(':') != std::string_view::npos ||
         std::ranges::all_of(host, [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

bool HostMatches(std::string_view host, std::string_view entry_host) {
  if (EqualsIgnoringAsciiCase(host, entry_host)) return true;
  if (host.size() <= entry_host.size() || IsAddressLiteral(host)) return false;
  const size_t tail = host.size() - entry_host.size();
  return host[tail - 1] == '.' && EqualsIgnoringAsciiCase(host.substr(tail), entry_host);
}

// The lower-case spelling decides whenever it is set.
std::optional<std::pair<std::string, std::string>> FirstSet(
    const EnvironmentLookup& environment, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (std::optional<std::string> value = environment(name)) {
      return std::pair(std::string(name), std::move(*value));
    }
  }
  return std::nullopt;
}

std::optional<ProxyAddress> ProxyFromVariable(const EnvironmentLookup& environment,
                                              std::initializer_list<std::string_view> names) {
  const auto variable = FirstSet(environment, names);
  if (!variable || variable->second.empty()) return std::nullopt;
  try {
    return ReadProxyAddress(variable->second);
  } catch (const ProxyAddressFailure& failure) {
    throw ProxyVariableFailure(variable->first, failure);
  }
}

}  // namespace

std::string ProxyName(const ProxyAddress& proxy) {
  return proxy.host + ":" + std::to_string(proxy.port);
}

ProxyAddressFailure::ProxyAddressFailure(std::string_view shown_address, std::string_view reason)
    : Failure(ByteText(Quote(shown_address) + ": " + std::string(reason))) {}

ProxyAddress ReadProxyAddress(std::string_view text) {
  const AddressParts parts = ReadAddressParts(text);
  const std::string shown = ShownAddress(text, parts);
  const auto refuse = [&shown](const std::string& reason) {
    throw ProxyAddressFailure(shown, reason);
  };
  if (std::ranges::any_of(text, IsBlankOrControl)) {
    refuse("a proxy address holds no blank or control character");
  }
  if (!parts.scheme.IsEmpty() && !EqualsIgnoringAsciiCase(parts.scheme.View(), "http")) {
    refuse("the proxy must be an http:// one, not " + Quote(parts.scheme.View()));
  }
  if (parts.host.IsEmpty()) refuse("a proxy address names a host");
  ProxyAddress proxy{parts.host.Bytes(), kDefaultProxyPort, std::nullopt};
  if (parts.port) {
    const std::optional<uint16_t> port = ReadPortNumber(parts.port->View());
    if (!port) {
      refuse("the port must be a number from 1 to 65535, not " + Quote(parts.port->View()));
    }
    proxy.port = *port;
  }
  if (!parts.rest.IsEmpty() && parts.rest.View() != "/") {
    refuse("a proxy address ends after its port, not with " + Quote(parts.rest.View()));
  }
  if (parts.userinfo) {
    proxy.credentials = DecodedCredentials(parts.userinfo->View());
    if (!proxy.credentials) {
      refuse("a \"%\" in the user name or password begins an escape such as %40");
    }
  }
  return proxy;
}

NoProxyList ReadNoProxyList(std::string_view text) {
  NoProxyList list;
  while (!text.empty()) {
    const size_t comma = std::min(text.find(','), text.size());
    const std::string_view entry =
        TrimBlanks(text.substr(0, comma), BlankSet::kHttpOptionalWhitespace);
    text.remove_prefix(std::min(comma + 1, text.size()));
    if (entry.empty()) continue;
    if (entry == "*") {
      list.everything = true;
    } else if (std::optional<NoProxyEntry> read = ReadNoProxyEntry(entry)) {
      list.entries.push_back(std::move(*read));
    }
  }
  return list;
}

bool GoesStraight(const NoProxyList& list, std::string_view host, uint16_t port) {
  if (list.everything) return true;
  const std::string_view bare_host = WithoutBrackets(host);
  return std::ranges::any_of(list.entries, [&](const NoProxyEntry& entry) {
    return (!entry.port || *entry.port == port) && HostMatches(bare_host, entry.host);
  });
}

std::optional<ProxyAddress> ProxyFor(const ProxySettings& settings, bool secure,
                                     std::string_view host, uint16_t port) {
  const std::optional<ProxyAddress>& proxy = secure ? settings.for_https : settings.for_http;
  if (!proxy || GoesStraight(settings.no_proxy, host, port)) return std::nullopt;
  return proxy;
}

std::optional<std::string> ProcessEnvironmentVariable(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

ProxyVariableFailure::ProxyVariableFailure(std::string_view variable,
                                           const ProxyAddressFailure& failure)
    : Failure(ByteText("the " + std::string(variable) + " variable ") + failure.Message()) {}

ProxySettings ChooseProxies(const std::optional<std::string>& proxy_option,
                            const EnvironmentLookup& environment) {
  ProxySettings settings;
  if (proxy_option && proxy_option->empty()) return settings;
  if (proxy_option) {
    settings.for_http = ReadProxyAddress(*proxy_option);
    settings.for_https = settings.for_http;
  } else {
    settings.for_http = ProxyFromVariable(environment, {"http_proxy"});
    settings.for_https = ProxyFromVariable(environment, {"https_proxy", "HTTPS_PROXY"});
  }
  if (const auto no_proxy = FirstSet(environment, {"no_proxy", "NO_PROXY"})) {
    settings.no_proxy = ReadNoProxyList(no_proxy->second);
  }
  return settings;
}

}  // namespace jichuan
