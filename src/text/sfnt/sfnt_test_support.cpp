/*
 * Builds font tables and whole fonts as byte strings, starting from big-endian integers. The table
 * builders return the bytes of one table, sfnt_face lays tables out behind a directory, and
 * collection puts several faces behind one header. Where records point into a body, both grow in
 * the same loop, so each offset comes from the body's size before its part is added. Values are
 * cut to their field's width and not checked against each other.
 */
#include "text/sfnt/sfnt_test_support.hpp"

namespace norvex::text::sfnt::testing {

// Bits above the low 16 are dropped: 0x12345 gives the bytes 23 45.
std::string be16(std::uint32_t value) {
  return std::string{static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

std::string be32(std::uint32_t value) { return be16(value >> 16) + be16(value & 0xFFFF); }

std::string be16s(std::initializer_list<std::int32_t> values) {
  std::string out;
  // The mask turns a negative value into its two's complement form: -200 becomes FF 38.
  for (std::int32_t v : values) out += be16(static_cast<std::uint32_t>(v) & 0xFFFF);
  return out;
}

std::string sfnt_face(const std::vector<Table>& tables, std::string_view version, std::uint32_t base) {
  std::string out(version);
  out += be16(static_cast<std::uint32_t>(tables.size())) + be16s({0, 0, 0});
  // Table offsets count from the start of the file, not of the face, hence base. With two tables
  // and base 0 the first table starts at 12 + 32 = 44.
  std::uint32_t offset = base + 12 + 16 * static_cast<std::uint32_t>(tables.size());
  std::string body;
  for (const Table& table : tables) {
    out += table.tag + be32(0) + be32(offset + static_cast<std::uint32_t>(body.size())) +
           be32(static_cast<std::uint32_t>(table.bytes.size()));
    // The record holds the unpadded length; the zeros only move the next table. After a 6-byte
    // table come 2 zeros, and the next table's offset is 8 higher.
    body += table.bytes;
    while (body.size() % 4 != 0) body += '\0';
  }
  return out + body;
}

std::string collection(const std::vector<std::vector<Table>>& faces) {
  std::string header = "ttcf" + be32(0x00010000) + be32(static_cast<std::uint32_t>(faces.size()));
  const std::uint32_t start = 12 + 4 * static_cast<std::uint32_t>(faces.size());
  std::string body;
  for (const auto& face : faces) {
    header += be32(start + static_cast<std::uint32_t>(body.size()));
    // The position given to the face as its base must equal the one just written to the header.
    // With two faces the first starts at 12 + 8 = 20.
    body += sfnt_face(face, std::string_view("\0\1\0\0", 4), start + static_cast<std::uint32_t>(body.size()));
  }
  return header + body;
}

// String offsets in the records count from the start of the storage, which the header places at 6
// + 12 per record, so at 18 for one record.
std::string name_table(const std::vector<NameRecord>& records) {
  std::string out = be16s({0, static_cast<std::int32_t>(records.size()), 6 + 12 * static_cast<std::int32_t>(records.size())});
  std::string storage;
  for (const NameRecord& r : records) {
    out += be16s({r.platform, r.encoding, 0, r.name_id, static_cast<std::int32_t>(r.bytes.size()),
                  static_cast<std::int32_t>(storage.size())});
    storage += r.bytes;
  }
  return out + storage;
}

std::string utf16be(std::string_view ascii) {
  std::string out;
  // The cast keeps a char above 0x7F from being sign-extended where char is signed.
  for (char c : ascii) out += be16(static_cast<unsigned char>(c));
  return out;
}

NameRecord family_name(std::string_view ascii, std::uint16_t name_id) { return {3, 1, name_id, utf16be(ascii)}; }

// Fields not written stay zero. Each replacement is as long as the bytes it covers, so the table
// keeps its 54 bytes.
std::string head_table(std::uint16_t units_per_em, std::int16_t index_to_loc_format) {
  std::string out(54, '\0');
  out.replace(18, 2, be16(units_per_em));
  out.replace(50, 2, be16(static_cast<std::uint16_t>(index_to_loc_format)));
  return out;
}

std::string hhea_table(std::int16_t ascender, std::int16_t descender, std::int16_t line_gap,
                       std::uint16_t h_metric_count) {
  std::string out(36, '\0');
  out.replace(4, 6, be16s({ascender, descender, line_gap}));
  out.replace(34, 2, be16(h_metric_count));
  return out;
}

// Version 0.5 of the table, which ends after the glyph count.
std::string maxp_table(std::uint16_t glyphs) { return be32(0x00005000) + be16(glyphs); }

std::string hmtx_table(const std::vector<std::pair<std::uint16_t, std::int16_t>>& long_metrics,
                       const std::vector<std::int16_t>& trailing_bearings) {
  std::string out;
  for (const auto& [advance, lsb] : long_metrics) out += be16s({advance, lsb});
  for (std::int16_t lsb : trailing_bearings) out += be16s({lsb});
  return out;
}

// The format stores each field as an array of its own, end codes first, with a zero pad before the
// start codes. The length covers the 14 header bytes too: two segments and no glyph array give 14
// + 18 = 32.
std::string format4_subtable(const std::vector<Segment>& segments, const std::vector<std::uint16_t>& glyph_array) {
  const auto count = static_cast<std::int32_t>(segments.size());
  std::string arrays;
  for (const Segment& s : segments) arrays += be16(s.end);
  arrays += be16(0);
  for (const Segment& s : segments) arrays += be16(s.start);
  for (const Segment& s : segments) arrays += be16(s.delta);
  for (const Segment& s : segments) arrays += be16(s.range_offset);
  for (std::uint16_t g : glyph_array) arrays += be16(g);
  const auto length = static_cast<std::int32_t>(14 + arrays.size());
  return be16s({4, length, 0, count * 2, 0, 0, 0}) + arrays;
}

std::string format12_subtable(const std::vector<Group>& groups) {
  std::string out = be16s({12, 0}) + be32(static_cast<std::uint32_t>(16 + 12 * groups.size())) + be32(0) +
                    be32(static_cast<std::uint32_t>(groups.size()));
  for (const Group& g : groups) out += be32(g.first) + be32(g.last) + be32(g.first_glyph);
  return out;
}

std::string cmap_table(const std::vector<std::pair<std::pair<std::uint16_t, std::uint16_t>, std::string>>& records) {
  std::string out = be16s({0, static_cast<std::int32_t>(records.size())});
  // Subtable offsets count from the start of the cmap table, so a single record points to 12.
  std::uint32_t offset = 4 + 8 * static_cast<std::uint32_t>(records.size());
  std::string body;
  for (const auto& [ids, subtable] : records) {
    out += be16s({ids.first, ids.second}) + be32(offset + static_cast<std::uint32_t>(body.size()));
    body += subtable;
  }
  return out + body;
}

std::string cmap_format4(std::uint16_t first, std::uint16_t count) {
  std::vector<Segment> segments;
  if (count > 0) {
    // The delta works modulo 65536. For 'A' (65) it is 65472, and 65 + 65472 = 65537 wraps to
    // glyph 1.
    segments.push_back({first, static_cast<std::uint16_t>(first + count - 1), static_cast<std::uint16_t>(1 - first), 0});
  }
  // Format 4 needs a last segment ending at 0xFFFF; delta 1 wraps that code to glyph 0.
  segments.push_back({0xFFFF, 0xFFFF, 1, 0});
  return cmap_table({{{3, 1}, format4_subtable(segments)}});
}

// Glyph 0 stays unmapped, so 4 glyphs map 'A' to 'C' onto 1 to 3.
std::vector<Table> minimal_face(std::uint16_t glyphs) {
  std::vector<std::pair<std::uint16_t, std::int16_t>> metrics(glyphs, {500, 10});
  return {{"head", head_table(1000)},
          {"hhea", hhea_table(800, -200, 100, glyphs)},
          {"maxp", maxp_table(glyphs)},
          {"hmtx", hmtx_table(metrics)},
          {"cmap", cmap_format4('A', static_cast<std::uint16_t>(glyphs > 0 ? glyphs - 1 : 0))}};
}

}  // namespace norvex::text::sfnt::testing
