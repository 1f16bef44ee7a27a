/*
 * Turns the numbered font keys of a header record into a list of fonts and back, and hands out the
 * 1-based FontIDs by which fonts are addressed. Reading goes through parse_font_table and then
 * make_font_table, which gives an empty list one default font. Adding, remapping and translating
 * share find_in, so they agree on which fonts are equal. New fonts go at the end of a table, so
 * FontIDs already handed out keep their meaning.
 */
#include "sch/kind_fields/font_table.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "sch/record/record_common.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

namespace {

constexpr std::string_view kDefaultFontName = "Times New Roman";

// An absent key reads as 0, but stored text that is no integer fails, and the error carries the
// full key, such as Size1.
SchResult<std::int64_t> read_strict_integer(const RawFields& fields, const std::string& key) {
  const auto text = fields.get(key);
  if (!text) return std::int64_t{0};
  return parse_integer_field(*text, key);
}

SchError font_table_full() {
  return invalid_geometry_value("FontIdCount", "font table is full at the portable limit of 999");
}

}  // namespace

// Without FontIdCount the result is an empty list, the same as for a count of 0, and the numbered
// keys are not looked at.
SchResult<std::vector<FontEntry>> parse_font_table(const RawFields& header) {
  std::vector<FontEntry> fonts;
  const auto count_text = header.get("FontIdCount");
  if (!count_text) return fonts;
  auto count = parse_integer_field(*count_text, "FontIdCount");
  if (!count) return platform::forward_error(count);
  // Checked before the cast to size_t below, which would turn a negative count into a huge one.
  if (*count < 0 || *count > static_cast<std::int64_t>(kMaxFontCount)) {
    return std::unexpected(invalid_geometry_value("FontIdCount", "expected a value from 0 through 999"));
  }
  if (auto room = reserve_items(fonts, static_cast<std::size_t>(*count), "parse_font_table/fonts"); !room) {
    return platform::forward_error(room);
  }
  for (std::int64_t i = 1; i <= *count; ++i) {
    FontEntry font;
    auto size = read_strict_integer(header, fmt::format("Size{}", i));
    if (!size) return platform::forward_error(size);
    font.size = *size;
    const auto name = header.get(fmt::format("FontName{}", i));
    font.font_name = name && !name->empty() ? std::string(*name) : std::string(kDefaultFontName);
    auto rotation = read_strict_integer(header, fmt::format("Rotation{}", i));
    if (!rotation) return platform::forward_error(rotation);
    font.rotation = *rotation;
    font.bold = stored_bool(header, fmt::format("Bold{}", i));
    font.italic = stored_bool(header, fmt::format("Italic{}", i));
    font.underline = stored_bool(header, fmt::format("Underline{}", i));
    font.strike_out = stored_bool(header, fmt::format("StrikeOut{}", i));
    // Size and rotation are both parsed by now, so a Rotation1 that is no integer is reported
    // ahead of a Size1 of 40000. The bounds are those of a signed 16-bit number.
    if (font.size < -32768 || font.size > 32767) {
      return std::unexpected(invalid_geometry_value("Size", "value exceeds managed Param provider width"));
    }
    if (font.rotation < -32768 || font.rotation > 32767) {
      return std::unexpected(invalid_geometry_value("Rotation", "value exceeds managed Param provider width"));
    }
    fonts.push_back(std::move(font));
  }
  return fonts;
}

SchResult<FontTable> make_font_table(std::vector<FontEntry> fonts) {
  if (fonts.size() > kMaxFontCount) {
    return std::unexpected(
        invalid_geometry_value("FontIdCount", "expected a portable stored count from 0 through 999"));
  }
  FontTable table;
  if (fonts.empty()) {
    // A new FontEntry already has the default name but size 0, so the size is set here.
    FontEntry font;
    font.size = 10;
    table.fonts.push_back(std::move(font));
  } else {
    table.fonts = std::move(fonts);
  }
  return table;
}

SchResult<FontTable> font_table_from_record(const RawFields& header) {
  auto fonts = parse_font_table(header);
  if (!fonts) return platform::forward_error(fonts);
  return make_font_table(std::move(*fonts));
}

// Looser than FontEntry's operator==, which compares names exactly: "Arial" and "ARIAL" with the
// same other values are one font here and two there.
bool fonts_equal(const FontEntry& a, const FontEntry& b) {
  return a.size == b.size && a.rotation == b.rotation && a.underline == b.underline && a.italic == b.italic &&
         a.bold == b.bold && a.strike_out == b.strike_out &&
         core::full_lowercase_system(a.font_name) == core::full_lowercase_system(b.font_name);
}

namespace {

std::optional<std::int64_t> find_in(const std::vector<FontEntry>& fonts, const FontEntry& font) {
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    if (fonts_equal(fonts[i], font)) return static_cast<std::int64_t>(i + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> find_font(const FontTable& table, const FontEntry& font) {
  return find_in(table.fonts, font);
}

// The search comes before the test for room, so a full table still answers for a font it holds. A
// new font's FontID is the size after the push: added to a table of one, it gets 2.
SchResult<std::int64_t> add_font_id(FontTable& table, const FontEntry& font) {
  if (auto id = find_in(table.fonts, font)) return *id;
  if (table.fonts.size() >= kMaxFontCount) return std::unexpected(font_table_full());
  table.fonts.push_back(font);
  return static_cast<std::int64_t>(table.fonts.size());
}

// Works on the table itself, so fonts added before a failure stay in it.
SchResult<FontIdMap> remap_font_ids(FontTable& table, const std::vector<FontEntry>& fonts) {
  FontIdMap map;
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    auto id = add_font_id(table, fonts[i]);
    if (!id) return platform::forward_error(id);
    map.emplace(static_cast<std::int64_t>(i + 1), *id);
  }
  return map;
}

SchResult<void> translate_font_ids(FontTable& table, const std::vector<FontEntry>& fonts, std::size_t count) {
  if (count > kMaxTranslatedFontCount) {
    return std::unexpected(invalid_geometry_value("FontIdCount", "expected a translator count from 0 through 1000"));
  }
  // The merge is built in a copy and moved in at the end, so a failure leaves the table's fonts
  // and translation as they were. A translation from an earlier call is replaced, not extended.
  std::vector<FontEntry> merged = table.fonts;
  std::vector<std::int64_t> translation;
  if (auto room = reserve_items(translation, fonts.size(), "translate_font_ids/translation"); !room) {
    return platform::forward_error(room);
  }
  for (const FontEntry& font : fonts) {
    if (auto id = find_in(merged, font)) {
      translation.push_back(*id);
      continue;
    }
    if (merged.size() >= kMaxFontCount) return std::unexpected(font_table_full());
    merged.push_back(font);
    translation.push_back(static_cast<std::int64_t>(merged.size()));
  }
  table.fonts = std::move(merged);
  table.translation = std::move(translation);
  return {};
}

std::int64_t remap_font_id(const FontTable& table, std::int64_t id) {
  // An id outside 1 through 1000 is looked up as 1 and so follows that font's renumbering: with 1
  // mapped to 7, id 0 gives 7.
  const std::int64_t in_range = id >= 1 && id <= static_cast<std::int64_t>(kMaxTranslatedFontCount) ? id : 1;
  if (const auto hit = table.renumbering.find(in_range); hit != table.renumbering.end()) return hit->second;
  return table.unmapped_reads_as_first ? 1 : in_range;
}

FontIdRead read_font_id_field(const RawFields& fields, std::string_view key, std::int64_t default_id) {
  FontIdRead read{default_id, false};
  const auto text = fields.get(key);
  if (!text) return read;
  // Set before the text is parsed, so a key with unusable text counts as present while the value
  // stays the default.
  read.present = true;
  const auto parsed = parse_trimmed_i64(*text);
  if (parsed && *parsed >= INT32_MIN && *parsed <= INT32_MAX) {
    // The unsigned steps keep the low 16 bits of negative numbers too: 40000 gives -25536, and -1
    // stays -1.
    read.value = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(*parsed) & 0xFFFFu));
  }
  return read;
}

std::int64_t read_font_id(const RawFields& fields) { return read_font_id_field(fields, "FontID", 1).value; }

void write_font_table_fields(RawFields& out, const std::vector<FontEntry>& fonts) {
  if (fonts.empty()) return;
  out.set("FontIdCount", fmt::format("{}", fonts.size()));
  for (std::size_t i = 1; i <= fonts.size(); ++i) {
    const FontEntry& font = fonts[i - 1];
    // Zeros and unset flags are left out because parse_font_table reads their absent keys as the
    // same values.
    if (font.size != 0) out.set(fmt::format("Size{}", i), fmt::format("{}", font.size));
    if (font.rotation != 0) out.set(fmt::format("Rotation{}", i), fmt::format("{}", font.rotation));
    if (font.underline) out.set(fmt::format("Underline{}", i), "T");
    if (font.italic) out.set(fmt::format("Italic{}", i), "T");
    if (font.bold) out.set(fmt::format("Bold{}", i), "T");
    if (font.strike_out) out.set(fmt::format("StrikeOut{}", i), "T");
    if (!font.font_name.empty()) out.set(fmt::format("FontName{}", i), font.font_name);
  }
}

void replace_font_table_fields(RawFields& out, const std::vector<FontEntry>& fonts_as_read,
                               const std::vector<FontEntry>& fonts) {
  // When the number of fonts is unchanged and not zero, the stored count text is left alone.
  if (fonts.empty()) {
    out.remove("FontIdCount");
  } else if (fonts.size() != fonts_as_read.size()) {
    out.set("FontIdCount", fmt::format("{}", fonts.size()));
  }
  const std::size_t count = std::max(fonts.size(), fonts_as_read.size());
  // Runs to the longer list: going from three fonts to one, positions 2 and 3 have a null font,
  // and their keys are removed.
  for (std::size_t i = 1; i <= count; ++i) {
    const FontEntry* font = i <= fonts.size() ? &fonts[i - 1] : nullptr;
    // The exact comparison is needed here: with fonts_equal, a name changed only in letter case
    // would not be written.
    if (font != nullptr && i <= fonts_as_read.size() && *font == fonts_as_read[i - 1]) continue;
    const auto put = [&](std::string key, bool present, std::string value) {
      if (present) {
        out.set(key, std::move(value));
      } else {
        out.remove(key);
      }
    };
    // The value argument is worked out even when the key is to be removed, so it needs its own
    // null test.
    put(fmt::format("Size{}", i), font != nullptr && font->size != 0, font ? fmt::format("{}", font->size) : "");
    put(fmt::format("Rotation{}", i), font != nullptr && font->rotation != 0, font ? fmt::format("{}", font->rotation) : "");
    put(fmt::format("Underline{}", i), font != nullptr && font->underline, "T");
    put(fmt::format("Italic{}", i), font != nullptr && font->italic, "T");
    put(fmt::format("Bold{}", i), font != nullptr && font->bold, "T");
    put(fmt::format("StrikeOut{}", i), font != nullptr && font->strike_out, "T");
    // A stored UTF-8 twin would hold the old name; the writer gives the new one its own.
    out.remove(fmt::format("%UTF8%FontName{}", i));
    put(fmt::format("FontName{}", i), font != nullptr && !font->font_name.empty(), font ? font->font_name : "");
  }
}

}  // namespace norvex::sch
