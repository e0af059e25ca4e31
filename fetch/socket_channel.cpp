#include "fetch/socket_channel.h"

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

#include <boost/asio/connect.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "fetch/bounded_wait.h"
#include "fetch/fetch_failure.h"
#include "fetch/socket_error_codes.h"

namespace jichuan {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using Clock = SocketChannel::Clock;

constexpr int kTimedOut = 10060;

[[noreturn]] void ThrowSocketFailure(const boost::system::error_code& error) {
  // An error without a Windows counterpart keeps the system's own number.
  throw SocketFailure(WindowsSocketCode(error).value_or(error.value()));
}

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

asio::ip::address_v4 ResolveFirstAddress(const std::string& host, Clock::time_point deadline) {
  boost::system::error_code not_dotted;
  const asio::ip::address_v4 dotted = asio::ip::make_address_v4(host, not_dotted);
  if (!not_dotted) return dotted;

  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, host] { AskResolver(lookup, host); }).detach();
  } catch (const std::system_error& error) {  // no thread to spare for the resolver
    ThrowSocketFailure(
        boost::system::error_code(error.code().value(), boost::system::system_category()));
  }
  std::unique_lock lock(lookup->mutex);
  if (!lookup->answered.wait_until(lock, deadline, [&] { return lookup->done; })) {
    throw SocketFailure(kTimedOut);
  }
  if (lookup->address) return *lookup->address;
  const int no_address = 11004;
  const int error = lookup->error == 0 ? no_address : lookup->error;
  throw SocketFailure(WindowsResolverCode(error, lookup->errno_value).value_or(error));
}

}  // namespace

SocketChannel::SocketChannel() : socket_(io_) {}

SocketChannel::~SocketChannel() {
  boost::system::error_code ignored;
  socket_.close(ignored);
}

void SocketChannel::Connect(const std::string& host, uint16_t port, Clock::time_point deadline) {
  const asio::ip::address_v4 address = ResolveFirstAddress(host, deadline);
  boost::system::error_code error;
  socket_.open(tcp::v4(), error);
  if (error) throw SocketFailure::CannotAllocate();
  socket_.bind(tcp::endpoint(asio::ip::address_v4::any(), 0), error);
  if (error == asio::error::address_in_use) throw SocketFailure::AddressInUse();
  if (error) ThrowSocketFailure(error);

  const tcp::endpoint endpoint(address, port);
  error = RunUntil(
      deadline, [&](auto done) { socket_.async_connect(endpoint, [done](auto e) { done(e, 0); }); },
      nullptr);
  if (error) ThrowSocketFailure(error);
}

void SocketChannel::SetWaitBounds(Clock::duration idle, Clock::time_point whole_deadline) {
  idle_ = idle;
  whole_deadline_ = whole_deadline;
}

void SocketChannel::WriteAll(std::string_view bytes) {
  std::size_t written = 0;
  const boost::system::error_code error = RunUntil(
      NextWaitDeadline(),
      [&](auto done) {
        asio::async_write(socket_, asio::buffer(bytes.data(), bytes.size()), done);
      },
      &written);
  if (error) ThrowSocketFailure(error);
}

std::size_t SocketChannel::ReadSome(char* into, std::size_t size) {
  std::size_t received = 0;
  const boost::system::error_code error = RunUntil(
      NextWaitDeadline(),
      [&](auto done) { socket_.async_read_some(asio::buffer(into, size), done); }, &received);
  if (error == asio::error::eof) return 0;
  if (error) ThrowSocketFailure(error);
  return received;
}

Clock::time_point SocketChannel::NextWaitDeadline() const {
  return jichuan::NextWaitDeadline(idle_, whole_deadline_);
}

template <class StartOperation>
boost::system::error_code SocketChannel::RunUntil(Clock::time_point deadline, StartOperation start,
                                                  std::size_t* transferred) {
  return RunUntilDeadline(
      io_, deadline, start,
      [this] {
        boost::system::error_code ignored;
        socket_.close(ignored);
      },
      transferred);
}

}  // namespace jichuan
