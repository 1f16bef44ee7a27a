#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sch/fields/raw_fields.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// One font of a document or library, addressed by its 1-based FontID.
struct FontEntry {
  std::string font_name = "Times New Roman";
  std::int64_t size = 0;
  std::int64_t rotation = 0;
  bool underline = false;
  bool italic = false;
  bool bold = false;
  bool strike_out = false;

  bool operator==(const FontEntry&) const = default;
};

inline constexpr std::size_t kMaxFontCount = 999;
inline constexpr std::size_t kMaxTranslatedFontCount = 1000;

struct FontTable {
  std::vector<FontEntry> fonts;                 // entry k has FontID k + 1
  std::vector<std::int64_t> translation;        // table FontID of each font of a folded-in list
  std::vector<std::int64_t> secondary_ids;      // kept and copied; filled by the containers
  std::map<std::int64_t, std::int64_t> renumbering;  // old FontID to new FontID
  std::map<std::int64_t, std::int64_t> secondary_map;  // kept and copied; filled by the containers
  bool unmapped_reads_as_first = false;
};

// The fonts of a header record (FontIdCount and the numbered per-font keys).
SchResult<std::vector<FontEntry>> parse_font_table(const RawFields& header);
// A table of the fonts; an empty list gives the default table of one 10-point Times New Roman.
SchResult<FontTable> make_font_table(std::vector<FontEntry> fonts);
SchResult<FontTable> font_table_from_record(const RawFields& header);
// An independent copy: same fonts in the same order, same translation and renumbering.
inline FontTable clone_font_table(const FontTable& table) { return table; }

// Fonts are equal when their names match after lower-casing and every other value is equal.
bool fonts_equal(const FontEntry& a, const FontEntry& b);
std::optional<std::int64_t> find_font(const FontTable& table, const FontEntry& font);
SchResult<std::int64_t> add_font_id(FontTable& table, const FontEntry& font);
// Adds every font of the list to the table; maps each 1-based position in the list to the
// FontID the font has in the table (an equal font already there keeps its FontID).
using FontIdMap = std::map<std::int64_t, std::int64_t>;
SchResult<FontIdMap> remap_font_ids(FontTable& table, const std::vector<FontEntry>& fonts);
SchResult<void> translate_font_ids(FontTable& table, const std::vector<FontEntry>& fonts, std::size_t count);
std::int64_t remap_font_id(const FontTable& table, std::int64_t id);

// The FontID of a text record: a value in the signed 32-bit range is reduced to its low 16 bits
// as a signed number (70000 reads as 4464); absent or unusable text gives the default.
struct FontIdRead {
  std::int64_t value = 1;
  bool present = false;
};
FontIdRead read_font_id_field(const RawFields& fields, std::string_view key, std::int64_t default_id);
std::int64_t read_font_id(const RawFields& fields);

// Appends the font keys of an authored header: FontIdCount, then per font only what is set.
void write_font_table_fields(RawFields& out, const std::vector<FontEntry>& fonts);
// Brings a stored header's font keys from the fonts it was read with to `fonts`: the keys of a
// font that did not change stay as stored, a changed or new font's keys are set (absent values
// removed), the keys of fonts beyond the new count are removed.
void replace_font_table_fields(RawFields& out, const std::vector<FontEntry>& fonts_as_read,
                               const std::vector<FontEntry>& fonts);

}  // namespace norvex::sch
