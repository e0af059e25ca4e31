#include "cli/tls_handoff.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "fetch/web/web_client.h"

namespace jichuan {

bool RunMayNeedTls(const CliOptions& options) {
  if (options.help || options.page_path) return false;
  return options.resolve ||
         (options.engine_prefix && IsSecureAddress(ByteText(*options.engine_prefix)));
}

std::string TlsProgramBeside(const std::string& own_path) {
  return (std::filesystem::path(own_path).parent_path() / kTlsProgramName).string();
}

void HandOverRunsNeedingTls(const CliOptions& options, char** argv) {
  if (!RunMayNeedTls(options)) return;
  // The program's own file, not the name it was started by, which may be a
  // link elsewhere or a bare name found on PATH.
  std::error_code error;
  const std::filesystem::path own = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  const std::string tls_program = TlsProgramBeside(own.string());
  execv(tls_program.c_str(), argv);
}

}  // namespace jichuan
