#include "fetch/request_head.h"

#include <string>
#include <string_view>

#include "fetch/reply_head.h"

namespace jichuan {
namespace {

constexpr uint16_t kDefaultPort = 80;
constexpr std::string_view kAccept = "text/html, */*";
constexpr std::string_view kUserAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon; .NET CLR 1.1.4322)";

uint16_t ReadPort(std::string_view text) {
  const std::optional<int32_t> port = ConvertInteger(text);
  if (!port || *port < 1 || *port > 65535) return kDefaultPort;
  return static_cast<uint16_t>(*port);
}

}  // namespace

ByteText TurnBackslashes(const ByteText& address) {
  ByteText turned = address;
  std::string& bytes = turned.MutableBytes();
  // A 0x5C that is the trail byte of a GBK character stays.
  for (std::size_t at = bytes.find('\\'); at != std::string::npos; at = bytes.find('\\', at + 1)) {
    if (!IsTrailByte(bytes, static_cast<int32_t>(at + 1))) bytes[at] = '/';
  }
  return turned;
}

RequestTarget SplitAddress(const ByteText& address) {
  const std::string_view text = address.View();
  const std::size_t scheme_end = text.find("://");
  const std::size_t host_start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  const std::size_t slash = std::min(text.find('/', host_start), text.size());
  const std::string_view authority = text.substr(host_start, slash - host_start);
  const std::size_t colon = std::min(authority.find(':'), authority.size());

  RequestTarget request{ByteText(authority.substr(0, colon)), kDefaultPort, ByteText("/")};
  if (colon < authority.size()) request.port = ReadPort(authority.substr(colon + 1));
  if (slash < text.size()) request.target += ByteText(text.substr(slash + 1));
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
