#include "text/text_metrics/text_extent.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace norvex::text::text_metrics {

namespace {

bool is_trimmed_space(char16_t unit) {
  return (unit >= 0x09 && unit <= 0x0D) || (unit >= 0x1C && unit <= 0x20) || unit == 0x85 || unit == 0xA0 ||
         unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 ||
         unit == 0x202F || unit == 0x205F || unit == 0x3000;
}
bool is_high(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool skipped(char16_t unit) { return unit == u'\t' || unit == u'\r'; }

std::uint32_t advance_of(const ttf_metrics::FaceMetrics& face, std::uint32_t code) {
  if (face.advance_widths.empty()) return 0;
  const std::uint32_t glyph = face.character_map.glyph(code == 0x2010 ? 0x2D : code);
  return glyph < face.advance_widths.size() ? face.advance_widths[glyph] : face.advance_widths.back();
}

// A segment decoded with U+FFFD for each unpaired surrogate.
std::u32string decode_segment(std::u16string_view units) {
  std::u32string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (is_high(units[i]) && i + 1 < units.size() && is_low(units[i + 1])) {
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
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || skipped(line[i])) {
      kern += run_kerning(face, decode_segment(line.substr(start, i - start)));
      start = i + 1;
    }
  }
  return kern;
}

std::uint64_t line_advances(const ttf_metrics::FaceMetrics& face, std::u16string_view line) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char16_t unit = line[i];
    if (skipped(unit)) continue;
    if (is_high(unit)) {
      std::size_t next = i + 1;
      while (next < line.size() && skipped(line[next])) ++next;
      if (next < line.size() && is_low(line[next])) {
        sum += advance_of(face, 0x10000 + ((unit - 0xD800) << 10) + (line[next] - 0xDC00));
        i = next;
        continue;
      }
    }
    sum += advance_of(face, unit);
  }
  return sum;
}

}  // namespace

std::int32_t run_kerning(const ttf_metrics::FaceMetrics& face, std::u32string_view run) {
  if (face.kerning_pairs.empty() || run.size() < 2) return 0;
  std::uint32_t sum = 0;
  std::uint32_t left = face.character_map.glyph(run[0]);
  for (std::size_t i = 1; i < run.size(); ++i) {
    const std::uint32_t right = face.character_map.glyph(run[i]);
    sum += static_cast<std::uint32_t>(face.kerning_pairs.value(left, right));
    left = right;
  }
  return static_cast<std::int32_t>(sum);
}

TextExtent measure_text_extent(std::u16string_view text, double size, const ttf_metrics::FaceMetrics& face) {
  if (text.empty()) return {};
  const bool breaks = text.find_first_of(u"\t\n\r") != std::u16string_view::npos;
  const double units = face.units_per_em;
  const std::int32_t cell = static_cast<std::int32_t>(static_cast<std::uint32_t>(face.ascender) +
                                                      static_cast<std::uint32_t>(face.descender));
  const double r = units / cell;
  const double e = r > 0 ? size / r : 1.125 * size;
  const double a = 100 * r / units;
  const double b = e / 100;

  double width = 0;
  std::size_t lines = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end == text.size() && start == text.size() && start != 0 && text[start - 1] == u'\n') break;
    const std::u16string_view line = text.substr(start, end - start);
    ++lines;
    const auto tabs = static_cast<std::int64_t>(std::count(line.begin(), line.end(), u'\t'));
    const std::int64_t kern = breaks ? line_kerning(face, line) : 0;
    std::size_t kept = line.size();
    while (kept > 0 && !is_high(line[kept - 1]) && !is_low(line[kept - 1]) && is_trimmed_space(line[kept - 1])) --kept;
    const double advances = static_cast<double>(line_advances(face, line.substr(0, kept)));
    const double line_width = advances * a * b + static_cast<double>(kern + tabs) * size / units;
    if (!std::isnan(line_width)) width = std::max(width, line_width);
    start = end + 1;
  }
  const double m = breaks ? face.line_height : cell;
  return TextExtent{width, static_cast<double>(lines) * size * m / units};
}

}  // namespace norvex::text::text_metrics
