/*
 * Builds the failure messages and translates exceptions of the layers below into the fetch's own
 * kinds.
 */
#include "fetch/fetch_failure.h"

#include <new>
#include <string>

#include <boost/system/system_error.hpp>

#include "fetch/socket_error_codes.h"

namespace jichuan {

SocketFailure::SocketFailure(int code)
    : Failure(ByteText("Socket Error # " + std::to_string(code) + "\r\n" +
                       std::string(SocketErrorExplanation(code)))),
      code_(code) {}

// Uses the private text constructor, so Code() stays empty.
SocketFailure SocketFailure::CannotAllocate() {
  return SocketFailure(ByteText("Cannot allocate socket."));
}

SocketFailure SocketFailure::AddressInUse() {
  return SocketFailure(ByteText("Could not bind socket. Address and port are already in use."));
}

MalformedReplyFailure::MalformedReplyFailure(const ByteText& text)
    : Failure("'" + text + "' is not a valid integer value") {}

InvalidPortFailure::InvalidPortFailure(const ByteText& port_text)
    : Failure("'" + port_text + "' is not a valid port number (1 to 65535)") {}

void RethrowAsFetchFailure() {
  try {
    // Throws the current exception again so the handlers below can sort it by type; with no
    // exception being handled, this ends the program. One that matches neither handler passes on
    // to the caller.
    throw;
  } catch (const std::bad_alloc&) {
    throw OutOfMemoryFailure();
  } catch (const boost::system::system_error& error) {
    throw SocketFailure(SocketFailureCode(error.code()));
  }
}

}  // namespace jichuan
