#pragma once

// A face's code point to glyph map, from its cmap subtable of format 4 or 12. Kept as runs of
// consecutive codes with consecutive glyphs, so that a group covering millions of codes costs
// one entry, not millions.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/ttf_metrics/font_metrics_error.hpp"
#include "text/ttf_metrics/table_directory.hpp"

namespace norvex::text::ttf_metrics {

class CharacterMap {
 public:
  // Codes first..last map to first_glyph, first_glyph + 1, ...
  struct Run {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t first_glyph = 0;
    friend bool operator==(const Run&, const Run&) = default;
  };

  CharacterMap() = default;
  // Runs that do not overlap, in any order.
  explicit CharacterMap(std::vector<Run> runs);

  // The glyph of a mapped code (glyph 0 included); nothing for an absent one.
  std::optional<std::uint32_t> find(std::uint32_t code) const;
  // What every user takes: an absent code is glyph 0.
  std::uint32_t glyph(std::uint32_t code) const { return find(code).value_or(0); }
  bool empty() const { return runs_.empty(); }
  std::uint64_t code_count() const;
  const std::vector<Run>& runs() const { return runs_; }

 private:
  std::vector<Run> runs_;  // sorted by first
};

// Codes above this are not characters and are not kept.
inline constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

MetricsResult<CharacterMap> parse_character_map(std::string_view file, const FontTableDirectory& directory);
// Symbol fonts keep their glyphs at U+F020..U+F0FF: each such mapped code c with a glyph other
// than 0 also maps c & 0xFF, unless that code is mapped already.
CharacterMap add_symbol_aliases(const CharacterMap& map);

}  // namespace norvex::text::ttf_metrics
