// Whether the certificate a server showed in a Schannel handshake is trusted
// for the host that was asked: its chain is built and checked by the system
// (CertGetCertificateChain, CertVerifyCertificateChainPolicy with the SSL
// policy), so a refusal can name its reason.
//
// Authorities from a file are trusted besides the system's this way: the
// file's certificates join the chain search as an additional store, and a
// chain whose one fault is an untrusted root is accepted when that root is
// one of the file's certificates; the policy is then asked again with unknown
// authorities let pass, so an expired certificate or a wrong host name is
// still told. The system's own chain engine and root store stay as they are:
// a chain engine with an exclusive root store would have to copy the system's
// roots into it, and on Windows that store is filled on demand (roots are
// fetched as chains need them), so a copy would miss roots Windows trusts.
// Wine's crypt32 honours the additional store and the policy's check flags
// the same way.
#pragma once

#include <windows.h>
// wincrypt.h needs the types windows.h declares.
#include <wincrypt.h>

#include <memory>
#include <optional>
#include <string>

namespace jichuan {

class SchannelTrust {
 public:
  // `extra_authority_file`: the UTF-8 name of a PEM file of certificate
  // authorities trusted besides the system's. Throws SecureChannelFailure
  // when it cannot be read or holds no certificate, naming it in GBK:
  // "Cannot read the certificate authority file FILE: it holds no certificate."
  explicit SchannelTrust(const std::optional<std::string>& extra_authority_file);

  // Why `server` (with the certificates sent along with it in its store) is
  // not to be trusted for `host`, in a few words ("unknown certificate
  // authority"); nothing when it is. A dotted IPv4 `host` must be among the
  // certificate's addresses; any other host among its names.
  std::optional<std::string> RefusalReason(PCCERT_CONTEXT server, const std::string& host) const;

 private:
  struct StoreCloser {
    void operator()(void* store) const { CertCloseStore(store, 0); }
  };
  bool IsGivenAuthority(PCCERT_CONTEXT certificate) const;

  std::unique_ptr<void, StoreCloser> authorities_;  // empty without a file
};

}  // namespace jichuan
