#include "tests/scripted_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace jichuan::test_support {

struct ScriptedServer::Connection {
  int fd = -1;
  std::string received;
  bool client_closed = false;
  std::thread worker;
};

namespace {

constexpr int kPollMs = 20;

// Waits up to one poll period for `fd` to become readable.
bool Readable(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, kPollMs) > 0;
}

void SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;  // the client is gone; the test judges what it saw
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

ScriptedReply Reply(std::string bytes, bool close_after) {
  ScriptedReply reply;
  reply.pieces.push_back(std::move(bytes));
  reply.close_after = close_after;
  return reply;
}

ScriptedServer::ScriptedServer(std::vector<ScriptedReply> replies) : replies_(std::move(replies)) {
  listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listen_fd_, 16) != 0 ||
      getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("scripted server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

ScriptedServer::~ScriptedServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  acceptor_.join();
  for (auto& connection : connections_) {
    connection->worker.join();
    close(connection->fd);
  }
  close(listen_fd_);
}

std::string ScriptedServer::Address(const std::string& rest) const {
  return "http://127.0.0.1:" + std::to_string(port_) + rest;
}

void ScriptedServer::AcceptLoop() {
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    if (!Readable(listen_fd_)) continue;
    const int fd = accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    const std::size_t index = connections_.size();
    auto& connection = *connections_.emplace_back(std::make_unique<Connection>());
    connection.fd = fd;
    const ScriptedReply reply =
        index < replies_.size() ? replies_[index] : ScriptedReply{{}, {}, false, true};
    connection.worker = std::thread([this, &connection, reply] { Serve(connection, reply); });
    changed_.notify_all();
  }
}

void ScriptedServer::Serve(Connection& connection, const ScriptedReply& reply) {
  // Reads what is there; false once the client closed or the server stops.
  const auto receive = [&]() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || connection.client_closed) return false;
    }
    if (!Readable(connection.fd)) return true;
    char bytes[4096];
    const ssize_t n = recv(connection.fd, bytes, sizeof bytes, 0);
    std::lock_guard lock(mutex_);
    if (n <= 0) {
      connection.client_closed = true;
      changed_.notify_all();
      return false;
    }
    connection.received.append(bytes, static_cast<std::size_t>(n));
    return true;
  };
  const auto has_head = [&]() {
    std::lock_guard lock(mutex_);
    return connection.received.find("\r\n\r\n") != std::string::npos;
  };

  while (reply.wait_for_request && !has_head() && receive()) {
  }
  const auto stopping = [&]() {
    std::lock_guard lock(mutex_);
    return stopping_;
  };
  for (std::size_t i = 0; i < reply.pieces.size() && !stopping(); ++i) {
    if (i > 0) std::this_thread::sleep_for(reply.pause);
    SendAll(connection.fd, reply.pieces[i]);
  }
  if (reply.close_after) shutdown(connection.fd, SHUT_WR);
  while (receive()) {
  }
}

int ScriptedServer::ConnectionCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(connections_.size());
}

std::string ScriptedServer::Received(int index) const {
  std::lock_guard lock(mutex_);
  if (index < 0 || index >= static_cast<int>(connections_.size())) return {};
  return connections_[index]->received;
}

bool ScriptedServer::WaitClientClosed(int index, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    return index < static_cast<int>(connections_.size()) && connections_[index]->client_closed;
  });
}

}  // namespace jichuan::test_support
