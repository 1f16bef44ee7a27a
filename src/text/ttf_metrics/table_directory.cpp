/*
 * Reads a face's table directory into a map and cuts single tables out of the file with it.
 * Reading checks the records themselves but not where they point; find_table() deals with offsets
 * and lengths that leave the file.
 */
#include "text/ttf_metrics/table_directory.hpp"

#include <algorithm>

namespace norvex::text::ttf_metrics {

MetricsResult<FontTableDirectory> read_table_directory(std::string_view file, std::uint64_t face_offset,
                                                       std::string_view path) {
  const sfnt::BigEndianReader reader(file);
  auto version = reader.span(face_offset, 4, "sfnt version");
  if (!version) return std::unexpected(malformed(version.error()));
  auto table_count = reader.u16(face_offset + 4, "numTables");
  if (!table_count) return std::unexpected(malformed(table_count.error()));
  // The length 4 is given explicitly because the literal begins with a zero byte, which would
  // otherwise end it at once.
  if (*version != std::string_view("\x00\x01\x00\x00", 4) && *version != "OTTO" && *version != "true") {
    return std::unexpected(FontMetricsError{FontMetricsError::FaceUnavailable{std::string(path)}});
  }
  FontTableDirectory directory;
  for (std::uint32_t i = 0; i < *table_count; ++i) {
    // Records of 16 bytes follow a 12-byte header, so record 2 of a face at offset 0 starts at 44.
    // The checksum at byte 4 of the record is not read.
    const std::uint64_t record = face_offset + 12 + std::uint64_t{i} * 16;
    auto tag = reader.span(record, 4, "table record tag");
    if (!tag) return std::unexpected(malformed(tag.error()));
    if (std::any_of(tag->begin(), tag->end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
      return std::unexpected(FontMetricsError{FontMetricsError::Malformed{"non-ascii table tag"}});
    }
    auto offset = reader.u32(record + 8, "table record offset");
    if (!offset) return std::unexpected(malformed(offset.error()));
    auto length = reader.u32(record + 12, "table record length");
    if (!length) return std::unexpected(malformed(length.error()));
    // With a duplicate tag the last record wins.
    directory.insert_or_assign(std::string(*tag), std::pair{*offset, *length});
  }
  return directory;
}

MetricsResult<std::string_view> find_table(const FontTableDirectory& directory, std::string_view file,
                                           std::string_view tag) {
  const auto found = directory.find(std::string(tag));
  if (found == directory.end()) {
    return std::unexpected(FontMetricsError{FontMetricsError::MissingTable{std::string(tag)}});
  }
  // The sum is taken in 64 bits so that it cannot wrap. In a file of 1000 bytes, offset 900 with
  // length 200 gives the last 100 bytes; offset 1200 puts both ends at 1000, which substr accepts
  // and answers with an empty view.
  const std::uint64_t start = std::min<std::uint64_t>(found->second.first, file.size());
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{found->second.first} + found->second.second,
                                                    file.size());
  return file.substr(start, end - start);
}

bool has_table(const FontTableDirectory& directory, std::string_view tag) {
  return directory.contains(std::string(tag));
}

}  // namespace norvex::text::ttf_metrics
