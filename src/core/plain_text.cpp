#include "core/plain_text.hpp"

#include "core/checked_reserve.hpp"

namespace norvex::core {

std::string normalize_line_breaks(std::string_view text) {
  std::string out;
  core::reserve_bounded(out, text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace norvex::core
