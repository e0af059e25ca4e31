#include "fetch/reply_head.h"

#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "fetch/fetch_failure.h"

namespace jichuan {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimFieldBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

struct Field {
  std::string name;
  std::string value;
};

// Folded lines joined to the field they continue, each with a single blank.
std::vector<Field> UnfoldFields(const std::vector<std::string_view>& lines) {
  std::vector<Field> fields;
  for (const std::string_view line : lines) {
    if (!line.empty() && IsBlank(line.front())) {
      if (!fields.empty()) fields.back().value.append(" ").append(TrimFieldBlanks(line));
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    fields.push_back({std::string(TrimFieldBlanks(line.substr(0, colon))),
                      std::string(TrimFieldBlanks(line.substr(colon + 1)))});
  }
  return fields;
}

std::optional<uint64_t> ReadDecimal(std::string_view text) {
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  uint64_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
  return value;
}

// One number from every Content-Length member, or the malformed-reply failure.
uint64_t AgreedLength(const std::string& joined) {
  std::optional<uint64_t> agreed;
  std::string_view rest = joined;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::optional<uint64_t> value = ReadDecimal(TrimFieldBlanks(rest.substr(0, comma)));
    if (!value || (agreed && *agreed != *value)) throw MalformedReplyFailure(ByteText(joined));
    agreed = value;
    if (comma == std::string_view::npos) return *agreed;
    rest.remove_prefix(comma + 1);
  }
}

bool EndsInChunked(std::string_view transfer_encoding) {
  const std::size_t comma = transfer_encoding.rfind(',');
  const std::string_view last =
      comma == std::string_view::npos ? transfer_encoding : transfer_encoding.substr(comma + 1);
  return SameIgnoringCase(TrimFieldBlanks(last), "chunked");
}

}  // namespace

ReplyFields ReadFieldLines(const std::vector<std::string_view>& lines) {
  ReplyFields reply;
  std::optional<std::string> location, connection, lengths, transfer_encoding;
  for (Field& field : UnfoldFields(lines)) {
    const auto take_first = [&field](std::optional<std::string>& slot) {
      if (!slot) slot = std::move(field.value);
    };
    const auto join = [&field](std::optional<std::string>& slot) {
      slot = slot ? *slot + ", " + field.value : std::move(field.value);
    };
    if (SameIgnoringCase(field.name, "Location")) take_first(location);
    if (SameIgnoringCase(field.name, "Connection")) take_first(connection);
    if (SameIgnoringCase(field.name, "Content-Length")) join(lengths);
    if (SameIgnoringCase(field.name, "Transfer-Encoding")) join(transfer_encoding);
  }
  if (location) reply.location = ByteText(std::move(*location));
  if (connection) reply.connection = ByteText(std::move(*connection));
  if (transfer_encoding) {
    reply.framing =
        EndsInChunked(*transfer_encoding) ? BodyFraming::kChunked : BodyFraming::kToClose;
  } else if (lengths) {
    reply.framing = BodyFraming::kLength;
    reply.content_length = AgreedLength(*lengths);
  }
  return reply;
}

bool StatusHasNoBody(int32_t code) {
  return (code >= 100 && code <= 199) || code == 204 || code == 304;
}

}  // namespace jichuan
