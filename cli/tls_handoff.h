// Where OpenSSL is at hand jichuan-search is two programs: "jichuan-search",
// which users start and which has no TLS, and "jichuan-search-tls" beside it,
// the same program with TLS. The first hands every run that may ask an https
// address to the second, so plain HTTP runs and saved pages never pay for
// OpenSSL's start-up.
#pragma once

#include <string>
#include <string_view>

#include "cli/cli_options.h"

namespace jichuan {

// The file name of the program with TLS.
inline constexpr std::string_view kTlsProgramName = "jichuan-search-tls";

// Whether a run with `options` may ask an https address: when the engine prefix
// begins with "https://" (letter case aside), or with --resolve, since the
// engine's links may lead to https addresses. --help and --page runs fetch
// nothing. Examples:
//   --engine HTTPS://127.0.0.1/s?wd=  -> true
//   --resolve KEYWORD                 -> true
//   KEYWORD (the engine's own http address) -> false
bool RunMayNeedTls(const CliOptions& options);

// The program with TLS in the folder of the program at `own_path`:
//   "/opt/jichuan/bin/jichuan-search" -> "/opt/jichuan/bin/jichuan-search-tls"
std::string TlsProgramBeside(const std::string& own_path);

// Replaces this process, its standard streams and environment kept, by the
// program with TLS beside this one, given the same `argv`, when `options` (read
// from argv) make a run that may ask an https address. Call it before anything
// is read or written. Returns when the run needs no TLS, or when that program
// cannot be started: the run then goes on here, and its https addresses are
// refused ("This build has no TLS: ...").
void HandOverRunsNeedingTls(const CliOptions& options, char** argv);

}  // namespace jichuan
