/*
 * Finds the family name to display for a font file by searching the face's name table. The file is
 * read, the face matching the family is opened, and its table bytes go through a search by name ID
 * and then by record kind. A table without a usable record is no failure: the given family then
 * serves.
 */
#include "schematic/source/source_font/font_names.hpp"

#include <array>
#include <filesystem>
#include <optional>

#include "core/unicode_text.hpp"
#include "schematic/source/source_font/font_identity.hpp"
#include "text/font_resolver/face_names.hpp"
#include "text/font_resolver/font_resolution.hpp"
#include "text/sfnt/font_file_bytes.hpp"
#include "text/ttf_metrics/opened_face.hpp"

namespace norvex::schematic {

namespace {

struct RecordKind {
  std::uint16_t platform;
  std::uint16_t encoding;
  std::uint16_t language;
};
// The order is the order of preference, since the search stops at the first kind that yields a
// name.
constexpr std::array<RecordKind, 3> kRecordKinds = {{{3, 1, 0x0409}, {3, 10, 0x0409}, {1, 0, 0}}};

std::optional<std::string> decode_record(std::string_view bytes, std::uint16_t platform) {
  // Macintosh records hold one Mac Roman character per byte, so this path cannot fail; the UTF-16
  // path refuses malformed bytes.
  if (platform == 1) {
    std::string out;
    for (const char byte : bytes) {
      core::append_utf8(out, text::font_resolver::mac_roman_code_point(static_cast<std::uint8_t>(byte)));
    }
    return out;
  }
  return text::font_resolver::decode_strict_utf16_be(bytes);
}

// The first record of the kind and name ID, decoded and trimmed.
std::optional<std::string> find_name(std::string_view table, std::uint16_t name_id, const RecordKind& kind) {
  for (const text::ttf_metrics::NameRecord& record : text::ttf_metrics::name_records(table)) {
    if (record.platform != kind.platform || record.encoding != kind.encoding || record.language != kind.language ||
        record.name_id != name_id) {
      continue;
    }
    auto decoded = decode_record(record.bytes, record.platform);
    // A matching record that is malformed or blank ends the search for this kind. Later duplicates
    // are not tried, and the caller moves on to the next kind.
    if (!decoded) return std::nullopt;
    std::string trimmed(core::trim_unicode_white_space(*decoded));
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> localized_name_from_table(std::string_view name_table) {
  for (const std::uint16_t name_id : {std::uint16_t{16}, std::uint16_t{1}}) {
    // The name ID is the outer loop, so a Macintosh record with ID 16 wins over a Windows record
    // with ID 1.
    for (const RecordKind& kind : kRecordKinds) {
      if (auto name = find_name(name_table, name_id, kind)) {
        return name_id == 16 ? std::move(*name) : strip_font_style_suffix(*name);
      }
    }
  }
  return std::nullopt;
}

SourceRenderResult<std::string> localized_font_family(std::uint64_t slot, std::string_view path,
                                                      std::string_view family) {
  const auto unavailable = SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, "unavailable_font_metadata"}};
  auto file = text::sfnt::read_font_file(std::filesystem::path(std::string(path)));
  if (!file) return std::unexpected(unavailable);
  const std::string_view bytes = **file;
  // A font file may be a collection of several faces, so the family picks the one whose table is
  // read.
  const auto index = text::font_resolver::find_family_face(bytes, family);
  const auto face = text::ttf_metrics::OpenedFace::open(bytes, static_cast<std::uint32_t>(index));
  if (!face) return std::unexpected(unavailable);
  if (const auto table = face->table("name")) {
    if (auto name = localized_name_from_table(*table)) return std::move(*name);
  }
  return strip_font_style_suffix(family);
}

}  // namespace norvex::schematic
