#include "core/file_extension.hpp"

#include <string>

#include "core/unicode_text.hpp"

namespace norvex::core {

bool has_extension_ignore_case(const std::filesystem::path& path, std::string_view extension) {
  // The final component as the path's own text gives it; a trailing separator leaves none.
  const std::string& text = path.native();
  std::size_t slash = text.find_last_of('/');
  std::string_view name = slash == std::string::npos ? std::string_view(text) : std::string_view(text).substr(slash + 1);
  if (name.empty() || name == ".." || name == ".") return false;
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view ext = name.substr(dot + 1);
  return is_valid_utf8(ext) && ascii_equal_ignore_case(ext, extension);
}

}  // namespace norvex::core
