/*
 * Maps normalized coordinates through avar and works out how far variation data shifts a glyph's
 * horizontal origin. For the shift, phantom_origin_delta locates the glyph's gvar data, gets the
 * index of the first phantom point from outline_point_count, then walks the tuples, decoding point
 * numbers and deltas and adding each delta weighted by tuple_scalar. The packed readers advance
 * the caller's offset, so point numbers must be read before the deltas behind them. Unreadable
 * gvar data gives nullopt, while an unreadable avar leaves the coordinates as they were.
 */
#include "text/ttf_metrics/glyph_variations.hpp"

#include <algorithm>

#include "core/checked_reserve.hpp"
#include "text/sfnt/big_endian_reader.hpp"

namespace norvex::text::ttf_metrics {

namespace {

using sfnt::BigEndianReader;

}  // namespace

std::int32_t fixed_divide(std::int64_t a, std::int64_t b) {
  if (b == 0) return a < 0 ? -0x7FFFFFFF : 0x7FFFFFFF;
  const bool negative = (a < 0) != (b < 0);
  const std::int64_t ua = a < 0 ? -a : a;
  const std::int64_t ub = b < 0 ? -b : b;
  // Half the divisor is added to the magnitude, so 2/3 becomes (131072 + 1) / 3 = 43691 and -2/3
  // becomes -43691. Rounding the signed value instead would treat the two differently.
  const std::int64_t q = (ua * 65536 + ub / 2) / ub;
  return static_cast<std::int32_t>(negative ? -q : q);
}

namespace {

// The number of points of a glyph's outline: the phantom points follow them.
std::optional<std::uint32_t> outline_point_count(std::string_view glyf, std::string_view loca, std::int16_t format,
                                                 std::uint32_t glyph) {
  const BigEndianReader l(loca);
  std::uint64_t start = 0, end = 0;
  if (format != 0) {
    auto s = l.u32(4 * std::uint64_t{glyph}, ""), e = l.u32(4 * std::uint64_t{glyph} + 4, "");
    if (!s || !e) return std::nullopt;
    start = *s, end = *e;
  } else {
    auto s = l.u16(2 * std::uint64_t{glyph}, ""), e = l.u16(2 * std::uint64_t{glyph} + 2, "");
    if (!s || !e) return std::nullopt;
    start = std::uint64_t{*s} * 2, end = std::uint64_t{*e} * 2;
  }
  // Without an outline the phantom points start at index 0.
  if (start == end) return 0;
  if (end < start || end > glyf.size()) return std::nullopt;
  const BigEndianReader g(glyf.substr(start, end - start));
  auto contours = g.i16(0, "");
  if (!contours) return std::nullopt;
  if (*contours >= 0) {
    if (*contours == 0) return 0;
    // The contour end points follow the ten-byte header, and the last one is the highest point
    // index. With two contours it sits at byte 12; a value of 7 there means 8 points.
    auto last = g.u16(10 + 2 * std::uint64_t(*contours - 1), "");
    if (!last) return std::nullopt;
    return std::uint32_t{*last} + 1;
  }
  // In a composite glyph each component counts as one point, so the component records are walked
  // and counted.
  std::uint32_t components = 0;
  std::uint64_t at = 10;
  for (;;) {
    auto flags = g.u16(at, "");
    if (!flags) return std::nullopt;
    ++components;
    // A record has flags and a glyph index, then arguments of two or four bytes and an optional
    // transform of two, four or eight. Flags of 0x0021 take 8 bytes and announce another record.
    at += 4 + ((*flags & 0x0001) ? 4 : 2);
    if (*flags & 0x0008) at += 2;
    else if (*flags & 0x0040) at += 4;
    else if (*flags & 0x0080) at += 8;
    if (!(*flags & 0x0020)) return components;
    if (components > 0xFFFF) return std::nullopt;
  }
}

// Packed point numbers at `at`; nothing for "all points".
struct PointNumbers {
  bool all = false;
  std::vector<std::uint32_t> points;
};
std::optional<PointNumbers> read_point_numbers(const BigEndianReader& r, std::uint64_t& at) {
  auto first = r.u8(at++, "");
  if (!first) return std::nullopt;
  PointNumbers out;
  std::uint32_t count = *first;
  if (count == 0) {
    out.all = true;
    return out;
  }
  if (count & 0x80) {
    auto second = r.u8(at++, "");
    if (!second) return std::nullopt;
    // A set high bit makes the count two bytes long: 0x81 0x02 gives (1 << 8) | 2 = 258.
    count = ((count & 0x7F) << 8) | *second;
  }
  std::uint32_t point = 0;
  while (out.points.size() < count) {
    auto control = r.u8(at++, "");
    if (!control) return std::nullopt;
    // The low seven bits hold the run length less one and the high bit selects 16-bit entries.
    // Entries are increments on the previous point, so 3, 2, 4 stand for points 3, 5 and 9.
    const std::uint32_t run = (*control & 0x7F) + 1u;
    for (std::uint32_t i = 0; i < run && out.points.size() < count; ++i) {
      if (*control & 0x80) {
        auto v = r.u16(at, "");
        if (!v) return std::nullopt;
        point += *v;
        at += 2;
      } else {
        auto v = r.u8(at++, "");
        if (!v) return std::nullopt;
        point += *v;
      }
      out.points.push_back(point & 0xFFFF);
    }
  }
  return out;
}

// Returns exactly count deltas or nothing. A control byte of 0x82 stands for three zeros with no
// data behind it, 0x41 for two 16-bit values and 0x01 for two signed bytes. A run longer than
// needed is cut off at count.
std::optional<std::vector<std::int32_t>> read_deltas(const BigEndianReader& r, std::uint64_t& at, std::uint32_t count) {
  std::vector<std::int32_t> out;
  core::reserve_bounded(out, count);
  while (out.size() < count) {
    auto control = r.u8(at++, "");
    if (!control) return std::nullopt;
    const std::uint32_t run = (*control & 0x3F) + 1u;
    for (std::uint32_t i = 0; i < run && out.size() < count; ++i) {
      if (*control & 0x80) {
        out.push_back(0);
      } else if (*control & 0x40) {
        auto v = r.i16(at, "");
        if (!v) return std::nullopt;
        out.push_back(*v);
        at += 2;
      } else {
        auto v = r.u8(at++, "");
        if (!v) return std::nullopt;
        out.push_back(static_cast<std::int8_t>(*v));
      }
    }
  }
  return out;
}

// Multiplies one factor per axis, each falling from 1 at the peak to 0 at the edge of the region.
// With a peak of 16384 and a coordinate of 8192 the factor is 0.5; two such axes give 0.25. An
// axis with peak 0 has no influence, and a missing coordinate counts as 0.
double tuple_scalar(std::span<const int> coords, std::span<const int> peak, std::span<const int> start,
                    std::span<const int> end, bool intermediate) {
  double scalar = 1;
  for (std::size_t k = 0; k < peak.size(); ++k) {
    const int p = peak[k];
    const int c = k < coords.size() ? coords[k] : 0;
    if (p == 0) continue;
    if (c == 0) return 0;
    if (c == p) continue;
    if (intermediate) {
      const int s = start[k], e = end[k];
      // A region that is out of order or spans zero is ignored for this axis. Past this check and
      // the next, c lies inside the region and differs from p, so the divisor used is not zero.
      if (s > p || p > e || (s < 0 && e > 0)) continue;
      if (c < s || c > e) return 0;
      scalar *= c < p ? double(c - s) / (p - s) : double(e - c) / (e - p);
    } else {
      // Without explicit bounds the region runs from 0 to the peak, so a coordinate beyond the
      // peak gives 0, not a factor above 1.
      if (c < std::min(0, p) || c > std::max(0, p)) return 0;
      scalar *= double(c) / p;
    }
  }
  return scalar;
}

}  // namespace

std::vector<std::int32_t> map_through_avar(std::string_view avar, std::vector<std::int32_t> coordinates) {
  if (avar.size() < 8) return coordinates;
  const BigEndianReader r(avar);
  const std::uint16_t axis_count = *r.u16(6, "");
  // Results go into a copy so that a failure on a later axis can still return the whole input
  // unchanged, never a half-mapped list.
  std::vector<std::int32_t> mapped = coordinates;
  std::uint64_t at = 8;
  for (std::uint32_t k = 0; k < axis_count; ++k) {
    auto pair_count = r.u16(at, "");
    if (!pair_count) return coordinates;
    at += 2;
    if (!r.holds(at, std::uint64_t{*pair_count} * 4)) return coordinates;
    if (k < coordinates.size() && *pair_count > 0) {
      // Coordinates are 16.16 here and F2Dot14 in the table.
      const std::int32_t v = coordinates[k];
      auto from = [&](std::uint32_t i) { return std::int32_t{*r.i16(at + 4 * std::uint64_t{i}, "")} * 4; };
      auto to = [&](std::uint32_t i) { return std::int32_t{*r.i16(at + 4 * std::uint64_t{i} + 2, "")} * 4; };
      // The search stops at the first pair whose from value is not below v. Before the first pair
      // or after the last, v is shifted by that pair's offset instead of interpolated.
      std::uint32_t i = 0;
      while (i < *pair_count && v > from(i)) ++i;
      if (i < *pair_count && v == from(i)) {
        mapped[k] = to(i);
      } else if (i == 0) {
        mapped[k] = to(0) + (v - from(0));
      } else if (i == *pair_count) {
        mapped[k] = to(i - 1) + (v - from(i - 1));
      } else {
        // Here v lies strictly between two from values, so the span is positive. If 0 to 65536
        // maps onto 0 to 32768, v = 32768 gives a ratio of 32768 and a result of 16384.
        const std::int64_t span = from(i) - from(i - 1);
        mapped[k] = to(i - 1) + static_cast<std::int32_t>(
                                    (std::int64_t{fixed_divide(v - from(i - 1), span)} * (to(i) - to(i - 1)) + 32768) >> 16);
      }
    }
    at += std::uint64_t{*pair_count} * 4;
  }
  return mapped;
}

std::optional<HvarBearingMaps> hvar_bearing_maps(std::string_view hvar) {
  const BigEndianReader r(hvar);
  // These two fields are offsets to the mappings, and 0 means there is none.
  auto lsb = r.u32(12, "");
  auto rsb = r.u32(16, "");
  if (!lsb || !rsb) return std::nullopt;
  return HvarBearingMaps{*lsb != 0, *rsb != 0};
}

std::optional<double> phantom_origin_delta(std::string_view gvar, std::string_view glyf, std::string_view loca,
                                           std::int16_t index_to_loc_format, std::uint32_t glyph,
                                           std::span<const int> coordinates) {
  const BigEndianReader r(gvar);
  auto axis_count = r.u16(4, ""), shared_count = r.u16(6, ""), glyph_count = r.u16(12, ""), flags = r.u16(14, "");
  auto shared_offset = r.u32(8, ""), array_offset = r.u32(16, "");
  if (!axis_count || !shared_count || !glyph_count || !flags || !shared_offset || !array_offset) return std::nullopt;
  if (glyph >= *glyph_count) return 0.0;
  std::uint64_t data_start = 0, data_end = 0;
  if (*flags & 1) {
    auto s = r.u32(20 + 4 * std::uint64_t{glyph}, ""), e = r.u32(24 + 4 * std::uint64_t{glyph}, "");
    if (!s || !e) return std::nullopt;
    data_start = *s, data_end = *e;
  } else {
    auto s = r.u16(20 + 2 * std::uint64_t{glyph}, ""), e = r.u16(22 + 2 * std::uint64_t{glyph}, "");
    if (!s || !e) return std::nullopt;
    data_start = std::uint64_t{*s} * 2, data_end = std::uint64_t{*e} * 2;
  }
  if (data_start == data_end) return 0.0;
  if (data_end < data_start || !r.holds(*array_offset + data_start, data_end - data_start)) return std::nullopt;
  const std::optional<std::uint32_t> points = outline_point_count(glyf, loca, index_to_loc_format, glyph);
  if (!points) return std::nullopt;
  // Phantom points are numbered directly after the outline's: with 8 outline points the first is
  // number 8 and the total is 12.
  const std::uint32_t phantom = *points;
  const std::uint32_t total_points = *points + 4;

  const BigEndianReader d(gvar.substr(*array_offset + data_start, data_end - data_start));
  auto tuple_word = d.u16(0, ""), serialized_offset = d.u16(2, "");
  if (!tuple_word || !serialized_offset) return std::nullopt;
  const std::uint32_t tuple_count = *tuple_word & 0x0FFF;
  std::uint64_t serialized = *serialized_offset;
  // Shared point numbers sit ahead of the first tuple's data, so reading them also moves
  // serialized to where that data begins. Without them a tuple defaults to all points.
  PointNumbers shared_points{true, {}};
  if (*tuple_word & 0x8000) {
    auto read = read_point_numbers(d, serialized);
    if (!read) return std::nullopt;
    shared_points = std::move(*read);
  }
  const std::size_t axes = *axis_count;
  std::vector<int> peak(axes), start(axes), end(axes);
  std::uint64_t header = 4;
  double delta = 0;
  for (std::uint32_t t = 0; t < tuple_count; ++t) {
    auto size = d.u16(header, ""), index = d.u16(header + 2, "");
    if (!size || !index) return std::nullopt;
    header += 4;
    if (*index & 0x8000) {
      for (std::size_t k = 0; k < axes; ++k, header += 2) {
        auto v = d.i16(header, "");
        if (!v) return std::nullopt;
        peak[k] = *v;
      }
    } else {
      // Shared peaks are stored as one row per tuple: index 2 with 3 axes starts 12 bytes into the
      // list.
      const std::uint64_t at = *shared_offset + (static_cast<std::uint64_t>(*index & 0x0FFF) * axes) * 2;
      for (std::size_t k = 0; k < axes; ++k) {
        auto v = r.i16(at + 2 * k, "");
        if (!v) return std::nullopt;
        peak[k] = *v;
      }
    }
    const bool intermediate = (*index & 0x4000) != 0;
    if (intermediate) {
      for (std::size_t k = 0; k < axes; ++k, header += 2) {
        auto v = d.i16(header, "");
        if (!v) return std::nullopt;
        start[k] = *v;
      }
      // All starts come before all ends in the header, hence two loops.
      for (std::size_t k = 0; k < axes; ++k, header += 2) {
        auto v = d.i16(header, "");
        if (!v) return std::nullopt;
        end[k] = *v;
      }
    }
    std::uint64_t at = serialized;
    const std::uint64_t next = serialized + *size;
    // Advancing by the declared size at once keeps the next tuple aligned, however much of this
    // one is decoded.
    serialized = next;
    if (!d.holds(at, *size)) return std::nullopt;
    // The reader ends with this tuple, so packed data can't run on into the next. It still begins
    // at the glyph's data, which keeps at valid as an offset.
    const BigEndianReader tuple_data(d.bytes().substr(0, next));
    PointNumbers own = shared_points;
    if (*index & 0x2000) {
      auto read = read_point_numbers(tuple_data, at);
      if (!read) return std::nullopt;
      own = std::move(*read);
    }
    const std::uint32_t count = own.all ? total_points : static_cast<std::uint32_t>(own.points.size());
    // Only the x deltas are decoded; the y deltas behind them are passed over through the size.
    auto x = read_deltas(tuple_data, at, count);
    if (!x) return std::nullopt;
    const double scalar = tuple_scalar(coordinates, peak, start, end, intermediate);
    if (scalar == 0) continue;
    if (own.all) {
      delta += scalar * (*x)[phantom];
      continue;
    }
    // Entry i of the deltas belongs to entry i of the point list. A tuple that doesn't list the
    // phantom point adds nothing.
    for (std::size_t i = 0; i < own.points.size(); ++i) {
      if (own.points[i] == phantom) {
        delta += scalar * (*x)[i];
        break;
      }
    }
  }
  return delta;
}

}  // namespace norvex::text::ttf_metrics
