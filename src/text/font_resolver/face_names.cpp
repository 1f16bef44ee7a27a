/*
 * Finds the faces of a font file and reads their identifying names straight from the big-endian
 * tables. A face offset leads to the table directory, the directory to the name table, and the
 * name records to byte strings that are decoded, trimmed and collected without repeats. Sizes and
 * counts taken from the file are compared with the bytes present before they are used for reading.
 * The overloads taking a string view wrap it in a memory source and share the same path.
 */
#include "text/font_resolver/face_names.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "text/sfnt/big_endian_reader.hpp"

namespace norvex::text::font_resolver {

namespace {

// Bytes 0x80 to 0xFF of Mac OS Roman, in the current form of the table (0xDB is the euro sign).
constexpr std::array<char16_t, 128> kMacRomanHigh{
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

enum class Encoding { Utf16Be, MacRoman, Utf8 };

// Gives the order in which `read_face_names` tries the encodings; the first that leaves a
// non-blank text wins. For platform 3 the three bytes "Odd" cannot be UTF-16, so they are read as
// UTF-8.
std::array<Encoding, 2> encodings_of_platform(std::uint16_t platform) {
  switch (platform) {
    case 0:
    case 3:
      return {Encoding::Utf16Be, Encoding::Utf8};
    case 1:
      return {Encoding::MacRoman, Encoding::Utf8};
    default:
      return {Encoding::Utf8, Encoding::Utf16Be};
  }
}

std::optional<std::string> decode_name(std::string_view bytes, Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf16Be:
      return decode_strict_utf16_be(bytes);
    case Encoding::MacRoman: {
      std::string out;
      // Each byte maps to a code point, so this branch cannot fail. UTF-8 gets its turn on
      // platform 1 when the Mac Roman text turns out blank.
      for (char byte : bytes) core::append_utf8(out, mac_roman_code_point(static_cast<std::uint8_t>(byte)));
      return out;
    }
    case Encoding::Utf8:
      if (!core::is_valid_utf8(bytes)) return std::nullopt;
      return std::string(bytes);
  }
  return std::nullopt;
}

// The name table's bytes, or nothing when the face has no usable one.
std::optional<std::string> name_table_of(sfnt::ByteSource& file, std::uint64_t face_offset) {
  // The offset is compared first because the unsigned subtraction would wrap for an offset past
  // the end.
  if (face_offset > file.size() || file.size() - face_offset < 12) return std::nullopt;
  const auto header = file.read(face_offset, 12);
  if (!header) return std::nullopt;
  const std::uint16_t table_count = *sfnt::BigEndianReader(*header).u16(4, "");
  const std::uint64_t records_length = std::uint64_t{table_count} * 16;
  // Records that do not fit the file end the scan; a scan cut short finds no name table.
  const std::uint64_t fitting = std::min<std::uint64_t>(records_length, file.size() - face_offset - 12) / 16 * 16;
  // Whole 16-byte records are read, as many as fit. With 200 tables claimed in a 60-byte file at
  // offset 0, 3200 bytes are wanted, 48 remain after the header, and three records are searched.
  const auto records = file.read(face_offset + 12, fitting);
  if (!records) return std::nullopt;
  const sfnt::BigEndianReader reader(*records);
  for (std::uint64_t at = 0; at < records_length; at += 16) {
    if (at + 16 > fitting) return std::nullopt;
    if (records->substr(at, 4) != "name") continue;
    const std::uint32_t offset = *reader.u32(at + 8, "");
    const std::uint32_t length = *reader.u32(at + 12, "");
    // The sum is taken in 64 bits, since two 32-bit values could wrap. The offset counts from the
    // start of the file, not from the face. The minimum of 6 covers the header fields that
    // `read_face_names` takes without a check of its own.
    if (std::uint64_t{offset} + length > file.size() || length < 6) return std::nullopt;
    const auto table = file.read(offset, length);
    if (!table) return std::nullopt;
    return std::string(*table);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> decode_strict_utf16_be(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  const sfnt::BigEndianReader reader(bytes);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const char32_t unit = *reader.u16(i, "");
    // A low surrogate met here has no partner, because a valid pair is consumed whole below.
    if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 2 >= bytes.size()) return std::nullopt;
      const char32_t low = *reader.u16(i + 2, "");
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // For the units D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      core::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      i += 2;
    } else {
      core::append_utf8(out, unit);
    }
  }
  return out;
}

char32_t mac_roman_code_point(std::uint8_t byte) { return byte < 0x80 ? byte : kMacRomanHigh[byte - 0x80]; }

std::vector<std::uint32_t> collection_face_offsets(sfnt::ByteSource& file) {
  if (file.size() < 12) return {};
  const auto header = file.read(0, 12);
  if (!header) return {};
  if (header->substr(0, 4) != "ttcf") return {0};
  const std::uint32_t count = *sfnt::BigEndianReader(*header).u32(8, "");
  // The limit is tested before memory is reserved. Three claimed faces need 12 + 12 = 24 bytes, so
  // a 20-byte file with two offsets gives none.
  if (count > kMaxCollectionFaces || file.size() < 12 + std::uint64_t{count} * 4) return {};
  const auto table = file.read(12, std::uint64_t{count} * 4);
  if (!table) return {};
  std::vector<std::uint32_t> offsets;
  core::reserve_bounded(offsets, count);
  const sfnt::BigEndianReader reader(*table);
  for (std::uint32_t i = 0; i < count; ++i) offsets.push_back(*reader.u32(std::uint64_t{i} * 4, ""));
  return offsets;
}

std::vector<std::uint32_t> collection_face_offsets(std::string_view file) {
  sfnt::MemoryByteSource source(file);
  return collection_face_offsets(source);
}

std::vector<std::string> read_face_names(sfnt::ByteSource& file, std::uint64_t face_offset) {
  std::vector<std::string> names;
  const std::optional<std::string> table = name_table_of(file, face_offset);
  if (!table) return names;
  const sfnt::BigEndianReader reader(*table);
  const std::uint16_t count = *reader.u16(2, "");
  const std::uint16_t storage = *reader.u16(4, "");
  static constexpr std::uint32_t kNameIds = 0x30016;  // 1, 2, 4, 16, 17
  for (std::uint32_t j = 0; j < count; ++j) {
    const std::uint64_t record = 6 + std::uint64_t{j} * 12;
    // Record positions only grow, so once one does not fit, no later one can.
    if (!reader.holds(record, 12)) break;
    const std::uint16_t platform = *reader.u16(record, "");
    const std::uint16_t name_id = *reader.u16(record + 6, "");
    const std::uint16_t length = *reader.u16(record + 8, "");
    const std::uint16_t offset = *reader.u16(record + 10, "");
    // Bit n of the mask stands for name ID n. The test against 17 comes first because shifting a
    // 32-bit value by 32 or more is undefined. ID 6 finds bit 6 clear and is skipped.
    if (name_id > 17 || ((kNameIds >> name_id) & 1) == 0) continue;
    // A text outside the table costs just this record; the ones after it are still read.
    if (std::uint64_t{storage} + offset + length > table->size() || length == 0) continue;
    const std::string_view bytes = std::string_view(*table).substr(std::size_t{storage} + offset, length);
    for (Encoding encoding : encodings_of_platform(platform)) {
      std::optional<std::string> decoded = decode_name(bytes, encoding);
      if (!decoded) continue;
      // NULs go before trimming, so blanks next to them are trimmed as well, and a text of nothing
      // but NULs and blanks counts as empty and passes to the next encoding.
      std::erase(*decoded, '\0');
      const std::string_view trimmed = core::trim_unicode_white_space(*decoded);
      if (trimmed.empty()) continue;
      // `trimmed` points into `decoded`, so the list stores its own copy. The loop ends after a
      // usable text even when it was a repeat: the second encoding is a fallback, not another
      // source of names.
      if (std::find(names.begin(), names.end(), trimmed) == names.end()) names.emplace_back(trimmed);
      break;
    }
  }
  return names;
}

std::vector<std::string> read_face_names(std::string_view file, std::uint64_t face_offset) {
  sfnt::MemoryByteSource source(file);
  return read_face_names(source, face_offset);
}

}  // namespace norvex::text::font_resolver
