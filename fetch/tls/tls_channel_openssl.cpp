#include "fetch/tls/tls_channel.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <optional>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>

#include "fetch/address_lookup.h"
#include "fetch/bounded_wait.h"
#include "fetch/fetch_failure.h"
#include "fetch/socket_error_codes.h"
#include "search/code_page.h"

namespace jichuan {
namespace {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using asio::ip::tcp;
using Clock = TlsChannel::Clock;

bool IsTlsError(const boost::system::error_code& error) {
  return error.category() == asio::error::get_ssl_category() ||
         error.category() == ssl::error::get_stream_category();
}

}  // namespace

struct TlsChannel::State {
  std::shared_ptr<const SecureTrust> trust;
  // Declared before the stream, which holds its socket, so it outlives it.
  std::unique_ptr<SocketChannel> transport;
  std::optional<ssl::stream<tcp::socket&>> stream;
  std::string host;

  template <class Start>
  boost::system::error_code RunUntil(Clock::time_point deadline, Start start,
                                     std::size_t* transferred = nullptr) {
    return transport->Waits().Run(deadline, transport->Socket(), start, transferred);
  }

  // The reason OpenSSL gives, with the certificate's own when it was refused.
  [[noreturn]] void ThrowTlsFailure(const boost::system::error_code& error) {
    std::string reason = error.message();
    const long verify = SSL_get_verify_result(stream->native_handle());
    if (verify != X509_V_OK)
      reason += std::string(" (") + X509_verify_cert_error_string(verify) + ")";
    throw SecureChannelFailure("Secure connection to " + host + " failed: " + reason + ".");
  }

  // OpenSSL's own check of the certificate's names, so a mismatch is told as
  // such. A literal address is no name to send in the handshake; it is
  // checked against the certificate's addresses instead.
  void ExpectHost() {
    SSL* handle = stream->native_handle();
    const std::optional<boost::asio::ip::address> literal = AddressLiteral(host);
    const bool set = literal ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(handle),
                                                             literal->to_string().c_str()) == 1
                             : SSL_set_tlsext_host_name(handle, host.c_str()) == 1 &&
                                   SSL_set1_host(handle, host.c_str()) == 1;
    if (!set) {
      throw SecureChannelFailure("Secure connection to " + host +
                                 " failed: the host name cannot be checked.");
    }
  }

  [[noreturn]] void ThrowFailure(const boost::system::error_code& error) {
    if (IsTlsError(error)) ThrowTlsFailure(error);
    throw SocketFailure(SocketFailureCode(error));
  }
};

class SecureTrust {
 public:
  // Asio's stream asks for the context unconst; OpenSSL only counts its uses
  // there, so channels on several threads may share it.
  mutable ssl::context context{ssl::context::tls_client};
};

std::shared_ptr<const SecureTrust> LoadSecureTrust(
    const std::optional<std::string>& extra_authority_file) {
  auto trust = std::make_shared<SecureTrust>();
  ssl::context& context = trust->context;
  boost::system::error_code error;
  context.set_default_verify_paths(error);
  if (extra_authority_file) {
    context.load_verify_file(*extra_authority_file, error);
    if (error) {
      // The message is GBK, as every failure's.
      throw SecureChannelFailure("Cannot read the certificate authority file " +
                                 Utf8ToGbk(*extra_authority_file) + ": " + error.message() + ".");
    }
  }
  context.set_verify_mode(ssl::verify_peer);
  return trust;
}

TlsChannel::TlsChannel(const std::optional<std::string>& extra_authority_file,
                       std::unique_ptr<SocketChannel> transport)
    : TlsChannel(LoadSecureTrust(extra_authority_file), std::move(transport)) {}

TlsChannel::TlsChannel(std::shared_ptr<const SecureTrust> trust,
                       std::unique_ptr<SocketChannel> transport)
    : state_(std::make_unique<State>()) {
  state_->trust = std::move(trust);
  state_->transport = std::move(transport);
}

TlsChannel::~TlsChannel() = default;

void TlsChannel::Connect(const std::string& host, uint16_t port, Clock::time_point deadline) {
  State& s = *state_;
  s.host = host;
  s.transport->Connect(host, port, deadline);
  s.stream.emplace(s.transport->Socket(), s.trust->context);
  s.ExpectHost();
  const boost::system::error_code error = s.RunUntil(deadline, [&](auto done) {
    s.stream->async_handshake(ssl::stream_base::client, [done](auto e) mutable { done(e); });
  });
  if (error) s.ThrowFailure(error);
}

void TlsChannel::SetWaitBounds(Clock::duration idle, Clock::time_point whole_deadline) {
  state_->transport->SetWaitBounds(idle, whole_deadline);
}

void TlsChannel::WriteAll(std::string_view bytes) {
  State& s = *state_;
  const boost::system::error_code error =
      s.RunUntil(s.transport->Waits().NextDeadline(), [&](auto done) {
        asio::async_write(*s.stream, asio::buffer(bytes.data(), bytes.size()), done);
      });
  if (error) s.ThrowFailure(error);
}

std::size_t TlsChannel::ReadSome(char* into, std::size_t size) {
  State& s = *state_;
  std::size_t received = 0;
  const boost::system::error_code error = s.RunUntil(
      s.transport->Waits().NextDeadline(),
      [&](auto done) { s.stream->async_read_some(asio::buffer(into, size), done); }, &received);
  // Many servers close without the closing TLS message; the framing judges
  // whether the reply was complete.
  if (error == asio::error::eof || error == ssl::error::stream_truncated) return 0;
  if (error) s.ThrowFailure(error);
  return received;
}

}  // namespace jichuan
