#include "search/address_parts.h"

#include <algorithm>
#include <string>

#include "search/ascii.h"

namespace jichuan {
namespace {

constexpr std::string_view kAuthorityEnds = "/?#";

// The length of the scheme that `text` begins with when `ending` follows it,
// else 0.
size_t SchemeLength(std::string_view text, std::string_view ending) {
  if (text.empty() || !IsAsciiLetter(text.front())) return 0;
  size_t end = 1;
  while (end < text.size() && (IsAsciiAlphanumeric(text[end]) || text[end] == '+' ||
                               text[end] == '-' || text[end] == '.')) {
    ++end;
  }
  return text.substr(end).starts_with(ending) ? end : 0;
}

size_t AuthorityEnd(std::string_view text) {
  return std::min(text.find_first_of(kAuthorityEnds), text.size());
}

// "[userinfo@]host[:port]" into its three parts.
void ReadAuthority(std::string_view authority, AddressParts& parts) {
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    parts.userinfo = ByteText(authority.substr(0, at));
    authority.remove_prefix(at + 1);
  }
  const size_t literal_end = authority.starts_with('[') ? authority.find(']') : 0;
  const size_t colon = authority.find(':', literal_end == std::string_view::npos ? 0 : literal_end);
  parts.host = ByteText(authority.substr(0, colon));
  if (colon != std::string_view::npos) parts.port = ByteText(authority.substr(colon + 1));
}

// A reference by the generic split; a part that is absent differs from an
// empty one for the authority, query and fragment.
struct Reference {
  std::optional<std::string_view> scheme;
  std::optional<std::string_view> authority;
  std::string_view path;
  std::optional<std::string_view> query;
  std::optional<std::string_view> fragment;
};

Reference SplitReference(std::string_view text) {
  Reference reference;
  const size_t hash = text.find('#');
  if (hash != std::string_view::npos) {
    reference.fragment = text.substr(hash + 1);
    text = text.substr(0, hash);
  }
  const size_t question = text.find('?');
  if (question != std::string_view::npos) {
    reference.query = text.substr(question + 1);
    text = text.substr(0, question);
  }
  if (const size_t scheme = SchemeLength(text, ":"); scheme > 0) {
    reference.scheme = text.substr(0, scheme);
    text.remove_prefix(scheme + 1);
  }
  if (text.starts_with("//")) {
    text.remove_prefix(2);
    const size_t slash = std::min(text.find('/'), text.size());
    reference.authority = text.substr(0, slash);
    text.remove_prefix(slash);
  }
  reference.path = text;
  return reference;
}

// The path without its "." and ".." segments, worked from the front: "/./"
// and "/." become "/", "/../" and "/.." drop the output's last segment, and a
// lone "." or ".." goes.
std::string RemoveDotSegments(std::string_view input) {
  std::string output;
  const auto drop_last_segment = [&output] {
    const size_t slash = output.rfind('/');
    output.erase(slash == std::string::npos ? 0 : slash);
  };
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./") || input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../")) {
      input.remove_prefix(3);
      drop_last_segment();
    } else if (input == "/..") {
      input = "/";
      drop_last_segment();
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      const size_t next = std::min(input.find('/', input.starts_with('/') ? 1 : 0), input.size());
      output.append(input.substr(0, next));
      input.remove_prefix(next);
    }
  }
  return output;
}

// The reference's path put in place of the base path's last segment.
std::string MergePaths(const Reference& base, std::string_view path) {
  if (base.authority && base.path.empty()) return "/" + std::string(path);
  const size_t slash = base.path.rfind('/');
  if (slash == std::string_view::npos) return std::string(path);
  return std::string(base.path.substr(0, slash + 1)) + std::string(path);
}

std::string Recompose(std::string_view scheme, std::optional<std::string_view> authority,
                      std::string_view path, std::optional<std::string_view> query,
                      std::optional<std::string_view> fragment) {
  std::string text;
  if (!scheme.empty()) text.append(scheme).append(":");
  if (authority) text.append("//").append(*authority);
  text.append(path);
  if (query) text.append("?").append(*query);
  if (fragment) text.append("#").append(*fragment);
  return text;
}

}  // namespace

AddressParts ReadAddressParts(std::string_view address) {
  AddressParts parts;
  if (const size_t scheme = SchemeLength(address, "://"); scheme > 0) {
    parts.scheme = ByteText(address.substr(0, scheme));
    address.remove_prefix(scheme + 3);
  }
  const size_t authority_end = AuthorityEnd(address);
  ReadAuthority(address.substr(0, authority_end), parts);
  parts.rest = ByteText(address.substr(authority_end));
  return parts;
}

ByteText TurnBackslashes(const ByteText& address) {
  ByteText turned = address;
  std::string& bytes = turned.MutableBytes();
  // A 0x5C that is the trail byte of a GBK character stays.
  for (std::size_t at = bytes.find('\\'); at != std::string::npos; at = bytes.find('\\', at + 1)) {
    if (!IsTrailByte(bytes, static_cast<int32_t>(at + 1))) bytes[at] = '/';
  }
  return turned;
}

AddressParts ReadFetchAddress(const ByteText& address) {
  return ReadAddressParts(TurnBackslashes(address).View());
}

std::optional<uint16_t> ReadPortNumber(std::string_view port_text) {
  if (port_text.empty()) return std::nullopt;
  uint32_t port = 0;
  for (const char c : port_text) {
    if (!IsAsciiDigit(c)) return std::nullopt;
    port = port * 10 + static_cast<uint32_t>(c - '0');
    if (port > 65535) return std::nullopt;
  }
  if (port == 0) return std::nullopt;
  return static_cast<uint16_t>(port);
}

ByteText ResolveReference(const ByteText& base_text, const ByteText& reference_text) {
  const Reference base = SplitReference(base_text.View());
  const Reference reference = SplitReference(reference_text.View());
  if (reference.scheme) {
    return ByteText(Recompose(*reference.scheme, reference.authority,
                              RemoveDotSegments(reference.path), reference.query,
                              reference.fragment));
  }
  const std::string_view scheme = base.scheme.value_or("");
  if (reference.authority) {
    return ByteText(Recompose(scheme, reference.authority, RemoveDotSegments(reference.path),
                              reference.query, reference.fragment));
  }
  if (reference.path.empty()) {
    return ByteText(Recompose(scheme, base.authority, base.path,
                              reference.query ? reference.query : base.query, reference.fragment));
  }
  const std::string path = reference.path.starts_with('/')
                               ? RemoveDotSegments(reference.path)
                               : RemoveDotSegments(MergePaths(base, reference.path));
  return ByteText(Recompose(scheme, base.authority, path, reference.query, reference.fragment));
}

}  // namespace jichuan
