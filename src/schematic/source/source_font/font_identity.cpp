/*
 * Builds the values by which page fonts are compared and requested: identity keys with an
 * upper-cased family, and range-checked specifications that keep the family's spelling. Both key
 * builders use the same case mapping, so an unnamed, unstyled document font gets the same key as
 * the system font at equal size and rotation.
 */
#include "schematic/source/source_font/font_identity.hpp"

#include <array>

#include "core/case_mapping.hpp"

namespace norvex::schematic {

FontStyle font_style_of(const sch::FontEntry& font) {
  // Positional and all bool: the order must match FontStyle's fields, as the compiler would not
  // notice a swap.
  return FontStyle{font.underline, font.italic, font.bold, font.strike_out};
}

std::string simple_uppercase_copy(std::string_view text) {
  return core::simple_uppercase_text(text, core::SimpleUppercaseRule::Unicode15_1);
}

NamedFontKey font_identity_key(const sch::FontEntry& font, std::int64_t rotation) {
  const std::string_view family = font.font_name.empty() ? kSystemFontFamily : std::string_view(font.font_name);
  return NamedFontKey{simple_uppercase_copy(family), font.size, rotation, font_style_of(font)};
}

NamedFontKey system_font_key(std::int64_t size, std::int64_t rotation) {
  return NamedFontKey{simple_uppercase_copy(kSystemFontFamily), size, rotation, FontStyle{}};
}

std::optional<ManagedFontSpec> make_managed_font(std::string_view family, std::int64_t size, FontStyle style,
                                                 std::int64_t rotation) {
  if (size > 32767 || rotation < -32768 || rotation > 32767) return std::nullopt;
  return ManagedFontSpec{std::string(family), size, rotation, style};
}

std::string strip_font_style_suffix(std::string_view family) {
  // " Bold Italic" must precede " Italic", or "Arial Bold Italic" would become "Arial Bold".
  static constexpr std::array<std::string_view, 4> kSuffixes = {" Bold Italic", " Bold", " Italic", " Regular"};
  for (const std::string_view suffix : kSuffixes) {
    if (family.size() > suffix.size() && family.ends_with(suffix)) {
      return std::string(family.substr(0, family.size() - suffix.size()));
    }
  }
  return std::string(family);
}

}  // namespace norvex::schematic
