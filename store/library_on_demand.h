// A library an engine of the store loads the first time it is used, so that
// runs without such a store never map it nor pay for its relocations (Linux).
#pragma once

#include <string>
#include <string_view>

namespace jichuan {

// A shared library opened for the store. It stays loaded until the process
// ends: connections may be closed as late as static destruction.
class StoreLibrary {
 public:
  // Opens `file_name`. Throws StoreFailure naming it as `what` (a reader's
  // name for it: "SQLite") with the loader's reason:
  //   "jichuan-search: cannot use the store: SQLite (libsqlite3.so.0) could
  //    not be loaded: libsqlite3.so.0: cannot open shared object file: ..."
  StoreLibrary(std::string_view file_name, std::string_view what);

  // Sets `function` to the library's function `name`; throws StoreFailure as
  // the constructor does when the library has none of that name.
  template <typename Function>
  void Find(const char* name, Function& function) const {
    function = reinterpret_cast<Function>(Symbol(name));
  }

 private:
  void* Symbol(const char* name) const;
  [[noreturn]] void FailToLoad(const char* reason) const;

  std::string file_name_;
  std::string what_;
  void* handle_ = nullptr;
};

}  // namespace jichuan
