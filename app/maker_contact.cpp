/*
 * Serves the maker's contact details from string macros, building the site address as GBK from the
 * host.
 */
#include "app/maker_contact.h"

#include "app/gbk_qstring.h"

namespace jichuan {

QString MakerHost() { return QStringLiteral(JICHUAN_MAKER_HOST); }

ByteText MakerSiteAddress() { return "http://" + FromDisplayText(MakerHost()); }

QString MakerMessengerNumber() { return QStringLiteral(JICHUAN_MAKER_MESSENGER_NUMBER); }

}  // namespace jichuan
