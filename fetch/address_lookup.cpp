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
  std::optional<asio::ip::address_v4> address;
};

void AskResolver(const std::shared_ptr<Lookup>& lookup, const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* answers = nullptr;
  const int error = getaddrinfo(host.c_str(), nullptr, &hints, &answers);
  const int errno_value = errno;
  std::lock_guard lock(lookup->mutex);
  lookup->error = error;
  lookup->errno_value = errno_value;
  if (error == 0 && answers != nullptr) {
    const auto* first = reinterpret_cast<const sockaddr_in*>(answers->ai_addr);
    lookup->address = asio::ip::address_v4(ntohl(first->sin_addr.s_addr));
  }
  if (answers != nullptr) freeaddrinfo(answers);
  lookup->done = true;
  lookup->answered.notify_all();
}

}  // namespace

std::optional<asio::ip::address_v4> DottedAddress(const std::string& host) {
  boost::system::error_code not_dotted;
  const asio::ip::address_v4 address = asio::ip::make_address_v4(host, not_dotted);
  if (not_dotted) return std::nullopt;
  return address;
}

asio::ip::address_v4 ResolveFirstAddress(const std::string& host, WaitClock::time_point deadline) {
  if (const std::optional<asio::ip::address_v4> dotted = DottedAddress(host)) return *dotted;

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
