#pragma once

#include <initializer_list>
#include <string>

namespace norvex::sch::testing {

// Byte strings written in tests as lists of byte values: Bytes{0x78, 0x9C, 0x03}.
struct Bytes : std::string {
  Bytes() = default;
  Bytes(std::initializer_list<int> values) {
    for (int v : values) push_back(static_cast<char>(v));
  }
  Bytes(std::string bytes) : std::string(std::move(bytes)) {}
  Bytes(const char* text) : std::string(text) {}
  template <class It>
  Bytes(It first, It last) : std::string(first, last) {}
};

}  // namespace norvex::sch::testing
