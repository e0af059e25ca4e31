#include "fetch/address_lookup.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "fetch/fetch_failure.h"
#include "fetch/socket_error_codes.h"

namespace jichuan {
namespace {

namespace asio = boost::asio;

// One name lookup, shared between the waiting fetch and the thread that asks
// the resolver, so a fetch that gives up never waits for a slow resolver.
struct Lookup {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  int error = 0;
  int errno_value = 0;
  std::optional<asio::ip::address> address;
};

// The first IPv4 answer, else the first IPv6 one: a name of both families is
// asked over IPv4, as it always was.
std::optional<asio::ip::address> FirstAddress(const addrinfo* answers) {
  std::optional<asio::ip::address> ipv6;
  for (const addrinfo* answer = answers; answer != nullptr; answer = answer->ai_next) {
    if (answer->ai_family == AF_INET) {
      const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(answer->ai_addr);
      return asio::ip::address_v4(ntohl(ipv4->sin_addr.s_addr));
    }
    if (answer->ai_family == AF_INET6 && !ipv6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(answer->ai_addr);
      asio::ip::address_v6::bytes_type bytes;
      std::memcpy(bytes.data(), &in6->sin6_addr, bytes.size());
      ipv6 = asio::ip::address_v6(bytes, in6->sin6_scope_id);
    }
  }
  return ipv6;
}

// The host without the brackets of an IPv6 literal: "[::1]" -> "::1".
std::string WithoutBrackets(const std::string& host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    return host.substr(1, host.size() - 2);
  }
  return host;
}

void AskResolver(const std::shared_ptr<Lookup>& lookup, const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* answers = nullptr;
  const int error = getaddrinfo(host.c_str(), nullptr, &hints, &answers);
  const int errno_value = errno;
  std::lock_guard lock(lookup->mutex);
  lookup->error = error;
  lookup->errno_value = errno_value;
  if (error == 0) lookup->address = FirstAddress(answers);
  if (answers != nullptr) freeaddrinfo(answers);
  lookup->done = true;
  lookup->answered.notify_all();
}

}  // namespace

std::optional<asio::ip::address> AddressLiteral(const std::string& host) {
  boost::system::error_code not_literal;
  const asio::ip::address address = asio::ip::make_address(WithoutBrackets(host), not_literal);
  if (not_literal) return std::nullopt;
  return address;
}

asio::ip::address ResolveFirstAddress(const std::string& given_host,
                                      WaitClock::time_point deadline) {
  if (const std::optional<asio::ip::address> literal = AddressLiteral(given_host)) return *literal;
  const std::string host = WithoutBrackets(given_host);

  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, host] { AskResolver(lookup, host); }).detach();
  } catch (const std::system_error& error) {  // no thread to spare for the resolver
    throw SocketFailure(SocketFailureCode(
        boost::system::error_code(error.code().value(), boost::system::system_category())));
  }
  std::unique_lock lock(lookup->mutex);
  if (!lookup->answered.wait_until(lock, deadline, [&] { return lookup->done; })) {
    throw SocketFailure(kTimedOutCode);
  }
  if (lookup->address) return *lookup->address;
  const int no_address = 11004;
  const int error = lookup->error == 0 ? no_address : lookup->error;
  throw SocketFailure(WindowsResolverCode(error, lookup->errno_value).value_or(error));
}

}  // namespace jichuan
