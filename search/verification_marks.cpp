/*
 * Looks for signs of the engine's verification page in a redirect's address and in a page's body.
 * Each search returns the first mark it finds together with the text that showed it, or nothing,
 * and keeps no state between calls. VerificationPageFailure then carries such a mark beside a
 * fixed message.
 */
#include "search/verification_marks.h"

#include <array>

#include "search/address_parts.h"
#include "search/code_page.h"

namespace jichuan {
namespace {

constexpr std::string_view kVerificationHost = "wappass.baidu.com";
constexpr std::string_view kCaptchaPath = "/static/captcha/";
constexpr std::string_view kVerificationTitle = "百度安全验证";

// Texts that only the verification page carries: its form's script, served
// from the verification host, and the captcha images' path.
constexpr std::array<std::string_view, 2> kPageMarkers = {
    "wappass.baidu.com/static/machine/",
    kCaptchaPath,
};

// The text between the first "<title>" and the "</title>" after it.
std::optional<std::string_view> TitleText(std::string_view page) {
  constexpr std::string_view kOpen = "<title>";
  const size_t open = page.find(kOpen);
  if (open == std::string_view::npos) return std::nullopt;
  const size_t start = open + kOpen.size();
  const size_t close = page.find("</title>", start);
  if (close == std::string_view::npos) return std::nullopt;
  return page.substr(start, close - start);
}

}  // namespace

std::optional<VerificationMark> FindVerificationRedirect(const ByteText& location) {
  const AddressParts parts = ReadAddressParts(location.View());
  const std::string_view path = parts.rest.View();
  // Any query or fragment is cut off before the path is searched, so "/s?wd=/static/captcha/" is
  // searched as "/s" and not marked.
  if (EqualsIgnoringAsciiCase(parts.host.View(), kVerificationHost) ||
      path.substr(0, path.find_first_of("?#")).find(kCaptchaPath) != std::string_view::npos) {
    return VerificationMark{"Location", location};
  }
  return std::nullopt;
}

std::optional<VerificationMark> FindVerificationPage(std::string_view utf8_body) {
  // Checked first, because a results page may quote the marker texts in its own rows.
  if (utf8_body.find("<h3 ") != std::string_view::npos) return std::nullopt;
  const std::optional<std::string_view> title = TitleText(utf8_body);
  if (title && TrimBlanks(ByteText(*title)).View() == kVerificationTitle) {
    return VerificationMark{"page title", ByteText(Utf8ToGbk(kVerificationTitle))};
  }
  for (std::string_view marker : kPageMarkers) {
    if (utf8_body.find(marker) != std::string_view::npos) {
      // The markers are plain ASCII, whose bytes are the same in GBK, so unlike the title they
      // need no conversion.
      return VerificationMark{"page marker", ByteText(marker)};
    }
  }
  return std::nullopt;
}

VerificationPageFailure::VerificationPageFailure(VerificationMark mark)
    : Failure(ByteText(Utf8ToGbk("百度返回了安全验证页面，没有取得搜索结果，请稍后再试"))),
      mark_(std::move(mark)) {}

}  // namespace jichuan
