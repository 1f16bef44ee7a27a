#pragma once

// Test helper: sfnt files built byte by byte, so that a test shows exactly which field of which
// table it breaks.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvex::text::sfnt::testing {

std::string be16(std::uint32_t value);
std::string be32(std::uint32_t value);
// Big-endian 16-bit values one after another.
std::string be16s(std::initializer_list<std::int32_t> values);

struct Table {
  std::string tag;
  std::string bytes;
};

// One face: the offset table, one record per table in the order given, then the tables.
// `base` is where the face starts in the file it will sit in (for collections).
std::string sfnt_face(const std::vector<Table>& tables, std::string_view version = std::string_view("\0\1\0\0", 4),
                      std::uint32_t base = 0);
// A "ttcf" collection of the faces.
std::string collection(const std::vector<std::vector<Table>>& faces);

struct NameRecord {
  std::uint16_t platform = 3;
  std::uint16_t encoding = 1;
  std::uint16_t name_id = 1;
  std::string bytes;
};
std::string name_table(const std::vector<NameRecord>& records);
// Big-endian UTF-16 of an ASCII text.
std::string utf16be(std::string_view ascii);
// A Windows-platform family name record.
NameRecord family_name(std::string_view ascii, std::uint16_t name_id = 1);

// The tables every face needs to load: head (units per em), hhea (ascender, descender, line gap,
// numberOfHMetrics), maxp (numGlyphs), hmtx, and a cmap of one format 4 subtable mapping
// `first`..`first + count - 1` to glyphs 1.. (none when count is 0).
std::string head_table(std::uint16_t units_per_em, std::int16_t index_to_loc_format = 0);
std::string hhea_table(std::int16_t ascender, std::int16_t descender, std::int16_t line_gap,
                       std::uint16_t h_metric_count);
std::string maxp_table(std::uint16_t glyphs);
std::string hmtx_table(const std::vector<std::pair<std::uint16_t, std::int16_t>>& long_metrics,
                       const std::vector<std::int16_t>& trailing_bearings = {});
std::string cmap_format4(std::uint16_t first, std::uint16_t count);
// A cmap of the given (platform, encoding, subtable) records.
std::string cmap_table(const std::vector<std::pair<std::pair<std::uint16_t, std::uint16_t>, std::string>>& records);
// Format 4 from segments (start, end, delta, range offset) and the glyph array after them.
struct Segment {
  std::uint16_t start = 0;
  std::uint16_t end = 0;
  std::uint16_t delta = 0;
  std::uint16_t range_offset = 0;
};
std::string format4_subtable(const std::vector<Segment>& segments, const std::vector<std::uint16_t>& glyph_array = {});
struct Group {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint32_t first_glyph = 0;
};
std::string format12_subtable(const std::vector<Group>& groups);

// The tables of a small loadable face with `glyphs` glyphs of advance 500.
std::vector<Table> minimal_face(std::uint16_t glyphs = 4);

}  // namespace norvex::text::sfnt::testing
