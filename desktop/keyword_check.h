// The keyword box's text before a search. The engine is asked in GBK, where a
// character GBK cannot hold would go out as "?" and ask for another search:
// such a keyword is refused, naming the character, before anything is asked.
#pragma once

#include <string_view>

#include "search/failure.h"

namespace jichuan {

// The keyword holds a character GBK cannot hold. The message names it by its
// code point (CodePointName), in the window's words, and ends without a stop,
// which the error box adds:
//   U+D55C -> "关键词中的字符 U+D55C 不在 GBK 编码之内，无法发送给百度，请删去或换用其他字词"
class UnsendableKeywordFailure : public Failure {
 public:
  explicit UnsendableKeywordFailure(char32_t code_point);
  char32_t CodePoint() const { return code_point_; }

 private:
  char32_t code_point_;
};

// Throws UnsendableKeywordFailure for the first character of `box_text`, the
// keyword box's text as UTF-16 units, that GBK cannot hold
// (FirstCodePointGbkLacks); returns when every character can be sent.
//   u"西昌 ip" -> returns;  u"a한b" -> U+D55C;  u"\U0001F600" -> U+1F600
void CheckKeywordSendable(std::u16string_view box_text);

}  // namespace jichuan
