/*
 * Measures text by summing glyph advances and kerning taken from a face's metrics.
 * measure_text_extent cuts the text at line feeds and keeps the widest line,
 * measure_prefix_extents carries the same sums as running state and gives a result after each
 * unit, and printed_run_length adds up a single run. The first two keep their sums as integers and
 * turn them into sizes through the same helpers, which lets their results match exactly. A change
 * to how one treats spaces, surrogates, TABs or kerning has to be made in the other as well.
 */
#include "text/text_metrics/text_extent.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/checked_reserve.hpp"

namespace norvex::text::text_metrics {

namespace {

// Includes the no-break spaces U+00A0 and U+202F as well as TAB and CR, but not the zero-width
// U+200B.
bool is_trimmed_space(char16_t unit) {
  return (unit >= 0x09 && unit <= 0x0D) || (unit >= 0x1C && unit <= 0x20) || unit == 0x85 || unit == 0xA0 ||
         unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 ||
         unit == 0x202F || unit == 0x205F || unit == 0x3000;
}
bool is_high(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// These units add no advance, and they cut a line into separate kerning segments.
bool skipped(char16_t unit) { return unit == u'\t' || unit == u'\r'; }

// A glyph past the end of the table takes the last advance: with 3 widths, glyph 7 gets the third.
std::uint32_t font_advance(const ttf_metrics::FaceMetrics& face, std::uint32_t glyph) {
  if (face.advance_widths.empty()) return 0;
  return glyph < face.advance_widths.size() ? face.advance_widths[glyph] : face.advance_widths.back();
}

// Advances counted in font units, or in whole dots of a raster.
struct AdvanceGrid {
  double dots_per_unit = 0;  // 0: font units

  // With 50 dots to an em of 1000 units, an advance of 515 is 25.75 dots and counts as 26, which
  // unit() later turns back into 520 font units. The upper bound keeps the cast to an integer
  // defined; a larger or NaN product counts as 0.
  std::uint64_t step(std::uint32_t advance) const {
    if (!(dots_per_unit > 0)) return advance;
    const double dots = std::round(advance * dots_per_unit);
    return dots < 1e15 ? static_cast<std::uint64_t>(dots) : 0;
  }
  // Font units per counted step.
  double unit() const { return dots_per_unit > 0 ? 1 / dots_per_unit : 1; }
};

// A resolution that is zero, negative, NaN or infinite, or a face with 0 units per em, falls back
// to plain font units.
AdvanceGrid advance_grid(double dots_per_em, const ttf_metrics::FaceMetrics& face) {
  if (!(dots_per_em > 0) || !std::isfinite(dots_per_em) || face.units_per_em == 0) return {};
  return AdvanceGrid{dots_per_em / face.units_per_em};
}

// U+2010 takes the advance of the hyphen-minus. Kerning and printed_run_length look the code up
// unchanged.
std::uint64_t advance_of(const ttf_metrics::FaceMetrics& face, std::uint32_t code, const AdvanceGrid& grid) {
  return grid.step(font_advance(face, face.character_map.glyph(code == 0x2010 ? 0x2D : code)));
}

// A segment decoded with U+FFFD for each unpaired surrogate.
std::u32string decode_segment(std::u16string_view units) {
  std::u32string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (is_high(units[i]) && i + 1 < units.size() && is_low(units[i + 1])) {
      // For example D835 DC00 gives 0x10000 + 0xD400 + 0 = 0x1D400.
      out += static_cast<char32_t>(0x10000 + ((units[i] - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (is_high(units[i]) || is_low(units[i])) {
      out += U'\uFFFD';
    } else {
      out += units[i];
    }
  }
  return out;
}

std::int64_t line_kerning(const ttf_metrics::FaceMetrics& face, std::u16string_view line) {
  std::int64_t kern = 0;
  std::size_t start = 0;
  // Runs one step past the last unit so that the final segment is counted too. Neighbouring cuts
  // give empty segments, which add 0.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || skipped(line[i])) {
      kern += run_kerning(face, decode_segment(line.substr(start, i - start)));
      start = i + 1;
    }
  }
  return kern;
}

std::uint64_t line_advances(const ttf_metrics::FaceMetrics& face, std::u16string_view line, const AdvanceGrid& grid) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char16_t unit = line[i];
    if (skipped(unit)) continue;
    // Here a high surrogate finds its low one even across TABs and CRs, whereas kerning sees the
    // two in separate segments as unpaired. An unpaired surrogate is looked up under its own code.
    if (is_high(unit)) {
      std::size_t next = i + 1;
      while (next < line.size() && skipped(line[next])) ++next;
      if (next < line.size() && is_low(line[next])) {
        sum += advance_of(face, 0x10000 + ((unit - 0xD800) << 10) + (line[next] - 0xDC00), grid);
        i = next;
        continue;
      }
    }
    sum += advance_of(face, unit, grid);
  }
  return sum;
}

}  // namespace

std::int32_t run_kerning(const ttf_metrics::FaceMetrics& face, std::u32string_view run) {
  if (face.kerning_pairs.empty() || run.size() < 2) return 0;
  // Summed unsigned, so that an overflow wraps instead of being undefined; negative kerning comes
  // back right in the final cast.
  std::uint32_t sum = 0;
  std::uint32_t left = face.character_map.glyph(run[0]);
  for (std::size_t i = 1; i < run.size(); ++i) {
    const std::uint32_t right = face.character_map.glyph(run[i]);
    sum += static_cast<std::uint32_t>(face.kerning_pairs.value(left, right));
    left = right;
  }
  return static_cast<std::int32_t>(sum);
}

namespace {

// The scale of a measurement at one size; every width and height of a text, whole or prefix,
// goes through line_width and text_height so that both agree to the last bit.
struct ExtentScale {
  double units = 0;
  std::int32_t cell = 0;
  double a = 0;
  double b = 0;
  AdvanceGrid grid;
};

ExtentScale extent_scale(double size, const ttf_metrics::FaceMetrics& face, double dots_per_em) {
  ExtentScale s;
  s.grid = advance_grid(dots_per_em, face);
  s.units = face.units_per_em;
  // The descender is normally negative: 800 and -200 give a cell of 600.
  s.cell = static_cast<std::int32_t>(static_cast<std::uint32_t>(face.ascender) +
                                     static_cast<std::uint32_t>(face.descender));
  // A cell of 0 makes r and a infinite and b 0 for a finite size, so the width is NaN and the
  // callers leave that line out.
  const double r = s.units / s.cell;
  const double e = r > 0 ? size / r : 1.125 * size;
  // For a positive cell a * b comes to size / units: with 1000 units, a cell of 600 and size 10,
  // it is 0.1667 * 0.06 = 0.01. Merging or reordering the factors can change the last bits of a
  // width.
  s.a = 100 * r / s.units;
  s.b = e / 100;
  return s;
}

double line_width(const ExtentScale& s, std::uint64_t advances, std::int64_t kern_and_tabs, double size) {
  // Kerning and TABs are in font units and are not rounded to the grid; a TAB adds one font unit.
  return static_cast<double>(advances) * s.grid.unit() * s.a * s.b + static_cast<double>(kern_and_tabs) * size / s.units;
}

double text_height(const ExtentScale& s, std::size_t lines, bool breaks, const ttf_metrics::FaceMetrics& face,
                   double size) {
  const double m = breaks ? face.line_height : s.cell;
  return static_cast<double>(lines) * size * m / s.units;
}

std::uint32_t kern_value(const ttf_metrics::FaceMetrics& face, std::uint32_t left, std::uint32_t right) {
  return static_cast<std::uint32_t>(face.kerning_pairs.value(left, right));
}

}  // namespace

TextExtent measure_text_extent(std::u16string_view text, double size, const ttf_metrics::FaceMetrics& face,
                               double dots_per_em) {
  if (text.empty()) return {};
  // A text without TAB, CR or line feed is measured without kerning and takes its height from the
  // cell instead of the line height.
  const bool breaks = text.find_first_of(u"\t\n\r") != std::u16string_view::npos;
  const ExtentScale scale = extent_scale(size, face, dots_per_em);

  double width = 0;
  std::size_t lines = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    // A line feed at the end opens no further line: "A\n" has one line, "A\n\nB" has three.
    if (end == text.size() && start == text.size() && start != 0 && text[start - 1] == u'\n') break;
    const std::u16string_view line = text.substr(start, end - start);
    ++lines;
    const auto tabs = static_cast<std::int64_t>(std::count(line.begin(), line.end(), u'\t'));
    const std::int64_t kern = breaks ? line_kerning(face, line) : 0;
    // Only the advances of trailing spaces are dropped. Kerning and TABs are still counted over
    // the whole line, so "A\t" is the advance of A plus one font unit.
    std::size_t kept = line.size();
    while (kept > 0 && !is_high(line[kept - 1]) && !is_low(line[kept - 1]) && is_trimmed_space(line[kept - 1])) --kept;
    const double line_width_value = line_width(scale, line_advances(face, line.substr(0, kept), scale.grid), kern + tabs, size);
    if (!std::isnan(line_width_value)) width = std::max(width, line_width_value);
    start = end + 1;
  }
  return TextExtent{width, text_height(scale, lines, breaks, face, size)};
}

std::vector<TextExtent> measure_prefix_extents(std::u16string_view text, double size,
                                               const ttf_metrics::FaceMetrics& face, double dots_per_em) {
  std::vector<TextExtent> out;
  core::reserve_bounded(out, text.size());
  const ExtentScale scale = extent_scale(size, face, dots_per_em);
  const bool kerning = !face.kerning_pairs.empty();

  // Once set it stays set. Kerning is summed even before that, because a later TAB makes the
  // kerning of the whole line count.
  bool breaks = false;
  double done_width = 0;  // the widest finished line, every finished line ending in a break
  std::size_t done_lines = 0;

  // The current line. Advances count a high surrogate alone until its low surrogate arrives
  // (TABs and CRs between them are skipped, as the whole-text measure skips them).
  std::uint64_t advances = 0;
  std::uint64_t kept_advances = 0;  // the advances up to the last unit that is not trailing space
  std::optional<char16_t> open_high;
  std::int64_t tabs = 0;
  // Kerning of the line's finished segments (cut at TAB and CR) and of the current one, whose
  // decoding turns a high surrogate into U+FFFD until its low surrogate follows at once.
  std::int64_t kern_done = 0;
  std::uint32_t segment_kern = 0;
  std::optional<std::uint32_t> last_glyph;
  // Needed to take back the kerning against U+FFFD when a low surrogate completes the pair.
  std::optional<std::uint32_t> glyph_before_last;
  bool last_is_open_high = false;
  char16_t last_high = 0;

  const auto current_width = [&] {
    const std::int64_t kern = kern_done + static_cast<std::int32_t>(segment_kern);
    return line_width(scale, kept_advances, breaks ? kern + tabs : 0, size);
  };
  const auto end_segment = [&] {
    kern_done += static_cast<std::int32_t>(segment_kern);
    segment_kern = 0;
    last_glyph.reset();
    glyph_before_last.reset();
    last_is_open_high = false;
  };

  for (const char16_t unit : text) {
    if (unit == u'\n') {
      // Has to come before current_width, which leaves kerning and TABs out while this is false.
      breaks = true;
      end_segment();
      const double finished = current_width();
      if (!std::isnan(finished)) done_width = std::max(done_width, finished);
      ++done_lines;
      advances = kept_advances = 0;
      open_high.reset();
      tabs = kern_done = 0;
      // Counts the finished lines only, since a line feed at the end of a prefix opens no new
      // line.
      out.push_back(TextExtent{done_width, text_height(scale, done_lines, breaks, face, size)});
      continue;
    }
    if (skipped(unit)) {
      breaks = true;
      if (unit == u'\t') ++tabs;
      end_segment();
    } else {
      if (is_low(unit) && open_high) {
        // Replaces the advance counted for the lone high surrogate with that of the whole code
        // point. open_high outlives a TAB or CR, while end_segment clears last_is_open_high, so
        // advances may join a pair that kerning keeps apart.
        advances -= advance_of(face, *open_high, scale.grid);
        advances += advance_of(face, 0x10000 + ((*open_high - 0xD800) << 10) + (unit - 0xDC00), scale.grid);
        open_high.reset();
      } else {
        advances += advance_of(face, unit, scale.grid);
        if (is_high(unit)) {
          open_high = unit;
        } else {
          open_high.reset();
        }
      }
      if (kerning) {
        if (is_low(unit) && last_is_open_high) {
          const std::uint32_t paired =
              face.character_map.glyph(0x10000 + ((last_high - 0xD800) << 10) + (unit - 0xDC00));
          if (glyph_before_last) {
            // With no glyph before the surrogate there is no pair to correct, and only last_glyph
            // changes.
            segment_kern -= kern_value(face, *glyph_before_last, *last_glyph);
            segment_kern += kern_value(face, *glyph_before_last, paired);
          }
          last_glyph = paired;
          last_is_open_high = false;
        } else {
          const std::uint32_t glyph = face.character_map.glyph(is_high(unit) || is_low(unit) ? 0xFFFD : unit);
          if (last_glyph) segment_kern += kern_value(face, *last_glyph, glyph);
          glyph_before_last = last_glyph;
          last_glyph = glyph;
          last_is_open_high = is_high(unit);
          last_high = unit;
        }
      }
    }
    // Takes in any spaces passed since the last kept unit. For "A B" with advances 500, 250 and
    // 500 the kept sums are 500, 500 and 1250.
    if (is_high(unit) || is_low(unit) || !is_trimmed_space(unit)) kept_advances = advances;
    double width = done_width;
    const double line = current_width();
    if (!std::isnan(line)) width = std::max(width, line);
    out.push_back(TextExtent{width, text_height(scale, done_lines + 1, breaks, face, size)});
  }
  return out;
}

std::optional<double> printed_run_length(std::u32string_view run, double size, const ttf_metrics::FaceMetrics& face,
                                         double dots_per_em) {
  const AdvanceGrid grid = advance_grid(dots_per_em, face);
  if (run.empty() || face.units_per_em == 0) return std::nullopt;
  std::uint64_t dots = 0;
  std::uint32_t last = 0;
  for (std::size_t i = 0; i < run.size(); ++i) {
    const std::optional<std::uint32_t> glyph = face.character_map.find(run[i]);
    // One missing glyph voids the whole length, even after others have been added.
    if (!glyph) return std::nullopt;
    last = font_advance(face, *glyph);
    if (i + 1 < run.size()) dots += grid.step(last);
  }
  // With 50 dots to an em of 1000 units, two advances of 515 at size 10 give (520 + 515) * 10 /
  // 1000 = 10.35.
  const double length = (static_cast<double>(dots) * grid.unit() + last) * size / face.units_per_em;
  if (!std::isfinite(length)) return std::nullopt;
  return length;
}

}  // namespace norvex::text::text_metrics
