#include "app/url_opener.h"

#include <QProcess>
#include <QStringList>
#include <string_view>
#include <utility>

#include "app/gbk_qstring.h"

#ifdef _WIN32
#include <shellapi.h>
#include <windows.h>
#endif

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

// The text goes to the desktop as it stands, converted from GBK and nothing
// else. No address parser sees it on the way: one would lower-case the host,
// turn a Chinese host into its xn-- form and rewrite stray "%" signs.
void OpenWithDesktop(const ByteText& address) {
  const QString text = ToDisplayText(address);
#ifdef _WIN32
  ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(text.utf16()), nullptr, nullptr,
                SW_SHOWNORMAL);
#else
  // The freedesktop.org opener hands the text to the desktop's default handler.
  QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{text});
#endif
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
