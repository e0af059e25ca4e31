// Where jichuan-search keeps its store when none is named.
#pragma once

#include <string>

namespace jichuan {

// The store used when none is named, as a UTF-8 path:
// $XDG_DATA_HOME/jichuan/store.sqlite ($HOME/.local/share/jichuan/store.sqlite
// when XDG_DATA_HOME is unset, empty or not absolute) on Linux,
// %LOCALAPPDATA%\jichuan\store.sqlite on Windows. Its folder is made when
// missing, the folders above it too. Throws StoreFailure (store_failure.h)
// when no variable gives an absolute place, or naming the folder when it
// cannot be made.
//   XDG_DATA_HOME=/d           -> "/d/jichuan/store.sqlite"
//   XDG_DATA_HOME=d, HOME=/h   -> "/h/.local/share/jichuan/store.sqlite"
std::string UsersOwnStorePath();

}  // namespace jichuan
