/*
 * Opens, binds and connects TCP sockets on the loopback addresses, under Windows and POSIX. The
 * two preprocessor branches define the same small set of names, and the rest is written once on
 * top of them. The free functions close their socket before returning, while a HeldLoopbackPort
 * keeps its own until it is destroyed.
 */
#include "tests/loopback_port.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace jichuan::test_support {
namespace {

#ifdef _WIN32
using Socket = SOCKET;
using AddressLength = int;
// Windows raises no signal when a send meets a closed connection, so no flag is needed.
constexpr int kNoSignal = 0;
void CloseSocket(Socket socket) { closesocket(socket); }

// Windows sockets need the library started once per process.
Socket OpenSocket(int family = AF_INET) {
  // A static local is initialized once even when threads race for it, and its result is kept:
  // after a failed start each later call gives INVALID_SOCKET.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started ? socket(family, SOCK_STREAM, 0) : INVALID_SOCKET;
}
#else
using Socket = int;
using AddressLength = socklen_t;
// Makes a send to a closed connection return an error instead of raising SIGPIPE, which would by
// default end the test process.
constexpr int kNoSignal = MSG_NOSIGNAL;
void CloseSocket(Socket socket) { close(socket); }
Socket OpenSocket(int family = AF_INET) { return socket(family, SOCK_STREAM, 0); }
#endif

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

// Binds `socket` to a free port of 127.0.0.1 and gives the port, 0 on failure.
uint16_t BindFreePort(Socket socket) {
  // Port 0 asks the system to choose a free port; getsockname then reads back which one it was.
  sockaddr_in address = Loopback(0);
  AddressLength length = sizeof address;
  if (bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return 0;
  }
  return ntohs(address.sin_port);
}

sockaddr_in6 Ipv6Loopback(uint16_t port) {
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  address.sin6_port = htons(port);
  return address;
}

bool ConnectTo(Socket socket, uint16_t port) {
  const sockaddr_in address = Loopback(port);
  return connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool ConnectToIpv6(Socket socket, uint16_t port) {
  const sockaddr_in6 address = Ipv6Loopback(port);
  return connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

uint16_t UnusedLoopbackPort() {
  const Socket socket = OpenSocket();
  const uint16_t port = BindFreePort(socket);
  CloseSocket(socket);
  return port;
}

std::string LoopbackAddress(uint16_t port, const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

bool StartOnUnusedPort(const std::function<bool()>& try_start, int attempts) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (try_start()) return true;
  }
  return false;
}

bool LoopbackAccepts(uint16_t port, bool ipv6) {
  const Socket socket = OpenSocket(ipv6 ? AF_INET6 : AF_INET);
  const bool connected = ipv6 ? ConnectToIpv6(socket, port) : ConnectTo(socket, port);
  CloseSocket(socket);
  return connected;
}

bool HasIpv6Loopback() {
  const Socket socket = OpenSocket(AF_INET6);
  sockaddr_in6 address = Ipv6Loopback(0);
  // With port 0 a port already in use cannot be the cause of a failure.
  const bool bound = bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  CloseSocket(socket);
  return bound;
}

std::string LoopbackExchange(uint16_t port, std::string_view request) {
  const Socket socket = OpenSocket();
  std::string reply;
  if (ConnectTo(socket, port)) {
    send(socket, request.data(), static_cast<int>(request.size()), kNoSignal);
    char bytes[4096];
    // recv gives 0 once the server closes and a negative number on an error, and both end the
    // loop. A server that keeps the connection open keeps this call waiting.
    for (int n; (n = static_cast<int>(recv(socket, bytes, sizeof bytes, 0))) > 0;) {
      reply.append(bytes, static_cast<std::size_t>(n));
    }
  }
  CloseSocket(socket);
  return reply;
}

HeldLoopbackPort::HeldLoopbackPort(bool listening)
    : socket_(static_cast<std::intptr_t>(OpenSocket())) {
  const auto socket = static_cast<Socket>(socket_);
  port_ = BindFreePort(socket);
  // The system completes connections into the queue by itself, so clients connect although nothing
  // here accepts or answers them. Without listen they are refused, yet the port stays taken.
  if (listening && listen(socket, 4) != 0) port_ = 0;
}

HeldLoopbackPort::~HeldLoopbackPort() { CloseSocket(static_cast<Socket>(socket_)); }

}  // namespace jichuan::test_support
