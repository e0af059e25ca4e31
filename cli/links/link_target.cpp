/*
 * Recognises the engine's redirect links and reads from a reply where such a link leads.
 * EngineLinks holds the engine's authority and compares addresses with it. ReadLinkAnswer first
 * looks for a verification page, then has LinkTarget find the address the reply names, makes it
 * absolute against the link, and lets ResolvedAnswer accept or refuse it. An answer holds a
 * target, a verification mark or a reason, one of the three.
 */
#include "cli/links/link_target.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "cli/command_line_failure.h"
#include "search/address_parts.h"
#include "search/ascii.h"
#include "search/character_references.h"
#include "search/code_page.h"

namespace jichuan {
namespace {

// Keeps the length, so an offset found in the lowered text also holds in the original.
// MetaRefreshTarget relies on this to search without regard to case yet return the address as
// written.
std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::ranges::transform(lowered, lowered.begin(), LowerAscii);
  return lowered;
}

// "[userinfo@]host[:port]" as the address names it.
std::string Authority(const AddressParts& parts) {
  std::string authority;
  if (parts.userinfo) authority.append(parts.userinfo->View()).append("@");
  authority.append(parts.host.View());
  if (parts.port) authority.append(":").append(parts.port->View());
  return authority;
}

bool IsWebScheme(std::string_view scheme) {
  return EqualsIgnoringAsciiCase(scheme, "http") || EqualsIgnoringAsciiCase(scheme, "https");
}

// The value of a quoted attribute or argument that starts at `at` (after
// blanks): the text between the quote found there and the same quote again.
std::optional<std::string_view> QuotedAt(std::string_view text, size_t at) {
  while (at < text.size() && IsBlank(text[at], BlankSet::kAsciiWhitespace)) ++at;
  if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return std::nullopt;
  // The closing quote must be the same character as the opening one, so "it's" in double quotes
  // gives it's. Without a closing quote there is no value.
  const size_t end = text.find(text[at], at + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return text.substr(at + 1, end - at - 1);
}

// A meta refresh's content "0;URL='target'" (or URL=target, or without the
// delay): the address after "url=", its quotes removed.
std::optional<std::string_view> MetaRefreshTarget(std::string_view page, std::string_view lowered) {
  const size_t refresh = lowered.find("http-equiv=\"refresh\"");
  const size_t alternative = lowered.find("http-equiv=refresh");
  // npos is the largest size_t, so the minimum is the earlier match, or npos when neither spelling
  // occurs.
  const size_t meta = std::min(refresh, alternative);
  if (meta == std::string_view::npos) return std::nullopt;
  // Goes back to the start of the tag because the content attribute may stand before http-equiv.
  const size_t tag_start = lowered.rfind('<', meta);
  const size_t tag_end = std::min(lowered.find('>', meta), lowered.size());
  const size_t content =
      lowered.find("content=", tag_start == std::string_view::npos ? 0 : tag_start);
  // A "content=" beyond the tag's end belongs to some other element.
  if (content == std::string_view::npos || content > tag_end) return std::nullopt;
  const std::optional<std::string_view> value = QuotedAt(page, content + 8);
  if (!value) return std::nullopt;
  const size_t url = Lowered(*value).find("url=");
  if (url == std::string_view::npos) return std::nullopt;
  std::string_view target = TrimBlanks(value->substr(url + 4), BlankSet::kAsciiWhitespace);
  // The size test keeps a lone quote from being taken as both the opening and the closing one.
  if (target.size() >= 2 && (target.front() == '\'' || target.front() == '"') &&
      target.back() == target.front()) {
    target = target.substr(1, target.size() - 2);
  }
  return target;
}

std::optional<std::string_view> LocationReplaceTarget(std::string_view page) {
  constexpr std::string_view kCall = "location.replace(";
  const size_t call = page.find(kCall);
  if (call == std::string_view::npos) return std::nullopt;
  return QuotedAt(page, call + kCall.size());
}

bool IsSchemeByte(char c, bool first) {
  return IsAsciiLetter(c) || (!first && (IsAsciiDigit(c) || c == '+' || c == '-' || c == '.'));
}

// The scheme an address names before its first ":", "://" or not; empty
// when the bytes before it are not a scheme.
std::string_view SchemeOf(std::string_view address) {
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  for (size_t i = 0; i < colon; ++i) {
    // A relative address such as "/go?to=a:b" has a colon too, but its "/" cannot be part of a
    // scheme, so it is not mistaken for one.
    if (!IsSchemeByte(address[i], i == 0)) return {};
  }
  return address.substr(0, colon);
}

std::string_view WithoutFragment(std::string_view address) {
  // Without a "#", find gives npos and substr returns the whole address.
  return address.substr(0, address.find('#'));
}

bool HasNonAscii(std::string_view text) {
  return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The engine sends its pages in UTF-8, but a page from elsewhere may be GBK,
// whose title the UTF-8 reading would miss.
std::optional<VerificationMark> PageMark(std::string_view body) {
  std::optional<VerificationMark> mark = FindVerificationPage(body);
  // Tried when the first reading finds nothing and the body has bytes above ASCII; a pure ASCII
  // body reads the same either way, so a second pass would gain nothing.
  if (!mark && HasNonAscii(body)) mark = FindVerificationPage(GbkToUtf8(body));
  return mark;
}

LinkAnswer Reason(std::string reason) { return {{}, std::nullopt, std::move(reason)}; }

// "a javascript:", "an about:".
std::string SchemeWithArticle(std::string_view scheme) {
  // The scheme must not be empty, as front() has no meaning then; ResolvedAnswer tests this before
  // the call.
  const char first = LowerAscii(scheme.front());
  const bool vowel = std::string_view("aeiou").find(first) != std::string_view::npos;
  return (vowel ? "an " : "a ") + GbkToUtf8(scheme) + ":";
}

// What the link's reply tells once its target is made absolute.
LinkAnswer ResolvedAnswer(const ByteText& link, ByteText target) {
  // Comes first, so that a redirect to verification is reported as a mark and not as a target or a
  // reason.
  if (std::optional<VerificationMark> mark = FindVerificationRedirect(target)) {
    return {{}, std::move(mark), {}};
  }
  const std::string_view scheme = SchemeOf(target.View());
  // Catches an address such as "javascript:void(0)" before the host test, so the reason can name
  // the scheme.
  if (!scheme.empty() && !IsWebScheme(scheme)) {
    return Reason("the reply points to " + SchemeWithArticle(scheme) + " address, not a web page.");
  }
  const AddressParts parts = ReadAddressParts(target.View());
  if (!IsWebScheme(parts.scheme.View()) || parts.host.IsEmpty()) {
    return Reason("the reply points to " + Quoted(GbkToUtf8(target.View())) +
                  ", an address without a host.");
  }
  if (WithoutFragment(target.View()) == WithoutFragment(link.View())) {
    return Reason("the reply points back to the link itself.");
  }
  return {std::move(target), std::nullopt, {}};
}

}  // namespace

EngineLinks::EngineLinks(const ByteText& engine_prefix)
    : authority_(Authority(ReadFetchAddress(engine_prefix))) {}

bool EngineLinks::IsLink(const ByteText& url) const { return IsAddress(url, "/link?url="); }

bool EngineLinks::IsAdLink(const ByteText& url) const { return IsAddress(url, "/baidu.php?url="); }

// Whether `url` is an http or https address on the engine's authority whose
// path and query start with `path` (letter case aside).
bool EngineLinks::IsAddress(const ByteText& url, std::string_view path) const {
  // Without this test an empty engine address would match a URL whose own authority is empty.
  if (authority_.empty()) return false;
  const AddressParts link = ReadAddressParts(url.View());
  return IsWebScheme(link.scheme.View()) && EqualsIgnoringAsciiCase(Authority(link), authority_) &&
         StartsWithIgnoringAsciiCase(link.rest.View(), path);
}

bool IsEngineLink(const ByteText& url, const ByteText& engine_prefix) {
  return EngineLinks(engine_prefix).IsLink(url);
}

bool IsEngineAdLink(const ByteText& url, const ByteText& engine_prefix) {
  return EngineLinks(engine_prefix).IsAdLink(url);
}

ByteText AttributeAddress(const ByteText& gbk) {
  return ByteText(DecodeCharacterReferencesInGbk(gbk.View()));
}

std::optional<ByteText> LinkTarget(const Reply& reply) {
  const int32_t code = reply.status.code;
  // A Location field wins whatever the status code, even over a class 2 page with a refresh of its
  // own.
  if (!reply.fields.location.IsEmpty()) return reply.fields.location;
  if (code / 100 != 2) return std::nullopt;
  const std::string_view page = reply.body.View();
  const std::string lowered = Lowered(page);
  const std::optional<std::string_view> refresh = MetaRefreshTarget(page, lowered);
  // The refresh address comes from an HTML attribute, so its character references are decoded; the
  // script argument below is used as it stands. An empty refresh address falls through to the
  // script.
  if (refresh && !refresh->empty()) return AttributeAddress(ByteText(*refresh));
  const std::optional<std::string_view> replaced = LocationReplaceTarget(page);
  if (!replaced || replaced->empty()) return std::nullopt;
  return ByteText(*replaced);
}

LinkAnswer ReadLinkAnswer(const ByteText& link, const Reply& reply) {
  if (reply.status.code / 100 == 2) {
    // Must precede the search for a target: a verification page that also names an address would
    // otherwise pass as an ordinary answer.
    if (std::optional<VerificationMark> mark = PageMark(reply.body.View())) {
      return {{}, std::move(mark), {}};
    }
  }
  const std::optional<ByteText> named = LinkTarget(reply);
  if (!named) {
    return Reason("the reply (" + GbkToUtf8(reply.status.reply_text.View()) + ") names no target.");
  }
  // The address may be relative, so it is resolved against the link that was asked before it is
  // judged.
  return ResolvedAnswer(link, ResolveReference(link, *named));
}

}  // namespace jichuan
