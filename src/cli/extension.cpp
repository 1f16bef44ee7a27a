/*
 * Tells whether the last component of a path has a given extension, ignoring case for ASCII
 * letters only. The extension is passed without its dot, and lengths must agree before the bytes
 * are compared.
 */
#include "cli/extension.hpp"

#include <unicode/utf8.h>

#include <string>

namespace norvex::cli {

namespace {

bool is_valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  int32_t i = 0;
  const int32_t n = static_cast<int32_t>(s.size());
  while (i < n) {
    UChar32 c;
    // Moves i past one code point; an ill-formed sequence gives a negative c.
    U8_NEXT(p, i, n, c);
    if (c < 0) return false;
  }
  return true;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool has_extension_ignore_case(const std::filesystem::path& path, std::string_view extension) {
  // The final component as the path's own text gives it; a trailing separator leaves none.
  const std::string& text = path.native();
  std::size_t slash = text.find_last_of('/');
  std::string_view name = slash == std::string::npos ? std::string_view(text) : std::string_view(text).substr(slash + 1);
  if (name.empty() || name == ".." || name == ".") return false;
  std::size_t dot = name.rfind('.');
  // A dot in first place starts a hidden name: ".SchDoc" has no extension, while "a.b.SchDoc" has
  // "SchDoc".
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view ext = name.substr(dot + 1);
  if (!is_valid_utf8(ext) || ext.size() != extension.size()) return false;
  for (std::size_t i = 0; i < ext.size(); ++i) {
    if (ascii_lower(ext[i]) != ascii_lower(extension[i])) return false;
  }
  return true;
}

}  // namespace norvex::cli
