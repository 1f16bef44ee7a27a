/*
 * Decides whether an upright face has to be slanted to answer an italic request. The request is
 * tested first, then the face's own tables and family name, and the first mismatch ends the
 * decision with false.
 */
#include "text/ttf_metrics/synthetic_italic.hpp"

#include "core/unicode_text.hpp"
#include "text/sfnt/big_endian_reader.hpp"

namespace norvex::text::ttf_metrics {

namespace {

bool is_arial_black(std::string_view name) {
  return name.size() == 11 && core::ascii_equal_ignore_case(name, "Arial Black");
}

bool decide(const OpenedFace& face, const font_resolver::FontRequest& request) {
  if (!is_arial_black(request.family)) return false;
  if (request.bold || !request.italic) return false;
  const auto os2 = face.table("OS/2");
  // The size test comes before the read because the result is dereferenced unchecked: the weight
  // class takes bytes 4 and 5.
  if (!os2 || os2->size() < 6 || *sfnt::BigEndianReader(*os2).u16(4, "") != 900) return false;
  if (face.has_table("fvar")) return false;
  const auto post = face.table("post");
  if (!post || post->size() < 8 || *sfnt::BigEndianReader(*post).i32(4, "") != 0) return false;
  const auto family = face.name(1);
  if (!family || !is_arial_black(*family)) return false;
  const auto head = face.table("head");
  if (!head || head->size() < 46 || os2->size() < 64) return false;
  // Bit 1 of macStyle and bit 0 of fsSelection both mean italic; either one set rules the slant
  // out.
  const bool head_italic = (*sfnt::BigEndianReader(*head).u16(44, "") & 0x0002) != 0;
  const bool os2_italic = (*sfnt::BigEndianReader(*os2).u16(62, "") & 0x0001) != 0;
  return !head_italic && !os2_italic;
}

}  // namespace

SyntheticItalic needs_synthetic_italic(const OpenedFace& face, const font_resolver::FontRequest& request) {
  return SyntheticItalic{decide(face, request), kSyntheticItalicSlant};
}

}  // namespace norvex::text::ttf_metrics
