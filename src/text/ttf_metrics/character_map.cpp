/*
 * Turns a font's cmap table into runs, each mapping consecutive codes to consecutive glyphs, and
 * looks codes up in them. parse_character_map picks one encoding record by rank and hands its
 * subtable to the reader for format 4 or 12. Both readers check every range before building runs,
 * because the building step reads without checks, and they pass ranges through LaterRangesWin so
 * that the runs never overlap. CharacterMap then sorts the runs, which its binary search depends
 * on.
 */
#include "text/ttf_metrics/character_map.hpp"

#include <algorithm>
#include <map>
#include "platform/forward_error.hpp"

namespace norvex::text::ttf_metrics {

namespace {

using Run = CharacterMap::Run;

// Where a later segment or group replaces an earlier one, the subtable is read from its last
// range to its first, and each range keeps only the codes no later range covered. Every code
// is then decided once, whatever the ranges overlap.
class LaterRangesWin {
 public:
  // Calls emit(first, last) for each piece of [first, last] not covered by a range added
  // before, then marks the whole range covered.
  template <class Emit>
  void add(std::uint32_t first, std::uint32_t last, Emit&& emit) {
    // These are 64-bit because the code after a range can be 2^32. With 10..20 covered, adding
    // 5..25 emits 5..9, moves the cursor to 21, emits 21..25 and stores the single range 5..25.
    std::uint64_t cursor = first;
    std::uint64_t merged_first = first;
    std::uint64_t merged_last = last;
    // upper_bound gives the first range starting after the new one, so the range before it may
    // still contain or touch the first code and has to be looked at too.
    auto it = covered_.upper_bound(first);
    if (it != covered_.begin()) {
      auto before = std::prev(it);
      if (std::uint64_t{before->second} + 1 >= first) it = before;
    }
    // A range that merely touches the end is taken in as well, so that it gets merged. With 8..9
    // covered, adding 5..7 emits 5..7, where the minimum with last bounds the piece, and stores
    // 5..9.
    while (it != covered_.end() && it->first <= std::uint64_t{last} + 1) {
      if (cursor < it->first && cursor <= last) emit(static_cast<std::uint32_t>(cursor),
                                                     static_cast<std::uint32_t>(std::min<std::uint64_t>(it->first - 1, last)));
      // The maximum keeps the cursor from moving back when the covered range ends before the new
      // one begins.
      cursor = std::max<std::uint64_t>(cursor, std::uint64_t{it->second} + 1);
      merged_first = std::min<std::uint64_t>(merged_first, it->first);
      merged_last = std::max<std::uint64_t>(merged_last, it->second);
      it = covered_.erase(it);
    }
    if (cursor <= last) emit(static_cast<std::uint32_t>(cursor), last);
    covered_.emplace(static_cast<std::uint32_t>(merged_first), static_cast<std::uint32_t>(merged_last));
  }

 private:
  // First code to last code. The ranges neither overlap nor touch, because add erases whatever it
  // merges.
  std::map<std::uint32_t, std::uint32_t> covered_;
};

// Codes first..last, glyph (code + delta) mod 65536: one run, or two where the glyph wraps.
void push_delta_runs(std::vector<Run>& runs, std::uint32_t first, std::uint32_t last, std::uint16_t delta) {
  // A run's glyphs rise without wrapping, so a wrap needs a second run. With delta 0xFFF0, codes
  // 0..0x20 become 0..0x0F from glyph 0xFFF0 and 0x10..0x20 from glyph 0.
  const std::uint32_t wrap_code = 0x10000 - delta;  // first code whose glyph wraps to 0
  if (delta != 0 && first < wrap_code && last >= wrap_code) {
    runs.push_back({first, wrap_code - 1, (first + delta) & 0xFFFF});
    runs.push_back({wrap_code, last, 0});
    return;
  }
  // The mask also covers a range lying wholly past the wrap: delta 0xFFF0 and first code 0x12 give
  // glyph 2.
  runs.push_back({first, last, (first + delta) & 0xFFFF});
}

// Reads four parallel arrays of seg_count entries. The start codes begin at 16 + 2 * seg_count and
// not at 14 + 2 * seg_count, because two bytes lie between them and the end codes.
MetricsResult<std::vector<Run>> read_format_4(sfnt::CheckedReads& cmap, std::uint64_t at) {
  const std::uint16_t seg_count = cmap.u16(at + 6, "cmap4 segCountX2") / 2;
  std::vector<std::uint16_t> end(seg_count), start(seg_count), delta(seg_count), range_offset(seg_count);
  for (std::uint32_t i = 0; i < seg_count; ++i) end[i] = cmap.u16(at + 14 + 2 * i, "cmap4 endCode");
  for (std::uint32_t i = 0; i < seg_count; ++i) start[i] = cmap.u16(at + 16 + 2 * seg_count + 2 * i, "cmap4 startCode");
  for (std::uint32_t i = 0; i < seg_count; ++i) delta[i] = cmap.u16(at + 16 + 4 * seg_count + 2 * i, "cmap4 idDelta");
  for (std::uint32_t i = 0; i < seg_count; ++i) {
    range_offset[i] = cmap.u16(at + 16 + 6 * seg_count + 2 * i, "cmap4 idRangeOffset");
  }
  if (!cmap.ok()) return std::unexpected(malformed(*cmap.failure()));
  const sfnt::BigEndianReader& reader = cmap.reader();
  // Every glyph index a segment would read must lie inside the table, also for codes a later
  // segment replaces: the positions grow with the code, so the last one decides.
  for (std::uint32_t i = 0; i < seg_count; ++i) {
    // Must skip the same segments as the building loop below, which reads the glyph array without
    // checking.
    if (start[i] == 0xFFFF || start[i] > end[i] || range_offset[i] == 0) continue;
    // A range offset counts from the position of its own entry. With 2 segments, entry 0 is at
    // byte 28 of the subtable, so an offset of 4 leads to byte 32, just after the array.
    const std::uint64_t position = at + 16 + 6 * seg_count + 2 * i;
    if (!reader.holds(position + range_offset[i] + 2 * (std::uint64_t{end[i]} - start[i]), 2)) {
      return std::unexpected(FontMetricsError{FontMetricsError::Malformed{"cmap4 glyphIdArray"}});
    }
  }
  std::vector<Run> runs;
  LaterRangesWin ranges;
  for (std::uint32_t i = seg_count; i-- > 0;) {
    if (start[i] == 0xFFFF || start[i] > end[i]) continue;
    const std::uint64_t position = at + 16 + 6 * seg_count + 2 * i;
    ranges.add(start[i], end[i], [&](std::uint32_t first, std::uint32_t last) {
      if (range_offset[i] == 0) {
        push_delta_runs(runs, first, last, delta[i]);
        return;
      }
      for (std::uint32_t c = first; c <= last; ++c) {
        // The index counts from the segment's start and not from the piece's, since a piece may
        // begin later when other segments cover the front.
        const std::uint16_t stored = *reader.u16(position + range_offset[i] + 2 * std::uint64_t{c - start[i]}, "");
        // A stored 0 stays glyph 0; the delta applies only to other values.
        const std::uint32_t glyph = stored == 0 ? 0 : (stored + delta[i]) & 0xFFFF;
        // Extends the last run while code and glyph both go up by one: codes 65, 66, 67 with
        // glyphs 10, 11, 20 give the runs 65..66 and 67.
        if (!runs.empty() && runs.back().last + 1 == c && runs.back().first_glyph + (c - runs.back().first) == glyph &&
            runs.back().first_glyph + (c - runs.back().first) <= 0xFFFF) {
          runs.back().last = c;
        } else {
          runs.push_back({c, c, glyph});
        }
      }
    });
  }
  return runs;
}

MetricsResult<std::vector<Run>> read_format_12(sfnt::CheckedReads& cmap, std::uint64_t at) {
  const std::uint32_t group_count = cmap.u32(at + 12, "cmap12 numGroups");
  if (!cmap.ok()) return std::unexpected(malformed(*cmap.failure()));
  // Every group must be readable before any is kept, so the table must hold them all; a count
  // the table cannot hold fails at the first group past its end, as reading in order would.
  const sfnt::BigEndianReader& reader = cmap.reader();
  // The loop ends at the first group outside the table, so a huge stored count costs no more than
  // the table's size.
  for (std::uint32_t g = 0; g < group_count; ++g) {
    const std::uint64_t group = at + 16 + std::uint64_t{g} * 12;
    if (!reader.holds(group, 12)) {
      (void)cmap.u32(group, "cmap12 startCharCode");
      (void)cmap.u32(group + 4, "cmap12 endCharCode");
      (void)cmap.u32(group + 8, "cmap12 startGlyphID");
      return std::unexpected(malformed(*cmap.failure()));
    }
    const std::uint32_t first = *reader.u32(group, "");
    const std::uint32_t last = *reader.u32(group + 4, "");
    const std::uint32_t first_glyph = *reader.u32(group + 8, "");
    // A group whose glyph ids would pass the 32-bit range names no glyph one can draw.
    if (first <= last && std::uint64_t{first_glyph} + (last - first) > 0xFFFFFFFFull) {
      return std::unexpected(FontMetricsError{FontMetricsError::Malformed{"cmap12 startGlyphID"}});
    }
  }
  std::vector<Run> runs;
  LaterRangesWin ranges;
  for (std::uint32_t g = group_count; g-- > 0;) {
    const std::uint64_t group = at + 16 + std::uint64_t{g} * 12;
    const std::uint32_t first = *reader.u32(group, "");
    // Codes past kLastCodePoint are cut off, and a group that starts beyond it is then dropped as
    // empty.
    const std::uint32_t last = std::min(*reader.u32(group + 4, ""), kLastCodePoint);
    const std::uint32_t first_glyph = *reader.u32(group + 8, "");
    if (first > last) continue;
    ranges.add(first, last, [&](std::uint32_t piece_first, std::uint32_t piece_last) {
      // The glyph moves along with the piece: for a group 100..110 from glyph 50, the piece
      // 105..110 starts at glyph 55.
      runs.push_back({piece_first, piece_last, first_glyph + (piece_first - first)});
    });
  }
  return runs;
}

// A lower rank is preferred and -1 means the record is not used. Platform 3 encoding 1 comes
// before encoding 10, so encoding 10 is not chosen when both are present.
int record_rank(std::uint16_t platform, std::uint16_t encoding) {
  if (platform == 3 && encoding == 1) return 0;
  if (platform == 3 && encoding == 10) return 1;
  if (platform == 0 && (encoding == 3 || encoding == 4)) return 2;
  if (platform == 0) return 3;
  if (platform == 3 && encoding == 0) return 4;
  return -1;
}

}  // namespace

// Sorting by first code alone is enough because the runs built here do not overlap.
CharacterMap::CharacterMap(std::vector<Run> runs) : runs_(std::move(runs)) {
  std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
}

// Takes the last run that starts at or before the code, then checks that the run reaches it. A
// code mapped to glyph 0 returns 0, while an unmapped code returns nothing, and add_symbol_aliases
// relies on that difference.
std::optional<std::uint32_t> CharacterMap::find(std::uint32_t code) const {
  auto it = std::upper_bound(runs_.begin(), runs_.end(), code, [](std::uint32_t c, const Run& r) { return c < r.first; });
  if (it == runs_.begin()) return std::nullopt;
  --it;
  if (code > it->last) return std::nullopt;
  return it->first_glyph + (code - it->first);
}

// Codes mapped to glyph 0 are counted too.
std::uint64_t CharacterMap::code_count() const {
  std::uint64_t count = 0;
  for (const Run& run : runs_) count += std::uint64_t{run.last} - run.first + 1;
  return count;
}

CharacterMap add_symbol_aliases(const CharacterMap& map) {
  std::vector<Run> runs = map.runs();
  for (std::uint32_t c = 0xF000; c <= 0xF0FF; ++c) {
    const std::optional<std::uint32_t> glyph = map.find(c);
    // 0xF041 also becomes reachable as 0x41, unless 0x41 is already mapped, even to glyph 0. Each
    // code of the loop has its own low byte, so the added runs cannot collide with each other.
    if (!glyph || *glyph == 0 || map.find(c & 0xFF)) continue;
    runs.push_back({c & 0xFF, c & 0xFF, *glyph});
  }
  return CharacterMap(std::move(runs));
}

MetricsResult<CharacterMap> parse_character_map(std::string_view file, const FontTableDirectory& directory) {
  auto table = find_table(directory, file, "cmap");
  if (!table) return platform::forward_error(table);
  sfnt::CheckedReads cmap(*table);
  const std::uint16_t record_count = cmap.u16(2, "cmap numTables");
  // 5 is one above the worst usable rank and means that nothing has been chosen.
  int best_rank = 5;
  std::uint32_t chosen = 0;
  bool symbol = false;
  for (std::uint32_t i = 0; i < record_count; ++i) {
    const std::uint16_t platform = cmap.u16(4 + 8 * std::uint64_t{i}, "cmap platformID");
    const std::uint16_t encoding = cmap.u16(6 + 8 * std::uint64_t{i}, "cmap encodingID");
    const std::uint32_t offset = cmap.u32(8 + 8 * std::uint64_t{i}, "cmap subtable offset");
    if (!cmap.ok()) return std::unexpected(malformed(*cmap.failure()));
    const int rank = record_rank(platform, encoding);
    // Among records of equal rank the first one stays.
    if (rank < 0 || rank >= best_rank) continue;
    best_rank = rank;
    chosen = offset;
    symbol = rank == 4;
    // Nothing can beat rank 0, so later records are not read and cannot cause a failure.
    if (rank == 0) break;
  }
  if (!cmap.ok()) return std::unexpected(malformed(*cmap.failure()));
  // A font without a usable record gets an empty map, not an error; a subtable in a format other
  // than 4 and 12 ends the same way below.
  if (best_rank == 5) return CharacterMap();
  const std::uint16_t format = cmap.u16(chosen, "cmap subtable format");
  if (!cmap.ok()) return std::unexpected(malformed(*cmap.failure()));
  MetricsResult<std::vector<Run>> runs = format == 4    ? read_format_4(cmap, chosen)
                                         : format == 12 ? read_format_12(cmap, chosen)
                                                        : std::vector<Run>{};
  if (!runs) return platform::forward_error(runs);
  CharacterMap map(std::move(*runs));
  if (symbol) return add_symbol_aliases(map);
  return map;
}

}  // namespace norvex::text::ttf_metrics
