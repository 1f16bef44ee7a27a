/*
 * Reads the width and top of each glyph from the header that starts its glyf entry, found through
 * the loca offsets. parse_glyph_extents takes the glyph count from maxp and the offset format from
 * head, collects the offsets, then visits the glyphs in order and returns the first failure.
 * glyph_outline_is_empty works on tables the caller has already located and answers for one glyph,
 * with undetermined in place of an error.
 */
#include "text/ttf_metrics/glyph_extents.hpp"

#include <algorithm>
#include "core/checked_reserve.hpp"
#include "platform/forward_error.hpp"

namespace norvex::text::ttf_metrics {

namespace {

FontMetricsError missing(std::string_view tag) { return FontMetricsError{FontMetricsError::MissingTable{std::string(tag)}}; }

}  // namespace

sfnt::FieldResult<std::uint16_t> read_glyph_u16(std::string_view table, std::uint64_t offset, std::string_view label) {
  return sfnt::BigEndianReader(table).u16(offset, label);
}

MetricsResult<GlyphExtents> parse_glyph_extents(std::string_view file, const FontTableDirectory& directory) {
  for (std::string_view tag : {"loca", "glyf", "maxp"}) {
    if (!has_table(directory, tag)) return std::unexpected(missing(tag));
  }
  sfnt::CheckedReads maxp(*find_table(directory, file, "maxp"));
  const std::uint16_t glyphs = maxp.u16(4, "maxp numGlyphs");
  if (!maxp.ok()) return std::unexpected(malformed(*maxp.failure()));
  auto head_table = find_table(directory, file, "head");
  if (!head_table) return platform::forward_error(head_table);
  // The format field fills bytes 50 and 51, so this check is what allows the read below to be
  // dereferenced without a test.
  if (head_table->size() < 52) {
    return std::unexpected(FontMetricsError{FontMetricsError::Malformed{"head indexToLocFormat"}});
  }
  const std::int16_t format = *sfnt::BigEndianReader(*head_table).i16(50, "head indexToLocFormat");
  sfnt::CheckedReads loca(*find_table(directory, file, "loca"));
  std::vector<std::uint32_t> offsets;
  // loca holds one entry more than there are glyphs, because glyph g spans offsets[g] to offsets[g
  // + 1].
  core::reserve_bounded(offsets, std::size_t{glyphs} + 1);
  for (std::uint32_t i = 0; i <= glyphs; ++i) {
    // Short entries store half the byte offset, so a stored 10 means byte 20. Any nonzero format
    // is read as long.
    offsets.push_back(format != 0 ? loca.u32(4 * std::uint64_t{i}, "loca long offset")
                                  : std::uint32_t{loca.u16(2 * std::uint64_t{i}, "loca short offset")} * 2);
    if (!loca.ok()) return std::unexpected(malformed(*loca.failure()));
  }
  const std::string_view glyf = *find_table(directory, file, "glyf");
  GlyphExtents extents;
  core::reserve_bounded(extents.widths, glyphs);
  core::reserve_bounded(extents.y_max, glyphs);
  for (std::uint32_t g = 0; g < glyphs; ++g) {
    const std::uint32_t start = offsets[g];
    // Equal offsets mean the glyph has no data, and a header read here would belong to another
    // glyph. The zeros keep both lists indexed by glyph id.
    if (start == offsets[g + 1]) {
      extents.widths.push_back(0);
      extents.y_max.push_back(0);
      continue;
    }
    auto x_min = read_glyph_u16(glyf, std::uint64_t{start} + 2, "glyf xMin");
    if (!x_min) return std::unexpected(malformed(x_min.error()));
    auto x_max = read_glyph_u16(glyf, std::uint64_t{start} + 6, "glyf xMax");
    if (!x_max) return std::unexpected(malformed(x_max.error()));
    auto y_max = read_glyph_u16(glyf, std::uint64_t{start} + 8, "glyf yMax");
    if (!y_max) return std::unexpected(malformed(y_max.error()));
    // The casts restore the sign: -50 is read as 65486. Subtracting in 32 bits matters, since a
    // width can reach 65535.
    extents.widths.push_back(std::int32_t{static_cast<std::int16_t>(*x_max)} - static_cast<std::int16_t>(*x_min));
    extents.y_max.push_back(static_cast<std::int16_t>(*y_max));
  }
  return extents;
}

OutlineEmptiness glyph_outline_is_empty(const GlyphTables& tables, std::uint32_t glyph) {
  const sfnt::BigEndianReader loca(tables.loca);
  const std::uint64_t entry_size = tables.index_to_loc_format != 0 ? 4 : 2;
  const std::uint64_t stored = std::min<std::uint64_t>(tables.loca.size() / entry_size, 65535);
  const std::uint64_t usable = std::min<std::uint64_t>(stored, std::uint64_t{tables.glyph_count} + 1);
  // Both the glyph's entry and the next must be usable. With 3 glyphs and 4 entries, glyph 2
  // passes and glyph 3 does not.
  if (std::uint64_t{glyph} + 1 >= usable) return OutlineEmptiness::undetermined;
  auto entry = [&](std::uint64_t i) -> std::uint64_t {
    if (entry_size == 4) return *loca.u32(4 * i, "");
    return std::uint64_t{*loca.u16(2 * i, "")} * 2;
  };
  const std::uint64_t start = entry(glyph);
  const std::uint64_t end = entry(std::uint64_t{glyph} + 1);
  if (start == end) return OutlineEmptiness::empty;
  // At least two bytes inside glyf are required, which is exactly the contour count read next. A
  // negative count marks a composite glyph and so counts as not empty.
  if (start < end && end <= tables.glyf.size() && end - start >= 2) {
    const auto contours = sfnt::BigEndianReader(tables.glyf).i16(start, "");
    return *contours == 0 ? OutlineEmptiness::empty : OutlineEmptiness::not_empty;
  }
  return OutlineEmptiness::undetermined;
}

}  // namespace norvex::text::ttf_metrics
