#include "fetch/web/proxy_channel.h"

#include <utility>

#include "fetch/reply_head.h"
#include "fetch/request_head.h"

namespace jichuan {
namespace {

constexpr int kRefusedCode = 10061;

std::string Named(const ProxyAddress& proxy) { return "the proxy " + ProxyName(proxy) + " "; }

// A failure's text with its CR LF turned into a blank, to follow a colon.
std::string OneLine(const Failure& failure) {
  std::string text = failure.Message().Bytes();
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.replace(at, 2, " ");
  }
  while (text.ends_with(' ')) text.pop_back();
  return text;
}

bool EndsWithEmptyLine(std::string_view answer) {
  return answer.ends_with("\n\n") || answer.ends_with("\n\r\n");
}

std::string_view FirstLine(std::string_view answer) {
  std::string_view line = answer.substr(0, answer.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

ProxyConnectFailure::ProxyConnectFailure(const ProxyAddress& proxy, const SocketFailure& failure)
    : Failure(ByteText(Named(proxy) + (failure.Code() == kRefusedCode
                                           ? std::string("refused the connection")
                                           : "could not be reached: " + OneLine(failure)))) {}

ProxyRefusalFailure::ProxyRefusalFailure(const ProxyAddress& proxy, std::string_view request,
                                         int32_t status_code, const ByteText& reply_text)
    : Failure(ByteText(Named(proxy) + "answered " +
                       (request.empty() ? "" : std::string(request) + " ") + "with ") +
              reply_text),
      status_code_(status_code) {}

ProxyBrokeOffFailure::ProxyBrokeOffFailure(const ProxyAddress& proxy, std::string_view what_it_did)
    : Failure(ByteText(Named(proxy) + std::string(what_it_did))) {}

ProxyBrokeOffFailure::ProxyBrokeOffFailure(const ProxyAddress& proxy, std::string_view what_it_did,
                                           const Failure& cause)
    : ProxyBrokeOffFailure(proxy, std::string(what_it_did) + ": " + OneLine(cause)) {}

ProxyChannel::ProxyChannel(ProxyAddress proxy, Use use, std::string user_agent)
    : proxy_(std::move(proxy)), use_(use), user_agent_(std::move(user_agent)) {}

void ProxyChannel::Connect(const std::string& host, uint16_t port, Clock::time_point deadline) {
  try {
    SocketChannel::Connect(proxy_.host, proxy_.port, deadline);
  } catch (const SocketFailure& failure) {
    throw ProxyConnectFailure(proxy_, failure);
  }
  if (use_ == Use::kTunnel) AskForTunnel(host, port, deadline);
}

void ProxyChannel::AskForTunnel(const std::string& host, uint16_t port,
                                Clock::time_point deadline) {
  // Asking for the tunnel is part of connecting, so it keeps to the same deadline.
  SetWaitBounds(Clock::duration::max(), deadline);
  const RequestTarget tunnel{ByteText(host), port, ByteText()};
  std::string answer;
  try {
    WriteAll(BuildConnectHead(tunnel, user_agent_, proxy_.credentials).View());
    answer = ReadConnectAnswer();
  } catch (const SocketFailure& failure) {
    throw ProxyBrokeOffFailure(proxy_, "did not answer CONNECT", failure);
  }
  StatusLine status;
  try {
    status = ReadStatusLine(FirstLine(answer));
  } catch (const MalformedReplyFailure& failure) {
    throw ProxyBrokeOffFailure(proxy_, "answered CONNECT with no HTTP status", failure);
  }
  if (status.code / 100 != 2) {
    throw ProxyRefusalFailure(proxy_, "CONNECT", status.code, status.reply_text);
  }
}

// One byte at a time: what follows the empty line is the host's, for TLS.
std::string ProxyChannel::ReadConnectAnswer() {
  std::string answer;
  while (!EndsWithEmptyLine(answer)) {
    if (answer.size() == kMaxConnectAnswerBytes) {
      throw ProxyBrokeOffFailure(proxy_, "answered CONNECT with a head of more than " +
                                             std::to_string(kMaxConnectAnswerBytes) + " bytes");
    }
    char byte = 0;
    if (ReadSome(&byte, 1) == 0) {
      throw ProxyBrokeOffFailure(proxy_, "closed the connection before answering CONNECT");
    }
    answer += byte;
  }
  return answer;
}

}  // namespace jichuan
