/*
 * Turns a fetch address into the bytes of a request head. SplitAddress comes first and yields the
 * RequestTarget that each head builder reads; the builders differ in their request line and share
 * AppendFields for all that follows it. Everything is appended as given, with no escaping and no
 * shared state.
 */
#include "fetch/request_head.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "fetch/fetch_failure.h"

namespace jichuan {
namespace {

constexpr std::string_view kAccept = "text/html, */*";
constexpr std::string_view kUserAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon; .NET CLR 1.1.4322)";
// A digit's place in this string is its six-bit value, so the order must stay as it is.
constexpr std::string_view kBase64Digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Takes three bytes at a time as one 24-bit group and writes it as four digits, filling a short
// last group with zero bits and "=". "Ma" makes the group 0x4D6100, whose digit values 19, 22 and
// 4 give "TWE=". Empty input gives an empty string.
std::string Base64(std::string_view bytes) {
  std::string encoded;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t count = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k) {
      // Without the cast a byte from 0x80 up could be sign-extended, and its high bits would
      // overwrite the bytes already in the group.
      const uint32_t byte = k < count ? static_cast<unsigned char>(bytes[i + k]) : 0;
      group = group << 8 | byte;
    }
    for (size_t k = 0; k < 4; ++k) {
      // A group of `count` bytes fills count + 1 digits: one byte leaves two "=", three bytes
      // none.
      encoded += k <= count ? kBase64Digits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return encoded;
}

std::string HostAndPort(const RequestTarget& request) {
  return request.host.Bytes() + ":" + std::to_string(request.port);
}

// The lines after the request line: Host with `host_value`, Accept unless
// left out, User-Agent, Proxy-Authorization with credentials, the empty line.
void AppendFields(std::string& head, std::string_view host_value, bool accept,
                  std::string_view user_agent,
                  const std::optional<std::string>& proxy_credentials) {
  head.append("Host: ").append(host_value).append("\r\n");
  if (accept) head.append("Accept: ").append(kAccept).append("\r\n");
  head.append("User-Agent: ").append(user_agent).append("\r\n");
  if (proxy_credentials) {
    head.append("Proxy-Authorization: ").append(BasicAuthorization(*proxy_credentials));
    head.append("\r\n");
  }
  // Must stay last, since the empty line ends the head.
  head.append("\r\n");
}

}  // namespace

RequestTarget SplitAddress(const ByteText& address, uint16_t default_port) {
  AddressParts parts = ReadFetchAddress(address);
  RequestTarget request{std::move(parts.host), default_port, ByteText("/")};
  if (parts.port) {
    const std::optional<uint16_t> port = ReadPortNumber(parts.port->View());
    // The failure carries the port text as written, not a number.
    if (!port) throw InvalidPortFailure(*parts.port);
    request.port = *port;
  }
  request.target = parts.rest.View().starts_with('/') ? std::move(parts.rest) : "/" + parts.rest;
  return request;
}

std::string_view DefaultUserAgent() { return kUserAgent; }

ByteText BuildRequestHead(const RequestTarget& request, std::string_view user_agent) {
  std::string head;
  // The 80 covers the 63 bytes of fixed text, line ends included, so the appends need not
  // reallocate.
  head.reserve(request.target.Bytes().size() + request.host.Bytes().size() + user_agent.size() +
               80);
  head.append("GET ").append(request.target.View()).append(" HTTP/1.1\r\n");
  // No credentials here: this head has no proxy line to carry them.
  AppendFields(head, request.host.View(), true, user_agent, std::nullopt);
  return ByteText(std::move(head));
}

std::string BasicAuthorization(std::string_view credentials) {
  return "Basic " + Base64(credentials);
}

ByteText BuildForwardRequestHead(const RequestTarget& request, std::string_view user_agent,
                                 const std::optional<std::string>& proxy_credentials) {
  std::string head("GET http://");
  head.append(request.port == kPlainHttpPort ? request.host.Bytes() : HostAndPort(request));
  head.append(request.target.View()).append(" HTTP/1.1\r\n");
  AppendFields(head, request.host.View(), true, user_agent, proxy_credentials);
  return ByteText(std::move(head));
}

ByteText BuildConnectHead(const RequestTarget& request, std::string_view user_agent,
                          const std::optional<std::string>& proxy_credentials) {
  // Here the port is written even when it is 80, unlike in the forwarded form.
  const std::string authority = HostAndPort(request);
  std::string head = "CONNECT " + authority + " HTTP/1.1\r\n";
  AppendFields(head, authority, false, user_agent, proxy_credentials);
  return ByteText(std::move(head));
}

}  // namespace jichuan
