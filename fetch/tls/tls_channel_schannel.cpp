/*
 * Runs the client side of a TLS connection through Schannel, while a SocketChannel carries the
 * bytes. Connect opens the transport, exchanges handshake tokens until Schannel reports success,
 * and then has SchannelTrust judge the server's certificate. The handshake also yields the record
 * sizes by which WriteAll frames its data, so Connect must come first. Handshake and reading share
 * the buffer of encrypted bytes, so data that arrives right behind the last token is kept for the
 * first ReadSome. TLS faults are thrown as SecureChannelFailure, transport errors as
 * SocketFailure.
 */
#include "fetch/tls/tls_channel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/write.hpp>

#include "fetch/address_lookup.h"
#include "fetch/bounded_wait.h"
#include "fetch/socket_error_codes.h"
#include "fetch/tls/schannel_trust.h"

#define SECURITY_WIN32
#include <security.h>
// schannel.h needs the types security.h declares.
#include <schannel.h>

namespace jichuan {
namespace {

namespace asio = boost::asio;
using Clock = TlsChannel::Clock;

// Asked of every handshake step. The certificate is checked here, after the
// handshake (SchannelTrust), so that a refusal can say why.
constexpr ULONG kContextRequests = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                                   ISC_REQ_CONFIDENTIALITY | ISC_REQ_ALLOCATE_MEMORY |
                                   ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION |
                                   ISC_REQ_USE_SUPPLIED_CREDS;

std::string CodeText(SECURITY_STATUS code) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

std::string HandshakeReason(SECURITY_STATUS status) {
  switch (status) {
    case SEC_E_ALGORITHM_MISMATCH:
      return "the server and this system have no protocol version or cipher in common";
    case SEC_E_ILLEGAL_MESSAGE:
    case SEC_E_INVALID_TOKEN:
      return "the server's handshake message was not understood";
    case SEC_E_UNSUPPORTED_FUNCTION:
      return "the server refused the protocol version";
    // An informational status rather than an error, yet it ends the handshake loop, which goes on
    // only for a needed continuation or an incomplete message.
    case SEC_I_INCOMPLETE_CREDENTIALS:
      return "the server asks for a client certificate, and this program has none";
    case SEC_E_MESSAGE_ALTERED:
    case SEC_E_DECRYPT_FAILURE:
      return "the handshake was altered on its way";
    default:
      return "the handshake failed (" + CodeText(status) + ")";
  }
}

// What one decryption gave.
enum class Record { kIncomplete, kData, kClosed };

}  // namespace

// Holds the authorities once read, so channels given the same object do not read the file again.
class SecureTrust {
 public:
  explicit SecureTrust(const std::optional<std::string>& extra_authority_file)
      : authorities(extra_authority_file) {}
  SchannelTrust authorities;
};

struct TlsChannel::State {
  std::unique_ptr<SocketChannel> transport;
  std::shared_ptr<const SecureTrust> trust;
  std::string host;
  CredHandle credentials{};
  // This flag and `have_context` tell the destructor which handles exist, since a connection may
  // fail before either is made.
  bool have_credentials = false;
  CtxtHandle context{};
  bool have_context = false;
  // Filled at the end of Handshake; WriteAll depends on it.
  SecPkgContext_StreamSizes sizes{};
  std::string received;  // from the server, not yet decrypted
  std::string plain;     // decrypted, from `plain_at` on not yet read
  std::size_t plain_at = 0;
  // Never reset: from then on ReadSome answers 0 without touching the socket.
  bool closed = false;

  State(std::shared_ptr<const SecureTrust> shared_trust,
        std::unique_ptr<SocketChannel> own_transport)
      : transport(std::move(own_transport)), trust(std::move(shared_trust)) {}

  // The context is deleted before the credentials it was made with.
  ~State() {
    if (have_context) DeleteSecurityContext(&context);
    if (have_credentials) FreeCredentialsHandle(&credentials);
  }

  [[noreturn]] void Fail(const std::string& reason) const {
    throw SecureChannelFailure("Secure connection to " + host + " failed: " + reason + ".");
  }

  // Sends bytes that are ready for the wire: handshake tokens or encrypted records. async_write
  // only refers to the buffer, so the caller's bytes must stay in place until the wait has ended.
  void SendRaw(std::string_view bytes, Clock::time_point deadline) {
    const boost::system::error_code error =
        transport->Waits().Run(deadline, transport->Socket(), [&](auto done) {
          asio::async_write(transport->Socket(), asio::buffer(bytes.data(), bytes.size()), done);
        });
    if (error) throw SocketFailure(SocketFailureCode(error));
  }

  // Appends what arrives next to `received`; false once the server has closed.
  bool ReceiveMore(Clock::time_point deadline) {
    // One read may bring part of a record or several at once; the callers find the boundaries by
    // offering `received` to Schannel.
    char buffer[16 * 1024];
    std::size_t count = 0;
    const boost::system::error_code error = transport->Waits().Run(
        deadline, transport->Socket(),
        [&](auto done) { transport->Socket().async_read_some(asio::buffer(buffer), done); },
        &count);
    if (error == asio::error::eof) return false;
    if (error) throw SocketFailure(SocketFailureCode(error));
    received.append(buffer, count);
    return true;
  }

  void AcquireCredentials() {
    SCHANNEL_CRED settings{};
    settings.dwVersion = SCHANNEL_CRED_VERSION;
    // Manual validation makes Schannel accept the server's certificate unchecked, so
    // CheckCertificate has to follow every handshake. The other flag keeps Schannel from picking a
    // client certificate by itself.
    settings.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    const SECURITY_STATUS status =
        AcquireCredentialsHandleA(nullptr, const_cast<char*>(UNISP_NAME_A), SECPKG_CRED_OUTBOUND,
                                  nullptr, &settings, nullptr, nullptr, &credentials, nullptr);
    if (status != SEC_E_OK) Fail("the system's TLS cannot be used (" + CodeText(status) + ")");
    have_credentials = true;
  }

  // One handshake step over `received` (nothing on the first): sends the
  // step's answer and keeps in `received` what the step left unread.
  SECURITY_STATUS Step(Clock::time_point deadline) {
    // The second, empty buffer is where Schannel reports bytes it left unread, by turning its type
    // into SECBUFFER_EXTRA.
    SecBuffer in[2] = {{static_cast<ULONG>(received.size()), SECBUFFER_TOKEN, received.data()},
                       {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc in_list{SECBUFFER_VERSION, 2, in};
    SecBuffer out[1] = {{0, SECBUFFER_TOKEN, nullptr}};
    SecBufferDesc out_list{SECBUFFER_VERSION, 1, out};
    ULONG granted = 0;
    // A literal address is no name to send; the certificate check handles it.
    char* target = AddressLiteral(host) ? nullptr : host.data();
    // The first call passes neither a context nor input and has `context` filled; later calls hand
    // that context back together with the server's bytes.
    const SECURITY_STATUS status = InitializeSecurityContextA(
        &credentials, have_context ? &context : nullptr, target, kContextRequests, 0, 0,
        have_context ? &in_list : nullptr, 0, &context, &out_list, &granted, nullptr);
    if (status == SEC_I_CONTINUE_NEEDED || status == SEC_E_OK) have_context = true;
    // Schannel allocated the token, as ISC_REQ_ALLOCATE_MEMORY asks. It is copied and freed at
    // once, so a send that throws cannot leak it.
    const std::string answer =
        out[0].pvBuffer == nullptr
            ? std::string()
            : std::string(static_cast<char*>(out[0].pvBuffer), out[0].cbBuffer);
    if (out[0].pvBuffer != nullptr) FreeContextBuffer(out[0].pvBuffer);
    // Nothing was consumed, so `received` stays whole; the next step offers the same bytes again
    // with more behind them.
    if (status == SEC_E_INCOMPLETE_MESSAGE) return status;
    // Schannel gives the count of unread bytes, which lie at the end: with 1000 received and 200
    // left over, the first 800 are erased. Without such a report all of them were used.
    if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer <= received.size()) {
      received.erase(0, received.size() - in[1].cbBuffer);
    } else {
      received.clear();
    }
    // The successful last step can carry a token too, and the server needs it before it can take
    // application data.
    if ((status == SEC_I_CONTINUE_NEEDED || status == SEC_E_OK) && !answer.empty()) {
      SendRaw(answer, deadline);
    }
    return status;
  }

  void Handshake(Clock::time_point deadline) {
    AcquireCredentials();
    SECURITY_STATUS status = Step(deadline);
    while (status == SEC_I_CONTINUE_NEEDED || status == SEC_E_INCOMPLETE_MESSAGE) {
      // Bytes left over from the last step may already hold the server's next message, so they are
      // tried before waiting; a needless wait could last until the deadline. An incomplete message
      // needs more bytes even though some are there.
      if ((received.empty() || status == SEC_E_INCOMPLETE_MESSAGE) && !ReceiveMore(deadline)) {
        Fail("the server closed the connection during the handshake");
      }
      status = Step(deadline);
    }
    if (status != SEC_E_OK) Fail(HandshakeReason(status));
    status = QueryContextAttributesA(&context, SECPKG_ATTR_STREAM_SIZES, &sizes);
    if (status != SEC_E_OK)
      Fail("the connection's record sizes are unknown (" + CodeText(status) + ")");
  }

  void CheckCertificate() {
    PCCERT_CONTEXT certificate = nullptr;
    if (QueryContextAttributesA(&context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) !=
            SEC_E_OK ||
        certificate == nullptr) {
      Fail("the server showed no certificate");
    }
    const std::optional<std::string> refusal = trust->authorities.RefusalReason(certificate, host);
    // The refusal is text of its own by now, so the certificate is released before Fail can throw.
    CertFreeCertificateContext(certificate);
    if (refusal) Fail(*refusal);
  }

  // Decrypts the first record of `received` into `plain`.
  Record Decrypt() {
    // Decryption happens in place, inside `received`. Schannel wants four buffers here, and
    // rewrites the types to mark the header, the text, the trailer and any bytes of the next
    // record.
    SecBuffer buffers[4] = {{static_cast<ULONG>(received.size()), SECBUFFER_DATA, received.data()},
                            {0, SECBUFFER_EMPTY, nullptr},
                            {0, SECBUFFER_EMPTY, nullptr},
                            {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc list{SECBUFFER_VERSION, 4, buffers};
    const SECURITY_STATUS status = DecryptMessage(&context, &list, 0, nullptr);
    if (status == SEC_E_INCOMPLETE_MESSAGE) return Record::kIncomplete;
    // The closing message, or a renegotiation this client does not take up:
    // the reply's framing judges whether what came before was complete.
    if (status == SEC_I_CONTEXT_EXPIRED || status == SEC_I_RENEGOTIATE) return Record::kClosed;
    if (status != SEC_E_OK)
      Fail("the data received cannot be decrypted (" + CodeText(status) + ")");
    // ReadSome decrypts only when all earlier text has been taken, so nothing unread is lost here.
    plain.clear();
    plain_at = 0;
    std::size_t extra = 0;
    for (const SecBuffer& buffer : buffers) {
      if (buffer.BufferType == SECBUFFER_DATA && buffer.pvBuffer != nullptr) {
        // The text still lies inside `received`, so it must be copied before the erase below.
        plain.assign(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
      }
      if (buffer.BufferType == SECBUFFER_EXTRA)
        extra = std::min<std::size_t>(buffer.cbBuffer, received.size());
    }
    // Keeps only what follows this record: of 5000 bytes with 2000 reported as extra, the first
    // 3000 go. With no extra the buffer becomes empty.
    received.erase(0, received.size() - extra);
    return Record::kData;
  }

  std::size_t TakePlain(char* into, std::size_t size) {
    // Gives what fits and leaves the rest for the next call: with 5000 bytes waiting and room for
    // 4096, the next call finds 904.
    const std::size_t count = std::min(size, plain.size() - plain_at);
    std::memcpy(into, plain.data() + plain_at, count);
    plain_at += count;
    return count;
  }
};

std::shared_ptr<const SecureTrust> LoadSecureTrust(
    const std::optional<std::string>& extra_authority_file) {
  // The authority file is read here, so a bad one throws before any connection is tried.
  return std::make_shared<const SecureTrust>(extra_authority_file);
}

TlsChannel::TlsChannel(const std::optional<std::string>& extra_authority_file,
                       std::unique_ptr<SocketChannel> transport)
    : TlsChannel(LoadSecureTrust(extra_authority_file), std::move(transport)) {}

TlsChannel::TlsChannel(std::shared_ptr<const SecureTrust> trust,
                       std::unique_ptr<SocketChannel> transport)
    : state_(std::make_unique<State>(std::move(trust), std::move(transport))) {}

TlsChannel::~TlsChannel() = default;

void TlsChannel::Connect(const std::string& host, uint16_t port, Clock::time_point deadline) {
  State& s = *state_;
  // Set first, because the handshake sends this name, the certificate is checked against it and
  // failure texts quote it.
  s.host = host;
  s.transport->Connect(host, port, deadline);
  s.Handshake(deadline);
  // Comes before Connect returns, so no request is written to a server whose certificate was
  // refused.
  s.CheckCertificate();
}

void TlsChannel::SetWaitBounds(Clock::duration idle, Clock::time_point whole_deadline) {
  // These bounds govern WriteAll and ReadSome through NextDeadline; the handshake keeps to the
  // deadline given to Connect.
  state_->transport->SetWaitBounds(idle, whole_deadline);
}

void TlsChannel::WriteAll(std::string_view bytes) {
  State& s = *state_;
  const std::size_t header = s.sizes.cbHeader, trailer = s.sizes.cbTrailer;
  for (std::size_t at = 0; at < bytes.size();) {
    // Schannel limits the text of one record. If the limit is 16384, then 40000 bytes go out as
    // 16384, 16384 and 7232.
    const std::size_t piece = std::min<std::size_t>(bytes.size() - at, s.sizes.cbMaximumMessage);
    // Header, text and trailer lie side by side in one string, because EncryptMessage works in
    // place and the record is sent in one piece. The caller's bytes are copied and stay unchanged.
    std::string record(header + piece + trailer, '\0');
    std::memcpy(record.data() + header, bytes.data() + at, piece);
    SecBuffer buffers[4] = {
        {static_cast<ULONG>(header), SECBUFFER_STREAM_HEADER, record.data()},
        {static_cast<ULONG>(piece), SECBUFFER_DATA, record.data() + header},
        {static_cast<ULONG>(trailer), SECBUFFER_STREAM_TRAILER, record.data() + header + piece},
        {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc list{SECBUFFER_VERSION, 4, buffers};
    const SECURITY_STATUS status = EncryptMessage(&s.context, 0, &list, 0);
    if (status != SEC_E_OK) s.Fail("the request cannot be encrypted (" + CodeText(status) + ")");
    // The trailer may come out shorter than the room reserved for it, so the record is cut to the
    // sizes Schannel reports.
    record.resize(buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer);
    // The deadline is asked for anew with each record, rather than once for the whole text.
    s.SendRaw(record, s.transport->Waits().NextDeadline());
    at += piece;
  }
}

std::size_t TlsChannel::ReadSome(char* into, std::size_t size) {
  State& s = *state_;
  // Goes on until there is text or the connection has ended, since a record may decrypt to no text
  // at all. For a non-zero `size`, 0 therefore means the end.
  while (s.plain_at == s.plain.size() && !s.closed) {
    // An empty buffer counts as an incomplete record, which leads straight to a read; bytes
    // already received are decrypted before the socket is asked for more.
    const Record record = s.received.empty() ? Record::kIncomplete : s.Decrypt();
    if (record == Record::kClosed) s.closed = true;
    // Many servers close without the closing TLS message.
    if (record == Record::kIncomplete && !s.ReceiveMore(s.transport->Waits().NextDeadline())) {
      s.closed = true;
    }
  }
  return s.plain_at < s.plain.size() ? s.TakePlain(into, size) : 0;
}

}  // namespace jichuan
