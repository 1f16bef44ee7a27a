/*
 * Turns paths into display text and file stems, working on the native bytes and replacing
 * ill-formed ones last.
 */
#include "cli/commands/extract/path_text.hpp"

#include "core/unicode_text.hpp"

namespace norvex::cli {

std::string lossy_path_text(const std::filesystem::path& path) { return core::utf8_lossy(path.native()); }

std::string file_stem_text(const std::filesystem::path& path) {
  const std::string& text = path.native();
  // A trailing slash leaves an empty name, so "lib/" has an empty stem, while "a.b.PcbDoc" gives
  // "a.b".
  const std::size_t slash = text.find_last_of('/');
  const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  if (name.empty() || name == "." ) return std::string();
  if (name == "..") return name;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return core::utf8_lossy(name);
  return core::utf8_lossy(name.substr(0, dot));
}

}  // namespace norvex::cli
