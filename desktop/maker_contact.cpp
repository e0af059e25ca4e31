/*
 * Wraps the build's contact macros; the address is derived from the host, so both agree.
 */
#include "desktop/maker_contact.h"

namespace jichuan {

ByteText MakerHost() { return JICHUAN_MAKER_HOST; }

ByteText MakerSiteAddress() { return "http://" + MakerHost(); }

ByteText MakerMessengerNumber() { return JICHUAN_MAKER_MESSENGER_NUMBER; }

}  // namespace jichuan
