#pragma once

#include <cstddef>
#include <string>

namespace norvex::core {

// Where and why strict JSON reading stopped.
struct JsonSyntaxError {
  std::string reason;
  std::size_t line = 0;    // 1-based
  std::size_t column = 0;  // 1-based, in bytes
  std::string message() const;
};

}  // namespace norvex::core
