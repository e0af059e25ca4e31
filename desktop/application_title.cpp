#include "desktop/application_title.h"

namespace jichuan {

ByteText TitleFromFileName(const ByteText& file_name) {
  const int32_t dot = FindText(".", file_name);
  ByteText title = dot > 0 ? CopyRange(file_name, 1, dot - 1) : file_name;
  std::string& bytes = title.MutableBytes();
  // Position 2 is either the first character's trail byte or the second
  // character; IsTrailByte tells them apart, and so it does for every later
  // byte: a GBK trail byte may lie in A-Z and is not a letter then.
  for (int32_t position = 2; position <= title.Length(); ++position) {
    char& byte = bytes[static_cast<size_t>(position - 1)];
    if (byte >= 'A' && byte <= 'Z' && !IsTrailByte(bytes, position)) {
      byte = static_cast<char>(byte - 'A' + 'a');
    }
  }
  return title;
}

ByteText FileNameOfPath(const ByteText& path) {
  const std::string_view bytes = path.View();
  for (int32_t position = path.Length(); position >= 1; --position) {
    const char byte = bytes[static_cast<size_t>(position - 1)];
    // 0x5C is a trail byte in many GBK characters ("\xD5\x5C"...).
    if ((byte == '\\' || byte == '/') && !IsTrailByte(bytes, position)) {
      return CopyRange(path, position + 1, path.Length() - position);
    }
  }
  return path;
}

}  // namespace jichuan
