#include "app/url_opener.h"

#include <QProcess>
#include <QStringList>
#include <utility>

#include "app/gbk_qstring.h"
#include "desktop/replaceable_call.h"

namespace jichuan {
namespace {

void OpenWithDesktop(const ByteText& address) {
  // The freedesktop.org opener hands the text to the desktop's default
  // handler, unparsed, so no address normalisation happens on the way.
  QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{ToDisplayText(address)});
}

ReplaceableCall<UrlOpenerFunction>& CurrentOpener() {
  static ReplaceableCall<UrlOpenerFunction> opener(OpenWithDesktop);
  return opener;
}

}  // namespace

UrlOpenerFunction ReplaceUrlOpener(UrlOpenerFunction opener) {
  return CurrentOpener().Replace(std::move(opener));
}

void OpenWebAddress(const ByteText& text) {
  if (IsWebAddress(text)) CurrentOpener()(text);
}

}  // namespace jichuan
