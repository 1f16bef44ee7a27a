#pragma once

#include <string>
#include <utility>

#include "core/error_text.hpp"
#include "platform/os_error.hpp"

namespace norvex::core {

// An error of any component held by a wrapper that does not know its type: it keeps the two
// texts every error offers, taken when the error is wrapped, so that the wrapper reads exactly
// as the error itself would.
struct CarriedError {
  std::string message;
  std::string structured;

  template <class Error>
  static CarriedError of(const Error& error) {
    return {error.message(), error.structured()};
  }
  static CarriedError of(const platform::IoError& error) { return {error.display(), io_error_form(error)}; }
};

}  // namespace norvex::core
