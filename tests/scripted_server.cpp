#include "tests/scripted_server.h"

#include <array>
#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

namespace jichuan::test_support {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

struct ScriptedServer::Network {
  asio::io_context io;
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0)};
};

// Everything but `received` and `client_closed` is touched by the runner only.
struct ScriptedServer::Connection {
  Connection(tcp::socket accepted, ScriptedReply script)
      : socket(std::move(accepted)), pause(socket.get_executor()), reply(std::move(script)) {}

  tcp::socket socket;
  asio::steady_timer pause;
  ScriptedReply reply;
  std::array<char, 4096> buffer;
  std::size_t next_piece = 0;
  bool sending = false;
  std::string received;
  bool client_closed = false;
};

ScriptedReply Reply(std::string bytes, bool close_after) {
  ScriptedReply reply;
  reply.pieces.push_back(std::move(bytes));
  reply.close_after = close_after;
  return reply;
}

ScriptedServer::ScriptedServer(std::vector<ScriptedReply> replies)
    : replies_(std::move(replies)),
      network_(std::make_unique<Network>()),
      port_(network_->acceptor.local_endpoint().port()) {
  Accept();
  runner_ = std::thread([this] { network_->io.run(); });
}

ScriptedServer::~ScriptedServer() {
  // Stopped, the context runs no further handler, so the connections can be
  // closed from here; the context then drops what is still pending.
  network_->io.stop();
  runner_.join();
  connections_.clear();
  network_.reset();
}

std::string ScriptedServer::Address(const std::string& rest) const {
  return "http://127.0.0.1:" + std::to_string(port_) + rest;
}

void ScriptedServer::Accept() {
  network_->acceptor.async_accept([this](const error_code& error, tcp::socket socket) {
    if (!error) {
      std::unique_lock lock(mutex_);
      const std::size_t index = connections_.size();
      // Beyond the script: nothing to send, and the sending side closed at once.
      ScriptedReply reply =
          index < replies_.size() ? replies_[index] : ScriptedReply{{}, {}, false};
      Connection& connection = *connections_.emplace_back(
          std::make_unique<Connection>(std::move(socket), std::move(reply)));
      changed_.notify_all();
      lock.unlock();
      Serve(connection);
    }
    if (error != asio::error::operation_aborted) Accept();
  });
}

void ScriptedServer::Serve(Connection& connection) {
  Read(connection);
  if (!connection.reply.wait_for_request) {
    connection.sending = true;
    SendPiece(connection);
  }
}

// Reads until the client closes, all along, so that a close is seen while the
// reply is still being sent too.
void ScriptedServer::Read(Connection& connection) {
  connection.socket.async_read_some(
      asio::buffer(connection.buffer), [this, &connection](const error_code& error, std::size_t n) {
        bool request_done;
        {
          std::lock_guard lock(mutex_);
          if (error) {
            connection.client_closed = true;
            changed_.notify_all();
          } else {
            connection.received.append(connection.buffer.data(), n);
          }
          request_done = error || connection.received.find("\r\n\r\n") != std::string::npos;
        }
        if (request_done && !connection.sending) {
          connection.sending = true;
          SendPiece(connection);
        }
        if (!error) Read(connection);
      });
}

void ScriptedServer::SendPiece(Connection& connection) {
  if (connection.next_piece == connection.reply.pieces.size()) {
    error_code ignored;
    if (connection.reply.close_after)
      connection.socket.shutdown(tcp::socket::shutdown_send, ignored);
    return;
  }
  const std::string& piece = connection.reply.pieces[connection.next_piece];
  asio::async_write(connection.socket, asio::buffer(piece),
                    [this, &connection](const error_code& error, std::size_t) {
                      if (error) return;  // the client is gone; the test judges what it saw
                      if (++connection.next_piece == connection.reply.pieces.size()) {
                        SendPiece(connection);
                        return;
                      }
                      connection.pause.expires_after(connection.reply.pause);
                      connection.pause.async_wait(
                          [this, &connection](const error_code&) { SendPiece(connection); });
                    });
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
    return index >= 0 && index < static_cast<int>(connections_.size()) &&
           connections_[index]->client_closed;
  });
}

}  // namespace jichuan::test_support
