/*
 * Decides whether a server's certificate may be trusted for a host, and puts a refusal into words.
 * The constructor turns an optional PEM file into an in-memory store of extra authorities, which
 * later checks only read. RefusalReason builds the certificate's chain with that store as one more
 * source, refuses a partial chain and asks the system's SSL policy. It asks a second time, with
 * unknown authorities let pass, when the chain's root came from the file. A host that is a literal
 * address skips the policy's name check and is compared with the certificate's address entries at
 * the end.
 */
#include "fetch/tls/schannel_trust.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include <boost/asio/ip/address.hpp>

#include "fetch/address_lookup.h"
#include "fetch/fetch_failure.h"
#include "fetch/web/secure_channel.h"
#include "search/code_page.h"
#include "search/file_name.h"

namespace jichuan {
namespace {

// The SSL policy's check flags (SECURITY_FLAG_IGNORE_UNKNOWN_CA and
// SECURITY_FLAG_IGNORE_CERT_CN_INVALID), which only the HTTP headers name.
constexpr DWORD kLetUnknownAuthorityPass = 0x00000100;
// PolicyVerdict sets this when it gets no server name, which is the case of a literal address.
constexpr DWORD kLetNamePass = 0x00001000;

struct ChainFreer {
  void operator()(PCCERT_CHAIN_CONTEXT chain) const { CertFreeCertificateChain(chain); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFreer>;
using Store = std::unique_ptr<void, void (*)(void*)>;

// Gives the handle an owner that closes it. With flag 0, closing leaves alone the memory that
// certificate contexts still refer to, so BuildChain can drop its collection before the chain is
// used.
Store OwnStore(HCERTSTORE store) {
  return Store(store, [](void* s) { CertCloseStore(s, 0); });
}

[[noreturn]] void ThrowUnreadable(const std::string& file, const std::string& why) {
  // The message is GBK, as every failure's.
  throw SecureChannelFailure("Cannot read the certificate authority file " + Utf8ToGbk(file) +
                             ": " + why + ".");
}

// Adds each "BEGIN CERTIFICATE" block of `pem` to `store`; answers how many.
int AddPemCertificates(HCERTSTORE store, const std::string& pem, const std::string& file) {
  constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  int added = 0;
  // A block without its end line stops the search and is not counted, so a file with nothing but a
  // cut-off block ends as one that holds no certificate.
  for (std::size_t at = pem.find(kPemCertificateStart); at != std::string::npos;
       at = pem.find(kPemCertificateStart, at)) {
    const std::size_t end = pem.find(kEnd, at);
    if (end == std::string::npos) break;
    const std::string block = pem.substr(at, end + kEnd.size() - at);
    at = end + kEnd.size();
    DWORD size = 0;
    std::vector<BYTE> der;
    // Called twice: with null it only puts the needed length into `size`, then it decodes into a
    // buffer of that length.
    const auto decode = [&](BYTE* into) {
      return CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                                  CRYPT_STRING_BASE64HEADER, into, &size, nullptr, nullptr);
    };
    if (decode(nullptr)) der.resize(size);
    // One bad block refuses the whole file. A certificate listed twice is no fault:
    // CERT_STORE_ADD_USE_EXISTING keeps the first copy and succeeds, and both blocks are counted.
    if (der.empty() || !decode(der.data()) ||
        !CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                          CERT_STORE_ADD_USE_EXISTING, nullptr)) {
      ThrowUnreadable(file, "a certificate in it cannot be read");
    }
    ++added;
  }
  return added;
}

// UTF-8 text never has more UTF-16 units than bytes, so a buffer as long as the text is enough for
// one call; a two-byte letter leaves one unit spare, which the resize cuts off. Empty text gives
// an empty result.
std::wstring Widen(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       wide.data(), static_cast<int>(wide.size()));
  wide.resize(size > 0 ? size : 0);
  return wide;
}

// The SSL policy's verdict: 0, or the CERT_E_... code of the first fault.
DWORD PolicyVerdict(PCCERT_CHAIN_CONTEXT chain, const std::wstring* server_name, DWORD checks) {
  HTTPSPolicyCallbackData extra{};
  extra.cbSize = sizeof(extra);
  extra.dwAuthType = AUTHTYPE_SERVER;
  extra.fdwChecks = checks | (server_name == nullptr ? kLetNamePass : 0);
  // The policy structure takes a pointer to non-const characters, hence the copy, which must live
  // until the policy call has returned.
  std::wstring name = server_name == nullptr ? std::wstring() : *server_name;
  extra.pwszServerName = server_name == nullptr ? nullptr : name.data();
  CERT_CHAIN_POLICY_PARA para{};
  para.cbSize = sizeof(para);
  para.pvExtraPolicyPara = &extra;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof(status);
  // False means that the policy could not be evaluated; a certificate it judged and found faulty
  // is told through `dwError` instead.
  if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &para, &status)) {
    return GetLastError();
  }
  return status.dwError;
}

std::string CodeText(DWORD code) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

std::string ReasonFor(DWORD verdict, const std::string& host) {
  // The case constants are signed HRESULT values while the verdict is an unsigned DWORD, so it is
  // converted before the comparison.
  switch (static_cast<HRESULT>(verdict)) {
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_CHAINING:
      return "unknown certificate authority";
    case CERT_E_CN_NO_MATCH:
      return "wrong host name: the certificate is not for " + host;
    case CERT_E_EXPIRED:
      return "the certificate has expired or is not yet valid";
    case CRYPT_E_REVOKED:
      return "the certificate was revoked";
    case CERT_E_WRONG_USAGE:
      return "the certificate is not for a server";
    case TRUST_E_CERT_SIGNATURE:
      return "the certificate's signature is not valid";
    default:
      return "the certificate was refused (" + CodeText(verdict) + ")";
  }
}

// The address's bytes in network order: 4 for IPv4, 16 for IPv6, as a
// certificate's iPAddress name holds them.
std::vector<unsigned char> AddressBytes(const boost::asio::ip::address& address) {
  if (address.is_v4()) {
    const auto bytes = address.to_v4().to_bytes();
    return {bytes.begin(), bytes.end()};
  }
  const auto bytes = address.to_v6().to_bytes();
  return {bytes.begin(), bytes.end()};
}

// True when a subject alternative name of the address kind equals the address byte for byte.
// Without that extension, or when it cannot be decoded, the answer is false; the subject's common
// name is not consulted.
bool NamesAddress(PCCERT_CONTEXT server, const boost::asio::ip::address& address) {
  const CERT_INFO& info = *server->pCertInfo;
  const PCERT_EXTENSION names =
      CertFindExtension(szOID_SUBJECT_ALT_NAME2, info.cExtension, info.rgExtension);
  CERT_ALT_NAME_INFO* decoded = nullptr;
  DWORD size = 0;
  if (names == nullptr || !CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME,
                                               names->Value.pbData, names->Value.cbData,
                                               CRYPT_DECODE_ALLOC_FLAG, nullptr, &decoded, &size)) {
    return false;
  }
  const std::vector<unsigned char> bytes = AddressBytes(address);
  bool found = false;
  for (DWORD i = 0; i < decoded->cAltEntry; ++i) {
    const CERT_ALT_NAME_ENTRY& entry = decoded->rgAltEntry[i];
    // The lengths are compared first, so a 4-byte IPv4 address cannot match a 16-byte IPv6 entry
    // and memcmp stays within the entry.
    found = found || (entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS &&
                      entry.IPAddress.cbData == bytes.size() &&
                      std::memcmp(entry.IPAddress.pbData, bytes.data(), bytes.size()) == 0);
  }
  // CRYPT_DECODE_ALLOC_FLAG had the system allocate the list, so it is freed here; a return from
  // inside the loop would leak it.
  LocalFree(decoded);
  return found;
}

Chain BuildChain(PCCERT_CONTEXT server, HCERTSTORE authorities) {
  const Store additional = OwnStore(CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
  if (!additional) return nullptr;
  // The server's own store holds the intermediate certificates it sent, which the chain may need
  // to get from its certificate to a root.
  CertAddStoreToCollection(additional.get(), server->hCertStore, 0, 0);
  if (authorities != nullptr) CertAddStoreToCollection(additional.get(), authorities, 0, 0);
  // The chain must be good for server authentication, so a certificate issued only for another use
  // is marked as a fault.
  LPSTR server_use[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof(para);
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = server_use;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  if (!CertGetCertificateChain(nullptr, server, nullptr, additional.get(), &para, 0, nullptr,
                               &chain)) {
    return nullptr;
  }
  return Chain(chain);
}

}  // namespace

SchannelTrust::SchannelTrust(const std::optional<std::string>& extra_authority_file) {
  // Without a file the store pointer stays null, which BuildChain and IsGivenAuthority both take
  // as no extra authorities.
  if (!extra_authority_file) return;
  const std::string& file = *extra_authority_file;
  std::ifstream in(PathFromUtf8Name(file), std::ios::binary);
  if (!in) ThrowUnreadable(file, "it cannot be opened");
  const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) ThrowUnreadable(file, "it cannot be read");
  authorities_.reset(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
  if (!authorities_) ThrowUnreadable(file, "no certificate store can be made");
  if (AddPemCertificates(authorities_.get(), pem, file) == 0) {
    ThrowUnreadable(file, "it holds no certificate");
  }
}

// Compares the whole encoded certificate, so another certificate with the same subject name or key
// is no match.
bool SchannelTrust::IsGivenAuthority(PCCERT_CONTEXT certificate) const {
  if (!authorities_) return false;
  // Each enumeration call frees the context passed in as the previous one, so only the early
  // return has to free `given` itself.
  for (PCCERT_CONTEXT given = CertEnumCertificatesInStore(authorities_.get(), nullptr);
       given != nullptr; given = CertEnumCertificatesInStore(authorities_.get(), given)) {
    if (given->cbCertEncoded == certificate->cbCertEncoded &&
        std::memcmp(given->pbCertEncoded, certificate->pbCertEncoded, given->cbCertEncoded) == 0) {
      CertFreeCertificateContext(given);
      return true;
    }
  }
  return false;
}

std::optional<std::string> SchannelTrust::RefusalReason(PCCERT_CONTEXT server,
                                                        const std::string& host) const {
  const Chain chain = BuildChain(server, authorities_.get());
  if (!chain) return "the certificate chain cannot be built (" + CodeText(GetLastError()) + ")";
  const std::optional<boost::asio::ip::address> address = AddressLiteral(host);
  const std::wstring name = Widen(host);
  // Null tells PolicyVerdict to leave the name out; NamesAddress does that part below.
  const std::wstring* checked_name = address ? nullptr : &name;
  // A chain that ends short of a self-signed root has no authority at all;
  // Wine's SSL policy lets such a chain pass, so it is told here.
  if ((chain->TrustStatus.dwErrorStatus & CERT_TRUST_IS_PARTIAL_CHAIN) != 0) {
    return ReasonFor(static_cast<DWORD>(CERT_E_CHAINING), host);
  }
  DWORD verdict = PolicyVerdict(chain.get(), checked_name, 0);
  // A simple chain runs from the server's certificate upwards, so its last element is the root.
  const CERT_SIMPLE_CHAIN& simple = *chain->rgpChain[0];
  if (static_cast<HRESULT>(verdict) == CERT_E_UNTRUSTEDROOT &&
      IsGivenAuthority(simple.rgpElement[simple.cElement - 1]->pCertContext)) {
    // The first verdict names one fault only, and the untrusted root may hide another. The second
    // replaces it: 0 accepts the chain, while CERT_E_CN_NO_MATCH, say, still refuses it.
    verdict = PolicyVerdict(chain.get(), checked_name, kLetUnknownAuthorityPass);
  }
  if (verdict != 0) return ReasonFor(verdict, host);
  if (address && !NamesAddress(server, *address)) {
    return "wrong address: the certificate is not for " + host;
  }
  return std::nullopt;
}

}  // namespace jichuan
