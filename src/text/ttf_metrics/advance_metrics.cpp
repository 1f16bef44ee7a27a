/*
 * Reads advances, bearings and kerning values straight from the bytes of a font's tables. Each
 * parser finds its table through the directory, reads big-endian fields at computed offsets, and
 * asks the checked reader whether all went well before it relies on the values. Missing data is
 * treated differently from table to table: a font without kerning is a normal result, while one
 * without horizontal or vertical metrics is an error the caller receives.
 */
#include "text/ttf_metrics/advance_metrics.hpp"

#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::text::ttf_metrics {

void KerningPairs::add(std::uint32_t left, std::uint32_t right, std::int32_t value, std::uint32_t times) {
  // A new key starts at 0, so the first value needs no special case. A pair whose values add up to
  // 0 still has an entry and counts in size().
  auto& sum = pairs_[key(left, right)];
  // The sum is made in unsigned arithmetic because signed overflow is undefined. Multiplying
  // modulo 2^32 equals adding that many times: -40 taken 3 times gives -120.
  sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) +
                                  static_cast<std::uint32_t>(value) * times);
}

std::optional<std::uint16_t> glyph_count(std::string_view file, const FontTableDirectory& directory) {
  auto maxp = find_table(directory, file, "maxp");
  if (!maxp || maxp->size() < 6) return std::nullopt;
  // The size check above covers bytes 4 and 5, so this read cannot fail and the result is used
  // directly.
  return *sfnt::BigEndianReader(*maxp).u16(4, "");
}

MetricsResult<HorizontalMetrics> parse_horizontal_metrics(std::string_view file, const FontTableDirectory& directory,
                                                          std::uint16_t number_of_h_metrics) {
  auto table = find_table(directory, file, "hmtx");
  if (!table) return platform::forward_error(table);
  sfnt::CheckedReads hmtx(*table);
  HorizontalMetrics metrics;
  // Either count can be the larger one. With more long metrics than glyphs, the result keeps all
  // the long metrics and is longer than the glyph count.
  const std::uint32_t total = std::max<std::uint32_t>(number_of_h_metrics, glyph_count(file, directory).value_or(0));
  core::reserve_bounded(metrics.advance_widths, total);
  core::reserve_bounded(metrics.left_side_bearings, total);
  for (std::uint32_t i = 0; i < number_of_h_metrics; ++i) {
    metrics.advance_widths.push_back(hmtx.u16(4 * std::uint64_t{i}, "hmtx advanceWidth"));
    metrics.left_side_bearings.push_back(hmtx.i16(4 * std::uint64_t{i} + 2, "hmtx lsb"));
    // A missing long metric fails the whole table, unlike a missing trailing bearing below.
    if (!hmtx.ok()) return std::unexpected(malformed(*hmtx.failure()));
  }
  const std::optional<std::uint16_t> glyphs = glyph_count(file, directory);
  // Without a glyph count there is no telling how many trailing bearings follow, so only the long
  // metrics are returned.
  if (!glyphs) return metrics;
  // With no long metrics the vector is empty and back() would be invalid, so the glyphs get an
  // advance of 0.
  const std::uint16_t last_advance = number_of_h_metrics == 0 ? 0 : metrics.advance_widths.back();
  // Trailing bearings take 2 bytes each after the 4-byte metrics: with 2 long metrics, the bearing
  // for k = 1 is at byte 10. Both vectors grow together and so keep the same length.
  for (std::uint32_t k = 0; number_of_h_metrics + k < *glyphs; ++k) {
    // A table cut inside the trailing bearings keeps the bearings read so far.
    const auto lsb = hmtx.reader().i16(4 * std::uint64_t{number_of_h_metrics} + 2 * std::uint64_t{k}, "hmtx trailing lsb");
    if (!lsb) break;
    metrics.advance_widths.push_back(last_advance);
    metrics.left_side_bearings.push_back(*lsb);
  }
  return metrics;
}

MetricsResult<KerningPairs> parse_kerning_pairs(std::string_view file, const FontTableDirectory& directory) {
  KerningPairs pairs;
  if (!has_table(directory, "kern")) return pairs;
  sfnt::CheckedReads kern(*find_table(directory, file, "kern"));
  const std::uint16_t version = kern.u16(0, "kern version");
  if (!kern.ok()) return std::unexpected(malformed(*kern.failure()));
  if (version != 0) return pairs;
  const std::uint16_t table_count = kern.u16(2, "kern nTables");
  std::uint64_t at = 4;
  for (std::uint32_t t = 0; t < table_count && kern.ok(); ++t) {
    const std::uint16_t length = kern.u16(at + 2, "kern subtable length");
    const std::uint16_t coverage = kern.u16(at + 4, "kern coverage");
    // A stored length of 0 makes every remaining count read this same subtable again: its
    // pairs are added once per remaining count, in one pass.
    const std::uint32_t times = length == 0 ? table_count - t : 1;
    // The high byte must be 0 and the low four bits exactly 1, while bits 4 to 7 are ignored:
    // 0x00F1 passes, 0x0003 and 0x0201 do not.
    if (kern.ok() && (coverage & 0xFF0F) == 0x0001) {
      const std::uint16_t pair_count = kern.u16(at + 6, "kern nPairs");
      for (std::uint32_t p = 0; p < pair_count && kern.ok(); ++p) {
        // Pairs start 14 bytes into the subtable and take 6 bytes each, so pair 2 is at offset 26.
        const std::uint64_t pair = at + 14 + 6 * std::uint64_t{p};
        const std::uint16_t left = kern.u16(pair, "kern left");
        const std::uint16_t right = kern.u16(pair + 2, "kern right");
        const std::int16_t value = kern.i16(pair + 4, "kern value");
        if (kern.ok()) pairs.add(left, right, value, times);
      }
    }
    // The position would not move, and the remaining counts are already in the factor: at t = 0 of
    // 3 subtables the pairs were added 3 times.
    if (length == 0) break;
    at += length;
  }
  // A read failure anywhere discards the pairs gathered so far.
  if (!kern.ok()) return std::unexpected(malformed(*kern.failure()));
  return pairs;
}

// Here a missing maxp is an error, because the result must have exactly one height per glyph.
MetricsResult<std::vector<std::uint16_t>> parse_vertical_advances(std::string_view file,
                                                                  const FontTableDirectory& directory) {
  auto vhea = find_table(directory, file, "vhea");
  if (!vhea) return platform::forward_error(vhea);
  auto vmtx_table = find_table(directory, file, "vmtx");
  if (!vmtx_table) return platform::forward_error(vmtx_table);
  auto maxp = find_table(directory, file, "maxp");
  if (!maxp) return platform::forward_error(maxp);
  sfnt::CheckedReads header(*vhea);
  const std::uint16_t metric_count = header.u16(34, "vhea numberOfVMetrics");
  if (!header.ok()) return std::unexpected(malformed(*header.failure()));
  sfnt::CheckedReads max_profile(*maxp);
  const std::uint16_t glyphs = max_profile.u16(4, "maxp numGlyphs");
  if (!max_profile.ok()) return std::unexpected(malformed(*max_profile.failure()));
  // A count of 0 would leave no last height to repeat below, and one above the glyph count would
  // give more heights than glyphs.
  if (metric_count < 1 || metric_count > glyphs) {
    return std::unexpected(FontMetricsError{FontMetricsError::Malformed{"vhea numberOfVMetrics"}});
  }
  std::vector<std::uint16_t> advances;
  if (!platform::try_reserve(advances, glyphs)) {
    return std::unexpected(FontMetricsError{FontMetricsError::Malformed{"vmtx allocation"}});
  }
  sfnt::CheckedReads vmtx(*vmtx_table);
  for (std::uint32_t i = 0; i < metric_count; ++i) {
    advances.push_back(vmtx.u16(4 * std::uint64_t{i}, "vmtx advanceHeight"));
    if (!vmtx.ok()) return std::unexpected(malformed(*vmtx.failure()));
  }
  // Glyphs past the stored metrics repeat the last height: 1000 and 900 for 4 glyphs become 1000,
  // 900, 900, 900.
  advances.resize(glyphs, advances.back());
  return advances;
}

}  // namespace norvex::text::ttf_metrics
