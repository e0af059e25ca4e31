/*
 * Turns the first character GBK lacks into a failure whose own message is GBK, which is why the
 * text carries the code point and not the character.
 */
#include "desktop/keyword_check.h"

#include <optional>
#include <string>

#include "search/code_page.h"

namespace jichuan {

UnsendableKeywordFailure::UnsendableKeywordFailure(char32_t code_point)
    : Failure(ByteText(Utf8ToGbk("关键词中的字符 " + CodePointName(code_point) +
                                 " 不在 GBK 编码之内，无法发送给百度，请删去或换用其他字词"))),
      code_point_(code_point) {}

void CheckKeywordSendable(std::u16string_view box_text) {
  if (const std::optional<char32_t> lacked = FirstCodePointGbkLacks(box_text)) {
    throw UnsendableKeywordFailure(*lacked);
  }
}

}  // namespace jichuan
