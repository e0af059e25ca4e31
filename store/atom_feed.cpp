#include "store/atom_feed.h"
#include "search/file_name.h"

#include <algorithm>
#include <filesystem>

#include "search/ascii.h"
#include "search/character_references.h"
#include "search/code_page.h"

namespace jichuan {

namespace {

// What a feed of no results gives as its time of change.
constexpr std::string_view kNoTime = "1970-01-01T00:00:00Z";

// Whether a C1 control character (U+0080 to U+009F) starts at `at`.
bool IsC1At(std::string_view utf8, size_t at) {
  return static_cast<unsigned char>(utf8[at]) == 0xC2 && at + 1 < utf8.size() &&
         static_cast<unsigned char>(utf8[at + 1]) <= 0x9F;
}

// Appends UTF-8 `text` escaped for XML character data and attribute values
// alike, without the control characters XML 1.0 forbids (all below 0x20 but
// tab, line feed and carriage return), which no reader could take, nor DEL
// and the C1 controls, which it discourages and a reader may act on.
void AppendEscaped(std::string& out, std::string_view text) {
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (IsC1At(text, at)) {
      ++at;
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\r':
        // Kept as a reference: a bare one would be read as a line end.
        out += "&#13;";
        break;
      default:
        if ((static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) || c == '\t' || c == '\n') {
          out += c;
        }
        break;
    }
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// A title on one line, as --clean writes it: a feed reader shows the title
// where a page's markup would show it, and keeps no line breaks there.
std::string CleanedTitle(const ByteText& gbk) {
  const std::string decoded = DecodeCharacterReferences(GbkToUtf8(gbk.View()));
  std::string joined;
  bool blank_before = false;
  for (const char c : decoded) {
    if (IsBlank(c)) {
      blank_before = !joined.empty();
      continue;
    }
    if (blank_before) joined += ' ';
    blank_before = false;
    joined += c;
  }
  return joined;
}

// Appends an address for an href: escaped as above, and with the ASCII
// characters an IRI cannot hold (space, controls, "<>\^`{|}) percent-encoded,
// so a reader takes the link as it is.
void AppendLink(std::string& out, const ByteText& address) {
  std::string iri;
  for (const char c : DecodeCharacterReferences(GbkToUtf8(address.View()))) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7F ||
        std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos) {
      iri += '%';
      iri += kUpperHexDigits[b >> 4];
      iri += kUpperHexDigits[b & 0xF];
    } else {
      iri += c;
    }
  }
  AppendEscaped(out, iri);
}

void AppendElement(std::string& out, std::string_view indent, std::string_view name,
                   std::string_view utf8) {
  out += indent;
  out += '<';
  out += name;
  out += '>';
  AppendEscaped(out, utf8);
  out += "</";
  out += name;
  out += ">\n";
}

void AppendEntry(std::string& out, const StoredResult& result) {
  out += "  <entry>\n";
  AppendElement(out, "    ", "id", result.feed_id);
  AppendElement(out, "    ", "title", CleanedTitle(result.title));
  AppendElement(out, "    ", "updated", result.first_seen);
  out += "    <link rel=\"alternate\" href=\"";
  AppendLink(out, result.target.IsEmpty() ? result.url : result.target);
  out += "\"/>\n";
  out += "    <content type=\"text\">";
  AppendEscaped(out, "Keyword: " + GbkToUtf8(result.keyword.View()) + ". First seen " +
                         result.first_seen + ".");
  out += "</content>\n";
  out += "  </entry>\n";
}

}  // namespace

std::string FeedTitle(std::string_view path) {
  return "jichuan-search: " + Utf8NameOf(PathFromUtf8Name(path).filename()) +
         ", results first seen";
}

std::string AtomFeed(std::span<const StoredResult> results, std::string_view feed_id,
                     std::string_view title) {
  std::string_view updated = kNoTime;
  for (const StoredResult& result : results) {
    updated = std::max<std::string_view>(updated, result.first_seen);
  }
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  out += "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n";
  AppendElement(out, "  ", "id", feed_id);
  AppendElement(out, "  ", "title", title);
  AppendElement(out, "  ", "updated", updated);
  out += "  <author><name>jichuan-search</name></author>\n";
  out += "  <generator>jichuan-search</generator>\n";
  for (const StoredResult& result : results) AppendEntry(out, result);
  out += "</feed>\n";
  return out;
}

}  // namespace jichuan
