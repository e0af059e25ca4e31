#include "cli/program_streams.h"

#include "search/code_page.h"

namespace jichuan {
namespace {

// Where the last complete UTF-8 character of `bytes` ends: a lead byte near
// the end whose continuation bytes have not all come is held back.
size_t CompleteUtf8Prefix(std::string_view bytes) {
  const size_t size = bytes.size();
  for (size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t wanted = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return wanted > back ? size - back : size;
  }
  return size;
}

// Where the last complete GBK character of `bytes`, which start at a
// character, ends. A GBK trail byte may look like a lead byte, so the
// characters are counted from the start rather than looked at from the end.
size_t CompleteGbkPrefix(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    const size_t length = byte >= 0x81 && byte <= 0xFE ? 2 : 1;
    if (at + length > bytes.size()) return at;
    at += length;
  }
  return at;
}

std::u16string Widened(std::string_view bytes, bool gbk) {
  return gbk ? WidenGbkToUtf16(bytes) : Utf8ToUtf16(bytes);
}

}  // namespace

bool WriteAndFlush(std::ostream& stream, std::string_view text) {
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  stream.flush();
  return stream.good();
}

ConsoleTextBuffer::~ConsoleTextBuffer() { ShowAll(); }

void ConsoleTextBuffer::TakeGbk() {
  // A UTF-8 character still cut off now never gets its end.
  ShowAll();
  gbk_ = true;
}

void ConsoleTextBuffer::ShowAll() {
  sync();
  if (!pending_.empty()) show_(context_, Widened(pending_, gbk_));
  pending_.clear();
}

ConsoleTextBuffer::int_type ConsoleTextBuffer::overflow(int_type byte) {
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  pending_.push_back(traits_type::to_char_type(byte));
  if (pending_.size() >= 4096) sync();
  return byte;
}

std::streamsize ConsoleTextBuffer::xsputn(const char* bytes, std::streamsize count) {
  pending_.append(bytes, static_cast<size_t>(count));
  sync();
  return count;
}

int ConsoleTextBuffer::sync() {
  const size_t complete = gbk_ ? CompleteGbkPrefix(pending_) : CompleteUtf8Prefix(pending_);
  if (complete == 0) return 0;
  show_(context_, Widened(std::string_view(pending_).substr(0, complete), gbk_));
  pending_.erase(0, complete);
  return 0;
}

void ShowGbkOnConsole(std::ostream& stream) {
  if (auto* console = dynamic_cast<ConsoleTextBuffer*>(stream.rdbuf())) console->TakeGbk();
}

StandardStreams::~StandardStreams() {
  out_.flush();
  err_.flush();
}

}  // namespace jichuan
