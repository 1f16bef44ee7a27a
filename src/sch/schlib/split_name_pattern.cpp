/*
 * Expands a pattern in one pass from left to right, stopping at the first malformed brace, and
 * judges separately whether a name can stand as a single path component.
 */
#include "sch/schlib/split_name_pattern.hpp"

namespace norvex::sch::schlib {

std::expected<std::string, std::string_view> expand_split_name_pattern(std::string_view pattern,
                                                                       std::string_view symbol_name) {
  std::string out;
  bool expanded = false;
  std::size_t i = 0;
  // Braces are ASCII, so walking the UTF-8 bytes treats every other character as a whole.
  while (i < pattern.size()) {
    const char c = pattern[i];
    // A doubled brace is tried before a field. For "{{{symbol_name}}}" and R1 the first two braces
    // give "{", the third opens the field, which gives "R1", and the last two give "}".
    if (c == '{') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
        out.push_back('{');
        i += 2;
        continue;
      }
      const std::size_t close = pattern.find('}', i + 1);
      if (close == std::string_view::npos) return std::unexpected("name pattern has an unterminated field");
      const std::string_view field = pattern.substr(i + 1, close - i - 1);
      if (field != "symbol_name" && field != "symbol_name:") {
        return std::unexpected("name pattern permits only a plain symbol_name field");
      }
      if (expanded) return std::unexpected("name pattern permits at most one symbol_name field");
      // The name is appended without being scanned, so braces inside it stay as they are.
      out.append(symbol_name);
      expanded = true;
      i = close + 1;
    } else if (c == '}') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
        out.push_back('}');
        i += 2;
        continue;
      }
      return std::unexpected("name pattern has an unmatched closing brace");
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

// Only a letter before the colon counts as a drive, so "1:x" passes while "z:" does not. Dots are
// refused only as the exact names "." and "..", so "..." passes.
bool is_relative_basename(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\") != std::string_view::npos) return false;
  const auto is_ascii_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.size() >= 2 && name[1] == ':' && is_ascii_letter(name[0])) return false;
  return true;
}

}  // namespace norvex::sch::schlib
