// jichuan-search: the search of the jichuan window, for scripts and saved pages.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/program_streams.h"
#include "cli/search_command.h"
#ifdef JICHUAN_TLS_HANDOFF
#include "cli/tls_handoff.h"
#endif

int main(int argc, char** argv) {
  // Has to come before the first input or output on the standard streams.
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> words = jichuan::ProgramArguments(argc, argv);
  // The views point into words, which has to stay alive and unchanged until the command returns.
  const std::vector<std::string_view> args(words.begin(), words.end());
  // Stays empty in a build without JICHUAN_TLS_HANDOFF; the command is then given a function that
  // holds nothing.
  jichuan::BeforeLiveSearch before_live_search;
#ifdef JICHUAN_TLS_HANDOFF
  before_live_search = [argv](const jichuan::CliOptions& options) {
    jichuan::HandOverRunsNeedingTls(options, argv);
  };
#endif
  jichuan::StandardStreams streams;
  return jichuan::RunSearchCommand(args, std::cin, streams.Out(), streams.Err(),
                                   streams.ErrIsTerminal(), before_live_search);
}
