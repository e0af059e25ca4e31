// A loopback HTTP peer for tests that need replies no real server sends: each
// accepted connection gets the next scripted reply, byte for byte, and what the
// client sent on it is kept. Built on Boost.Asio, so it runs on Linux and on
// Windows (Wine) alike.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace jichuan::test_support {

struct ScriptedReply {
  // Sent in turn, with `pause` before every piece but the first.
  std::vector<std::string> pieces;
  std::chrono::milliseconds pause{0};
  // Wait for the request head ("\r\n\r\n") before sending. A client that
  // closes before its head is complete gets the pieces all the same.
  bool wait_for_request = true;
  // Close the sending side after the pieces; otherwise stay open and silent
  // until the client closes.
  bool close_after = true;
};

// The common case: one piece, sent after the request, then the close.
ScriptedReply Reply(std::string bytes, bool close_after = true);

class ScriptedServer {
 public:
  // Listens on a free port of 127.0.0.1; connection n gets replies[n]. A
  // connection beyond the script has its sending side closed at once. Throws
  // boost::system::system_error when no port can be had.
  explicit ScriptedServer(std::vector<ScriptedReply> replies);
  // Stops serving whatever state the connections are in, then closes them.
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  uint16_t Port() const { return port_; }
  // "http://127.0.0.1:PORT" followed by `rest`.
  std::string Address(const std::string& rest) const;

  // Connections accepted so far.
  int ConnectionCount() const;
  // Everything the client sent on connection `index` until it closed or the
  // server stopped; empty for an index not (yet) accepted.
  std::string Received(int index) const;
  // Waits until the client has closed connection `index`; false at the timeout.
  bool WaitClientClosed(int index, std::chrono::milliseconds timeout) const;

 private:
  struct Connection;
  struct Network;  // the Asio side, run by `runner_` alone

  void Accept();
  void Serve(Connection& connection);
  void Read(Connection& connection);
  void SendPiece(Connection& connection);

  std::vector<ScriptedReply> replies_;
  std::unique_ptr<Network> network_;
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  // Guarded by mutex_: each connection's `received` and `client_closed`.
  std::vector<std::unique_ptr<Connection>> connections_;
  std::thread runner_;
};

}  // namespace jichuan::test_support
