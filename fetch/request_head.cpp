#include "fetch/request_head.h"

#include <string>
#include <string_view>

#include "fetch/fetch_failure.h"

namespace jichuan {
namespace {

constexpr std::string_view kAccept = "text/html, */*";
constexpr std::string_view kUserAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon; .NET CLR 1.1.4322)";

}  // namespace

RequestTarget SplitAddress(const ByteText& address, uint16_t default_port) {
  AddressParts parts = ReadFetchAddress(address);
  RequestTarget request{std::move(parts.host), default_port, ByteText("/")};
  if (parts.port) {
    const std::optional<uint16_t> port = ReadPortNumber(parts.port->View());
    if (!port) throw InvalidPortFailure(*parts.port);
    request.port = *port;
  }
  request.target = parts.rest.View().starts_with('/') ? std::move(parts.rest) : "/" + parts.rest;
  return request;
}

std::string_view DefaultUserAgent() { return kUserAgent; }

ByteText BuildRequestHead(const RequestTarget& request, std::string_view user_agent) {
  std::string head;
  head.reserve(request.target.Bytes().size() + request.host.Bytes().size() + user_agent.size() +
               80);
  head.append("GET ").append(request.target.View()).append(" HTTP/1.1\r\n");
  head.append("Host: ").append(request.host.View()).append("\r\n");
  head.append("Accept: ").append(kAccept).append("\r\n");
  head.append("User-Agent: ").append(user_agent).append("\r\n");
  head.append("\r\n");
  return ByteText(std::move(head));
}

}  // namespace jichuan
