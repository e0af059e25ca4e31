#include "app/url_opener.h"

#include <QProcess>
#include <QStringList>
#include <utility>

#include "app/gbk_qstring.h"

#ifdef _WIN32
#include <shellapi.h>
#include <windows.h>
#endif

namespace jichuan {
namespace {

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

UrlOpenerFunction ReplaceUrlOpener(UrlOpenerFunction opener) {
  return std::exchange(CurrentOpener(), std::move(opener));
}

void OpenWebAddress(const ByteText& text) {
  if (IsWebAddress(text)) CurrentOpener()(text);
}

}  // namespace jichuan
