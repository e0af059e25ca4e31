// The failures of the page fetch, one class per kind, each carrying the exact
// text the error box shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "search/byte_text.h"
#include "search/failure.h"

namespace jichuan {

// A socket could not be created, bound or connected, or a send or receive
// reported an error. Carries the Windows socket error code when there is one.
class SocketFailure : public Failure {
 public:
  // "Socket Error # %d\r\n%s" with the code and its explanation (empty for a
  // code without one, so the text then ends in CR LF).
  explicit SocketFailure(int code);

  // No socket could be created: "Cannot allocate socket.", no code.
  static SocketFailure CannotAllocate();
  // Binding the local end found the address in use:
  // "Could not bind socket. Address and port are already in use.", no code.
  static SocketFailure AddressInUse();

  const std::optional<int>& Code() const { return code_; }

 private:
  explicit SocketFailure(ByteText message) : Failure(std::move(message)) {}
  std::optional<int> code_;
};

// The server closed the connection before the reply was complete:
// "Connection Closed Gracefully."
class ConnectionClosedFailure : public Failure {
 public:
  ConnectionClosedFailure() : Failure("Connection Closed Gracefully.") {}
};

// A number of the reply did not convert:
// "'%s' is not a valid integer value" with that text, possibly empty.
class MalformedReplyFailure : public Failure {
 public:
  explicit MalformedReplyFailure(const ByteText& text);
};

// The address names a port that is not a number from 1 to 65535 in plain
// digits, so no connection is tried:
// "'%s' is not a valid port number (1 to 65535)" with the port text, possibly empty.
class InvalidPortFailure : public Failure {
 public:
  explicit InvalidPortFailure(const ByteText& port_text);
};

// The status was not accepted. The message is the reply text: the status line
// without its first word and the blank after it ("404 Not Found").
class ReplyFailure : public Failure {
 public:
  ReplyFailure(int32_t status_code, const ByteText& reply_text)
      : Failure(reply_text), status_code_(status_code) {}
  int32_t StatusCode() const { return status_code_; }
  const ByteText& ReplyText() const { return Message(); }

 private:
  int32_t status_code_;
};

// The secure connection could not be set up or broke: a handshake that
// failed, a certificate that was refused, an authority file that could not be
// read, an https address asked of the build without TLS. The message names the host and the reason,
// for instance "Secure connection to localhost failed: certificate verify failed (unable to get
// local issuer certificate)."
class SecureChannelFailure : public Failure {
 public:
  explicit SecureChannelFailure(const std::string& message) : Failure(ByteText(message)) {}
};

// Called while a catch block handles an exception of a fetch step: throws it
// as the fetch's own failure. std::bad_alloc becomes OutOfMemoryFailure, a
// Boost system error SocketFailure with its Windows socket code (a refused
// connection gives 10061); any other exception is thrown on as it is.
[[noreturn]] void RethrowAsFetchFailure();

}  // namespace jichuan
