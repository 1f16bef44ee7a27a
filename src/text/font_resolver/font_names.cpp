/*
 * Brings font names into a form that can be compared and finds style words in them. Normalizing
 * strips outer blanks and quotes, splits the rest into words and joins them with single blanks;
 * the key lower-cases that result, and the style check splits it again after turning separators
 * into blanks. No state is kept between calls.
 */
#include "text/font_resolver/font_names.hpp"

#include <array>
#include <vector>

#include "core/lowercase_text.hpp"
#include "core/unicode_text.hpp"

namespace norvex::text::font_resolver {

namespace {

// Splits at runs of Unicode white space.
std::vector<std::string_view> words_of(std::string_view text) {
  // The words are views into the text, which must outlive them.
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  std::size_t word_start = std::string_view::npos;
  while (pos < text.size()) {
    // Decoding moves pos past the character, so its start is kept: a word ends where the blank
    // begins.
    const std::size_t at = pos;
    const char32_t c = core::next_code_point(text, pos);
    if (core::is_unicode_white_space(c)) {
      if (word_start != std::string_view::npos) words.push_back(text.substr(word_start, at - word_start));
      word_start = std::string_view::npos;
    } else if (word_start == std::string_view::npos) {
      word_start = at;
    }
  }
  if (word_start != std::string_view::npos) words.push_back(text.substr(word_start));
  return words;
}

}  // namespace

std::string normalize_font_name(std::string_view name) {
  // Outer blanks go first, as they would hide the quotes. Blanks just inside the quotes, as in "\"
  // Arial \"", are dropped by the split below.
  std::string_view text = core::trim_unicode_white_space(name);
  while (!text.empty() && (text.front() == '"' || text.front() == '\'')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '"' || text.back() == '\'')) text.remove_suffix(1);
  std::string out;
  for (std::string_view word : words_of(text)) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

std::string font_name_key(std::string_view name) { return core::full_lowercase_text_16_0(normalize_font_name(name)); }

StyleWords font_style_words(std::string_view name) {
  std::string lowered = core::full_lowercase_text_16_0(normalize_font_name(name));
  // Works byte by byte, which UTF-8 allows: no byte of a multi-byte character equals "_" or "-".
  for (char& ch : lowered) {
    if (ch == '_' || ch == '-') ch = ' ';
  }
  static constexpr std::array<std::string_view, 7> kBoldWords{"black",  "bold",     "demibold", "extrabold",
                                                              "heavy",  "semibold", "ultrabold"};
  StyleWords style;
  for (std::string_view word : words_of(lowered)) {
    // "Semi Bold" counts as bold through its second word, while "Bolder" equals no entry.
    for (std::string_view bold : kBoldWords) style.bold = style.bold || word == bold;
    style.italic = style.italic || word == "italic" || word == "oblique";
  }
  return style;
}

}  // namespace norvex::text::font_resolver
