// jichuan-search: the search of the jichuan window, for scripts and saved pages.
#include <unistd.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "cli/search_command.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return jichuan::RunSearchCommand(args, std::cin, std::cout, std::cerr,
                                   isatty(STDERR_FILENO) == 1);
}
