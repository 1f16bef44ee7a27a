#pragma once

// Libraries that only some inputs need are opened when first needed instead of being linked into
// the program, so that every other command starts without loading them and their dependencies.

#include <expected>
#include <string>
#include <utility>
#include "platform/forward_error.hpp"

namespace norvex::platform {

// A shared library opened by name (its run-time name, such as "libz.so.1") with every symbol
// bound at once. It stays open for the rest of the process: what it registered on loading (types,
// handlers) may be in use anywhere, so it is never unloaded.
class SharedLibrary {
 public:
  // The loader's own text when the library or one of its dependencies cannot be loaded.
  static std::expected<SharedLibrary, std::string> open(const char* name);

  // The address of a function or object the library or its dependencies define; the loader's
  // text when none is found.
  std::expected<void*, std::string> symbol(const char* name) const;

  // The function `name`, as the type of the declaration the caller compiled against.
  template <class Function>
  std::expected<Function*, std::string> function(const char* name) const {
    auto found = symbol(name);
    if (!found) return platform::forward_error(found);
    return reinterpret_cast<Function*>(*found);
  }

  // Sets `out` to the function `name` for a caller binding a table of them: once one is not
  // found, `error` holds the loader's text and the later ones are left unset.
  template <class Function>
  void bind(const char* name, Function*& out, std::string& error) const {
    if (!error.empty()) return;
    auto found = function<Function>(name);
    if (!found) {
      error = std::move(found.error());
      return;
    }
    out = *found;
  }

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
};

}  // namespace norvex::platform
