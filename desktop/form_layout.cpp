/*
 * Supplies the window's captions as GBK bytes, converted from UTF-8 literals at each call.
 */
#include "desktop/form_layout.h"

#include "desktop/maker_contact.h"
#include "search/code_page.h"

namespace jichuan {
namespace {

ByteText Gbk(std::string_view utf8) { return ByteText(Utf8ToGbk(utf8)); }

}  // namespace

ByteText WindowCaption() { return Gbk("霁川商业情报搜集系统"); }
ByteText KeywordLabelCaption() { return Gbk("关键词："); }
ByteText FetchButtonCaption() { return Gbk("抓取最新情报"); }
ByteText TitleColumnCaption() { return Gbk("标题"); }
// ASCII bytes are the same in GBK, so this needs no conversion.
ByteText UrlColumnCaption() { return "URL"; }
ByteText SupportLineCaption() { return Gbk("如遇软件问题请进官网："); }
// The number is appended unconverted, which holds for plain digits.
ByteText ContactLineCaption() { return Gbk("，或加QQ：") + MakerMessengerNumber(); }
ByteText KeywordImeName() { return Gbk("中文(简体) - 手心输入法"); }

}  // namespace jichuan
