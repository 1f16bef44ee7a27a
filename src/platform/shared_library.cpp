#include "platform/shared_library.hpp"

#include <dlfcn.h>

namespace norvex::platform {

namespace {

// The loader's last error; dlerror() is kept per thread, so a failure on one thread is read there.
std::string last_loader_error(const char* fallback) {
  const char* text = dlerror();
  return text != nullptr ? std::string(text) : std::string(fallback);
}

}  // namespace

std::expected<SharedLibrary, std::string> SharedLibrary::open(const char* name) {
  // Local, so that the library's symbols resolve nothing else the program loads later.
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::unexpected(last_loader_error("shared library cannot be loaded"));
  return SharedLibrary(handle);
}

std::expected<void*, std::string> SharedLibrary::symbol(const char* name) const {
  dlerror();
  void* address = dlsym(handle_, name);
  if (address == nullptr) {
    const char* text = dlerror();
    return std::unexpected(text != nullptr ? std::string(text) : std::string(name) + ": symbol has no address");
  }
  return address;
}

}  // namespace norvex::platform
