#include "app/url_opener.h"

#include <QDesktopServices>
#include <QUrl>
#include <string_view>
#include <utility>

#include "app/gbk_qstring.h"

namespace jichuan {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view lower_prefix) {
  if (text.size() < lower_prefix.size()) return false;
  for (size_t i = 0; i < lower_prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_prefix[i]) return false;
  }
  return true;
}

void OpenWithDesktop(const ByteText& address) {
  QDesktopServices::openUrl(QUrl(ToDisplayText(address), QUrl::TolerantMode));
}

UrlOpenerFunction& CurrentOpener() {
  static UrlOpenerFunction opener = OpenWithDesktop;
  return opener;
}

}  // namespace

bool IsWebAddress(const ByteText& text) {
  return StartsWithIgnoringCase(text.View(), "http://") ||
         StartsWithIgnoringCase(text.View(), "https://");
}

UrlOpenerFunction ReplaceUrlOpener(UrlOpenerFunction opener) {
  return std::exchange(CurrentOpener(), std::move(opener));
}

void OpenWebAddress(const ByteText& text) {
  if (IsWebAddress(text)) CurrentOpener()(text);
}

}  // namespace jichuan
