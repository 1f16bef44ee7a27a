#pragma once

// How the font resolver compares family names: every comparison of a requested family with a
// stored name goes through font_name_key, so that quoting, spacing and case never decide.

#include <string>
#include <string_view>

namespace norvex::text::font_resolver {

// Trimmed of Unicode white space, then of every leading and trailing quote (double or single,
// any number, any mix), and inner runs of white space joined by single blanks. Case is kept.
std::string normalize_font_name(std::string_view name);
// normalize_font_name, then full Unicode lower-casing.
std::string font_name_key(std::string_view name);

struct StyleWords {
  bool bold = false;
  bool italic = false;
  friend bool operator==(const StyleWords&, const StyleWords&) = default;
};
// Whether a family name carries a bold-like or an italic-like word ("Arial-Bold" does,
// "ArialBold" does not: words match whole, "_" and "-" separate words).
StyleWords font_style_words(std::string_view name);

}  // namespace norvex::text::font_resolver
