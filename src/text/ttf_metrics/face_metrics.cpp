/*
 * Turns the bytes of a font file into the metrics of one face, and keeps recently loaded faces in
 * a process-wide cache. A lookup by path and family first searches the cache; on a miss it reads
 * the file, parses it and stores the result. Parsing locates the face for the family, reads its
 * table directory, then takes the line metrics, character map, advances and optional tables from
 * it, and finally applies a variation instance if the face has an fvar table. The cache list is
 * shared by all threads and guarded by one mutex, which is not held while a file is read or
 * parsed.
 */
#include "text/ttf_metrics/face_metrics.hpp"

#include <list>
#include <mutex>
#include <utility>

#include "text/font_resolver/font_resolution.hpp"
#include "text/sfnt/font_file_bytes.hpp"
#include "text/ttf_metrics/glyph_extents.hpp"
#include "text/ttf_metrics/variation_instance.hpp"
#include "platform/forward_error.hpp"

namespace norvex::text::ttf_metrics {

namespace {

// Widening before negating matters for -32768, whose magnitude 32768 does not fit in 16 signed
// bits but does in the unsigned cast.
std::int32_t magnitude(std::int16_t value) { return static_cast<std::uint16_t>(value < 0 ? -std::int32_t{value} : value); }

std::mutex& metrics_lock() {
  static std::mutex lock;
  return lock;
}

// Ordered by use: the front entry is the least recently used, the back one the latest. Hold
// metrics_lock() while touching it.
std::list<std::pair<std::string, LoadedFaceMetrics>>& metrics_cache() {
  static std::list<std::pair<std::string, LoadedFaceMetrics>> cache;
  return cache;
}

}  // namespace

// The 78-byte minimum covers the last required field, two bytes at offset 76, so the reads below
// can be dereferenced unchecked. The cap height at 88 needs 90 bytes and otherwise stays 0.
std::optional<Os2Metrics> read_os2_metrics(const FontTableDirectory& directory, std::string_view file) {
  auto table = find_table(directory, file, "OS/2");
  if (!table || table->size() < 78) return std::nullopt;
  const sfnt::BigEndianReader os2(*table);
  Os2Metrics metrics;
  metrics.typo_ascender = *os2.i16(68, "");
  metrics.typo_descender = static_cast<std::uint16_t>(magnitude(*os2.i16(70, "")));
  metrics.typo_line_gap = *os2.i16(72, "");
  metrics.win_ascent = *os2.u16(74, "");
  metrics.win_descent = *os2.u16(76, "");
  if (table->size() >= 90) metrics.cap_height = *os2.i16(88, "");
  metrics.use_typo_metrics = (*os2.u16(62, "") & 0x80) != 0;
  return metrics;
}

// The order of the steps decides which error a font with several defects reports: face, directory,
// head, hhea, cmap, then hmtx.
MetricsResult<LoadedFaceMetrics> parse_face_metrics(std::string_view file, std::string_view path,
                                                    std::string_view family) {
  const std::optional<std::uint32_t> face = font_resolver::family_face_offset(file, family);
  if (!face) return std::unexpected(FontMetricsError{FontMetricsError::FaceUnavailable{std::string(path)}});
  auto directory = read_table_directory(file, *face, path);
  if (!directory) return platform::forward_error(directory);

  auto head = find_table(*directory, file, "head");
  if (!head) return platform::forward_error(head);
  if (head->size() < 20) return std::unexpected(FontMetricsError{FontMetricsError::Malformed{"head unitsPerEm"}});
  auto hhea_table = find_table(*directory, file, "hhea");
  if (!hhea_table) return platform::forward_error(hhea_table);
  // The four reads run without a check in between; a failure is remembered and its label reported
  // once at the end. No value may be used before ok() is tested.
  sfnt::CheckedReads hhea(*hhea_table);
  const std::int16_t hhea_ascender = hhea.i16(4, "hhea ascender");
  const std::int16_t hhea_descender = hhea.i16(6, "hhea descender");
  const std::int16_t hhea_line_gap = hhea.i16(8, "hhea lineGap");
  const std::uint16_t h_metric_count = hhea.u16(34, "hhea numberOfHMetrics");
  if (!hhea.ok()) return std::unexpected(malformed(*hhea.failure()));

  auto metrics = std::make_shared<FaceMetrics>();
  metrics->path = std::string(path);
  metrics->units_per_em = *sfnt::BigEndianReader(*head).u16(18, "");
  metrics->number_of_h_metrics = h_metric_count;
  if (const std::optional<Os2Metrics> os2 = read_os2_metrics(*directory, file)) {
    // The typo pair needs both the flag and a positive ascender; otherwise the win pair is used.
    // With typo 700/-300 and win 900/250, the flag gives 700 and 300, and without it 900 and 250.
    // The line gap is the typo one either way.
    const bool typo = os2->use_typo_metrics && os2->typo_ascender > 0;
    metrics->ascender = typo ? os2->typo_ascender : os2->win_ascent;
    metrics->descender = typo ? os2->typo_descender : os2->win_descent;
    metrics->line_gap = os2->typo_line_gap;
    metrics->typo_ascender = os2->typo_ascender;
    metrics->typo_descender = os2->typo_descender;
    metrics->cap_height = os2->cap_height;
    metrics->use_typo_metrics = os2->use_typo_metrics;
  } else {
    metrics->ascender = hhea_ascender;
    metrics->descender = magnitude(hhea_descender);
    metrics->line_gap = hhea_line_gap;
  }

  auto character_map = parse_character_map(file, *directory);
  if (!character_map) return platform::forward_error(character_map);
  metrics->character_map = std::move(*character_map);
  auto horizontal = parse_horizontal_metrics(file, *directory, h_metric_count);
  if (!horizontal) return platform::forward_error(horizontal);
  metrics->advance_widths = std::move(horizontal->advance_widths);
  metrics->left_side_bearings = std::move(horizontal->left_side_bearings);
  // Vertical advances, glyph extents and kerning are optional: if one fails to parse, its fields
  // stay empty and the face still loads.
  if (auto vertical = parse_vertical_advances(file, *directory)) metrics->vertical_advances = std::move(*vertical);
  if (auto extents = parse_glyph_extents(file, *directory)) {
    metrics->glyph_widths = std::move(extents->widths);
    metrics->glyph_y_max = std::move(extents->y_max);
  }
  if (auto kerning = parse_kerning_pairs(file, *directory)) metrics->kerning_pairs = std::move(*kerning);
  // Built from hhea even when OS/2 supplied the ascender and descender above, so it need not equal
  // their sum: 800 + 100 + 200 gives 1100 whatever OS/2 says.
  metrics->line_height = std::int32_t{hhea_ascender} + hhea_line_gap + magnitude(hhea_descender);

  LoadedFaceMetrics loaded;
  if (has_table(*directory, "fvar")) {
    // Must come before the metrics are moved into the result, since the selection works on them.
    auto selected = select_variation_instance(*metrics, file, path, family);
    if (!selected) return platform::forward_error(selected);
    if (*selected) loaded.variation_rsb_exact = std::make_shared<const std::vector<bool>>(std::move(**selected));
  }
  loaded.metrics = std::move(metrics);
  return loaded;
}

MetricsResult<LoadedFaceMetrics> parse_font_tables(std::string_view path, std::string_view family) {
  std::string key = std::string(path) + "|" + std::string(family);
  {
    std::lock_guard guard(metrics_lock());
    auto& cache = metrics_cache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
      if (it->first == key) {
        // Splicing relinks the node at the back without copying it, which marks the entry as the
        // most recently used. A hit never opens the file, so it succeeds even if the file is gone.
        cache.splice(cache.end(), cache, it);
        return cache.back().second;
      }
    }
  }
  auto file = sfnt::read_font_file(std::filesystem::path(std::string(path)));
  if (!file) return std::unexpected(FontMetricsError{FontMetricsError::Io{file.error().display()}});
  auto loaded = parse_face_metrics(**file, path, family);
  // Failures are not cached, so the next call reads the file again.
  if (!loaded) return loaded;
  std::lock_guard guard(metrics_lock());
  auto& cache = metrics_cache();
  // Evicting before inserting keeps the list at no more than 32 entries: the 33rd key pushes out
  // the front one.
  if (cache.size() >= kFaceMetricsCacheEntries) cache.pop_front();
  cache.emplace_back(std::move(key), *loaded);
  return loaded;
}

}  // namespace norvex::text::ttf_metrics
