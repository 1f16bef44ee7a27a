/*
 * Matches a key against a stem without regard to ASCII case and reads the decimal digits behind it
 * into a number. The same comparison finds the prefix to strip. Whatever follows the stem is
 * checked character by character, so one stray character rejects the key.
 */
#include "sch/kind_fields/indexed_keys.hpp"

#include <cstddef>

namespace norvex::sch {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_ignore_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ascii_lower(text[i]) != ascii_lower(prefix[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<IndexedKeyMatch> match_indexed_key(std::string_view key, std::string_view stem,
                                                 bool allow_plus) {
  if (!starts_with_ignore_case(key, stem)) return std::nullopt;
  std::string_view digits = key.substr(stem.size());
  if (allow_plus && !digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  IndexedKeyMatch match;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since the product would wrap: 1844674407370955161 followed by 5
    // still fits, followed by 6 it sets overflow. The loop goes on, so a later non-digit still
    // rejects the key.
    if (match.index > (UINT64_MAX - digit) / 10) match.overflow = true;
    if (!match.overflow) match.index = match.index * 10 + digit;
  }
  return match;
}

std::string_view strip_utf8_prefix_ignore_case(std::string_view key) {
  constexpr std::string_view kPrefix = "%UTF8%";
  if (starts_with_ignore_case(key, kPrefix)) key.remove_prefix(kPrefix.size());
  return key;
}

}  // namespace norvex::sch
