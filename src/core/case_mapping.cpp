/*
 * Changes and compares letter case in UTF-8 text under several rule sets that give different
 * answers and so are not interchangeable. Some functions read tables fixed to a named Unicode
 * version; the others ask the ICU library, whose answers follow the data it carries. The loops
 * written here settle ASCII by arithmetic and decode only other characters, while the comparisons
 * walk both texts in step and build no mapped copy.
 */
#include "core/case_mapping.hpp"

#include "core/lowercase_text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "core/unicode_text.hpp"
#include "core/checked_reserve.hpp"

namespace norvex::core {

using unicode_tables::FullCaseMapping;

char32_t simple_uppercase_char(char32_t c) {
  if (c == 0x0131 || c == 0x017F) return c;
  return unicode_tables::simple_uppercase_15_1(c);
}

char32_t simple_uppercase_char(char32_t c, SimpleUppercaseRule rule) {
  switch (rule) {
    case SimpleUppercaseRule::Unicode15_1: return simple_uppercase_char(c);
    case SimpleUppercaseRule::Unicode16_0: return unicode_tables::simple_uppercase_16_0(c);
  }
  return c;
}

namespace {

char ascii_upper_char(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string simple_uppercase_text(std::string_view text, SimpleUppercaseRule rule) {
  std::string out;
  // The size is only an estimate, since a mapping can change the byte length: U+0250 takes two
  // bytes and its capital U+2C6F three.
  core::reserve_bounded(out, text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      out.push_back(ascii_upper_char(text[pos++]));
      continue;
    }
    append_utf8(out, simple_uppercase_char(next_code_point(text, pos), rule));
  }
  return out;
}

// Gives the answer of comparing two `simple_uppercase_text` results, but stops at the first
// difference. The byte lengths can't be compared up front, because equal texts may differ in them.
bool same_simple_uppercase(std::string_view a, std::string_view b, SimpleUppercaseRule rule) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    // Plain letters and digits, the whole of nearly every name, need no decoding.
    if (static_cast<unsigned char>(a[i]) < 0x80 && static_cast<unsigned char>(b[j]) < 0x80) {
      if (ascii_upper_char(a[i++]) != ascii_upper_char(b[j++])) return false;
      continue;
    }
    if (simple_uppercase_char(next_code_point(a, i), rule) != simple_uppercase_char(next_code_point(b, j), rule)) {
      return false;
    }
  }
  // Both texts must be used up together: "ab" against "abc" leaves the loop with no difference
  // found, yet is unequal.
  return i == a.size() && j == b.size();
}

// Works on one UTF-16 unit, so half of a surrogate pair comes back unchanged, as does a unit whose
// lowercase lies above 0xFFFF and would not fit.
char16_t simple_lowercase_unit(char16_t unit) {
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
  const char32_t lower = unicode_tables::simple_lowercase_15_1(unit);
  return lower <= 0xFFFF ? static_cast<char16_t>(lower) : unit;
}

namespace {

// Characters that newer case data would fold keep their form, so that a key stays what it was
// when it was first written; the Cherokee capitals fold to themselves, not to their small forms.
bool keeps_form_when_folded(char32_t c) {
  return c == 0xA7CE || c == 0xA7D2 || c == 0xA7D4 || (c >= 0x16EA0 && c <= 0x16EB8) || (c >= 0x13A0 && c <= 0x13F5);
}

}  // namespace

FullCaseMapping identity_case_fold_16_0(char32_t c) {
  // This has to come before the lowercase fallback. A Cherokee capital folds to itself, so the
  // fallback would turn it into its small letter, while the small letter folds to the capital: the
  // two would swap and never compare equal.
  if (keeps_form_when_folded(c)) return FullCaseMapping{{c, 0, 0}, 1};
  const FullCaseMapping folded = unicode_tables::full_case_fold_16_0(c);
  // A character without a folding entry folds to itself; it then takes its lowercase mapping.
  if (folded.length == 1 && folded.chars[0] == c) return unicode_tables::full_lowercase_16_0(c);
  return folded;
}

// Each character is mapped without sight of its neighbours, so a capital sigma gives the same
// small sigma at the end of a word as inside it. One character may become several: U+0130 gives i
// and a combining dot.
std::string full_lowercase_text_16_0(std::string_view text) {
  std::string out;
  core::reserve_bounded(out, text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const FullCaseMapping lower = unicode_tables::full_lowercase_16_0(next_code_point(text, pos));
    for (char32_t c : lower.view()) append_utf8(out, c);
  }
  return out;
}

// Uses the 10.0 folding table alone, without the kept forms or lowercase fallback of
// `identity_case_fold_16_0`, so keys made by the two must not be mixed. A sharp s becomes "ss".
std::string case_fold_text(std::string_view text) {
  std::string out;
  core::reserve_bounded(out, text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte));
      ++pos;
      continue;
    }
    const FullCaseMapping folded = unicode_tables::full_case_fold_10_0(next_code_point(text, pos));
    for (char32_t c : folded.view()) append_utf8(out, c);
  }
  return out;
}

namespace {

// ICU counts in 32-bit signed integers, so the text's size must fit in one. Ill-formed bytes turn
// into U+FFFD here and do not survive the way back.
icu::UnicodeString to_unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string from_unicode(const icu::UnicodeString& u) {
  std::string out;
  u.toUTF8String(out);
  return out;
}

// Asks for the full uppercase and accepts it only when it is a single UTF-16 unit. Sharp s gives
// "SS", two units, and is therefore kept, as is a character whose capital lies beyond the BMP.
char32_t compute_single_bmp_uppercase(char32_t c) {
  char16_t in[2];
  std::int32_t in_length = 0;
  if (c <= 0xFFFF) {
    in[in_length++] = static_cast<char16_t>(c);
  } else {
    in[in_length++] = static_cast<char16_t>(U16_LEAD(c));
    in[in_length++] = static_cast<char16_t>(U16_TRAIL(c));
  }
  char16_t out[8];
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t n = u_strToUpper(out, 8, in, in_length, "", &status);
  if (U_FAILURE(status) || n != 1 || U16_IS_SURROGATE(out[0])) return c;
  return out[0];
}

// The mapping of every BMP character, computed once: path lookups fold every character.
const std::array<char16_t, 0x10000>& bmp_upper_table() {
  // Initialization of a local static runs once even when several threads arrive together. The
  // table takes 128 KiB, so it is built on the heap and not on the caller's stack.
  static const std::unique_ptr<std::array<char16_t, 0x10000>> table = [] {
    auto t = std::make_unique<std::array<char16_t, 0x10000>>();
    for (char32_t c = 0; c < 0x10000; ++c) {
      (*t)[c] = (c >= 0xD800 && c <= 0xDFFF) ? static_cast<char16_t>(c)
                                             : static_cast<char16_t>(compute_single_bmp_uppercase(c));
    }
    return t;
  }();
  return *table;
}

// Whether two texts are equal character by character after `map` of each. Two ASCII characters
// are compared by `ascii_map`, what `map` gives for them; a character beyond ASCII can map to an
// ASCII letter (the Kelvin sign to k), so it is mapped whole with whatever it meets.
template <class Map, class AsciiMap>
bool equal_mapped(std::string_view a, std::string_view b, Map map, AsciiMap ascii_map) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[j]);
    if (x < 0x80 && y < 0x80) {
      if (x != y && ascii_map(x) != ascii_map(y)) return false;
      ++i;
      ++j;
      continue;
    }
    const char32_t ca = next_code_point(a, i);
    const char32_t cb = next_code_point(b, j);
    // Equal characters need no mapping, so the two lookups are paid only where the texts differ.
    if (ca == cb) continue;
    if (map(static_cast<UChar32>(ca)) != map(static_cast<UChar32>(cb))) return false;
  }
  return i == a.size() && j == b.size();
}

}  // namespace

std::string full_lowercase_system(std::string_view text) {
  if (is_ascii_text(text)) return ascii_lower(text);
  icu::UnicodeString u = to_unicode(text);
  u.toLower(icu::Locale::getRoot());
  return from_unicode(u);
}

std::string full_uppercase_system(std::string_view text) {
  return from_unicode(to_unicode(text).toUpper(icu::Locale::getRoot()));
}

std::string full_case_fold_system(std::string_view text) {
  return from_unicode(to_unicode(text).foldCase(U_FOLD_CASE_DEFAULT));
}

std::string simple_case_fold_system(std::string_view text) {
  std::string out;
  core::reserve_bounded(out, text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = next_code_point(text, pos);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
      continue;
    }
    // The one-character folding also holds the simple mappings of characters that have a
    // full (longer) one; those characters keep their own form.
    char32_t folded = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
    // Capital sharp s (U+1E9E) shows the case: its one-character folding is U+00DF, but its full
    // folding is "ss", two characters, so it stays U+1E9E. The costlier full folding is made only
    // when the simple one changed something.
    if (folded != c && icu::UnicodeString(static_cast<UChar32>(c)).foldCase(U_FOLD_CASE_DEFAULT).countChar32() != 1) {
      folded = c;
    }
    append_utf8(out, folded);
  }
  return out;
}

char32_t single_bmp_uppercase_system(char32_t c) {
  if (c < 0x10000) return bmp_upper_table()[c];
  return compute_single_bmp_uppercase(c);
}

// Folds to uppercase with mappings that yield one UTF-16 unit, and copies whatever has no such
// mapping byte for byte.
std::string fold_compound_path(std::string_view path) {
  std::string out(path);
  if (is_ascii_text(path)) {
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }
  out.clear();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(path.data());
  const auto length = static_cast<std::int32_t>(path.size());
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    if (bytes[i] < 0x80) {
      const char c = static_cast<char>(bytes[i++]);
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
      continue;
    }
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    // `U8_NEXT` reports an ill-formed sequence as a negative value, which must not reach the
    // lookup. The 0 is a filler: the next test copies the original bytes from `start` to `i`, so
    // names with different bad bytes stay different.
    const char32_t upper = c < 0 ? 0 : single_bmp_uppercase_system(static_cast<char32_t>(c));
    if (c < 0 || upper == static_cast<char32_t>(c)) {
      out.append(path.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    } else {
      append_utf8(out, upper);
    }
  }
  return out;
}

// Compares by simple lowercase, one character to one, so sharp s does not equal "ss". The Kelvin
// sign equals k, but dotless i does not equal i.
bool eq_ignore_case(std::string_view a, std::string_view b) {
  return equal_mapped(a, b, u_tolower, [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; });
}

bool eq_after_simple_uppercase_system(std::string_view a, std::string_view b) {
  return equal_mapped(a, b, u_toupper, [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; });
}

}  // namespace norvex::core
