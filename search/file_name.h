// File names as the program is given them (UTF-8, from a command line or a
// setting) and as the file system takes them: the one way from the one to
// the other, whatever the system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace jichuan {

// The path of the UTF-8 file name `name`: on Windows its UTF-16 form, so that
// "情报.pem" opens the file of that name whatever the ANSI code page;
// elsewhere its bytes as they are (a byte that is not UTF-8 stays).
std::filesystem::path PathFromUtf8Name(std::string_view name);

// The UTF-8 name of `path`, for messages and for whatever takes a UTF-8 name:
// PathFromUtf8Name's reverse.
std::string Utf8NameOf(const std::filesystem::path& path);

}  // namespace jichuan
