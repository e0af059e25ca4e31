// Signs that the engine answered a search with its verification page instead
// of results: the marks of a redirect's Location and of a page, kept in one
// table each, and the failure a run raises when its page is such a page.
#pragma once

#include <optional>
#include <string_view>

#include "search/byte_text.h"
#include "search/failure.h"

namespace jichuan {

// One mark that was seen: what kind of thing showed it ("Location",
// "page title", "page marker") and the text seen there (GBK).
struct VerificationMark {
  std::string_view kind;
  ByteText seen;
  friend bool operator==(const VerificationMark&, const VerificationMark&) = default;
};

// The mark of a redirect's Location, or nothing. A Location is marked when its
// host (as ReadAddressParts reads it, letter case aside) is the verification
// host wappass.baidu.com, or when its path holds /static/captcha/.
// The whole Location is what was seen.
//   "https://wappass.baidu.com/static/captcha/tuxing.html?x=1" -> marked
//   "http://www.baidu.com/s?wd=wappass.baidu.com"              -> nothing
std::optional<VerificationMark> FindVerificationRedirect(const ByteText& location);

// The mark of a page body as it arrives (UTF-8), or nothing. Only a page with
// no result block ("<h3 ") can be one; of those, a page whose title element
// holds just "百度安全验证" (blanks around it aside) is marked by its title,
// and one that carries the verification form's script or the captcha path is
// marked by that marker. The text seen is given in GBK.
std::optional<VerificationMark> FindVerificationPage(std::string_view utf8_body);

// A search answered with the verification page: no rows were had. The message
// is "百度返回了安全验证页面，没有取得搜索结果，请稍后再试", so that the box,
// which adds its full stop, shows one stop; the mark says what showed it.
class VerificationPageFailure : public Failure {
 public:
  explicit VerificationPageFailure(VerificationMark mark);
  const VerificationMark& Mark() const { return mark_; }

 private:
  VerificationMark mark_;
};

}  // namespace jichuan
