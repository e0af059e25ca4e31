/*
 * Opens a shared library with dlopen and finds its functions with dlsym, turning a failure of
 * either into a StoreFailure with the loader's reason.
 */
#include "store/library_on_demand.h"

#include <dlfcn.h>

#include "store/store_failure.h"

namespace jichuan {

StoreLibrary::StoreLibrary(std::string_view file_name, std::string_view what)
    : file_name_(file_name), what_(what) {
  // RTLD_NOW resolves the library's functions here, so a missing one fails the open.
  handle_ = dlopen(file_name_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) FailToLoad(dlerror());
}

void* StoreLibrary::Symbol(const char* name) const {
  void* const found = dlsym(handle_, name);
  if (found == nullptr) FailToLoad(dlerror());
  return found;
}

void StoreLibrary::FailToLoad(const char* reason) const {
  throw StoreFailure("jichuan-search: cannot use the store: " + what_ + " (" + file_name_ +
                     ") could not be loaded: " + (reason != nullptr ? reason : "no reason given"));
}

}  // namespace jichuan
