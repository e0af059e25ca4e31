// Writes jichuan-search's manual page or bash completion, made at build time
// from the program's declaration of its options and its help text.
//   jichuan-search-reference man VERSION FILE
//   jichuan-search-reference bash-completion FILE
#include <exception>
#include <fstream>
#include <iostream>
#include <string_view>

#include "packaging/manual/bash_completion.h"
#include "packaging/manual/cli_reference.h"
#include "packaging/manual/manual_page.h"

int main(int argc, char** argv) {
  const std::string_view usage =
      "usage: jichuan-search-reference man VERSION FILE | bash-completion FILE\n";
  if (argc < 3) {
    std::cerr << usage;
    return 2;
  }
  const std::string_view kind = argv[1];
  try {
    const jichuan::CliReference reference = jichuan::JichuanSearchReference();
    std::string text;
    const char* path = nullptr;
    if (kind == "man" && argc == 4) {
      text = jichuan::ManualPage(reference, argv[2]);
      path = argv[3];
    } else if (kind == "bash-completion" && argc == 3) {
      text = jichuan::BashCompletion(reference);
      path = argv[2];
    } else {
      std::cerr << usage;
      return 2;
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) {
      std::cerr << "jichuan-search-reference: cannot write " << path << "\n";
      return 1;
    }
  } catch (const std::exception& failure) {
    std::cerr << "jichuan-search-reference: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
