/*
 * Takes the last component of the running executable's path, converts it to GBK and lets
 * TitleFromFileName derive the title.
 */
#include "app/application_title.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "app/gbk_qstring.h"

namespace jichuan {

ByteText ApplicationTitle() {
  if (QCoreApplication::instance() == nullptr) return ByteText();
  const QString file_name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  return TitleFromFileName(FromDisplayText(file_name));
}

}  // namespace jichuan
