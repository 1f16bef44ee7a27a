/*
 * Reads coordinates and line values from a record's text fields, converts coordinates to and from
 * mils, and writes changed values back. The lenient readers turn text they cannot use into 0,
 * while the strict Location reader refuses it. The coordinate and line style writers check the
 * value first, then compare it with the record held by the WriteContext, leave an equal value
 * where it stands, and otherwise remove the old keys before setting new ones. Location and Corner
 * take their keys from a table built when compiling; other names have theirs put together on each
 * call and go through the same code.
 */
#include "sch/kind_fields/coordinates.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "core/unicode_text.hpp"
#include "sch/record/record_common.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

namespace {

// Keeps the value modulo 65536 and reads bit 15 as the sign: 70000 is 0x11170, the mask leaves
// 0x1170, and the result is 4464.
std::int64_t low_16_bits_signed(std::int64_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFFu));
}

// Float to integer with saturation; a value that is not a number gives 0.
std::int64_t saturating_i64(double v) {
  if (std::isnan(v)) return 0;
  // As a double this limit rounds up to 2^63, the first value too large for the type, so the test
  // has to be >=. Casting an out-of-range double is undefined, which is why both ends are handled
  // before the cast.
  if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

}  // namespace

double coord_to_mils(const SchCoord& coord) {
  return static_cast<double>(coord.whole) * 10.0 + static_cast<double>(coord.fraction) / 10000.0;
}

SchCoord coord_from_mils(double mils) {
  // Truncation gives both parts the sign of the input: -32.5 gives whole -3, and the remaining
  // -2.5 mils give fraction -25000. Rounding down instead would give -4 and a positive fraction.
  const std::int64_t whole = saturating_i64(std::trunc(mils / 10.0));
  const double rest = (mils - static_cast<double>(whole) * 10.0) * 10000.0;
  return SchCoord{whole, saturating_i64(std::nearbyint(rest))};
}

namespace {

// Name.X and Name.X_Frac; Key and Key_Frac for an empty component.
FieldKey whole_key(std::string_view key, std::string_view component) {
  return component.empty() ? FieldKey{key} : FieldKey{key, ".", component};
}
FieldKey fraction_key(std::string_view key, std::string_view component) {
  return component.empty() ? FieldKey{key, "_Frac"} : FieldKey{key, ".", component, "_Frac"};
}

constexpr std::string_view kFractionSuffix = "_Frac";

// The whole key is the fraction key without its suffix, so that one key put together serves both.
std::string_view whole_key_of(const FieldKey& fraction) {
  // The result points into the characters of the fraction key, so that key must outlive it;
  // callers keep it in a named local. The key must end in the suffix, in either case, since just
  // its length is cut off.
  const std::string_view text = fraction.view();
  return text.substr(0, text.size() - kFractionSuffix.size());
}

}  // namespace

CoordFieldKeys coord_field_keys(std::string_view key, std::string_view component) {
  CoordFieldKeys keys;
  keys.whole = whole_key(key, component);
  keys.fraction = fraction_key(key, component);
  keys.whole_upper = keys.whole.upper();
  keys.fraction_upper = keys.fraction.upper();
  return keys;
}

namespace {

// The keys of the points nearly every record holds, with their filter bits worked out when
// compiling.
struct PresetPointKeys {
  // Compared exactly, case included; a name that does not match falls back to keys built at run
  // time.
  std::string_view name;
  PresetKey x;
  PresetKey x_fraction;
  PresetKey y;
  PresetKey y_fraction;
};
constexpr PresetPointKeys kPresetPointKeys[] = {
    {"Location", PresetKey("Location.X"), PresetKey("Location.X_Frac"), PresetKey("Location.Y"),
     PresetKey("Location.Y_Frac")},
    {"Corner", PresetKey("Corner.X"), PresetKey("Corner.X_Frac"), PresetKey("Corner.Y"), PresetKey("Corner.Y_Frac")},
};

}  // namespace

// Applies the same test as the two readers below, which lets a caller tell a stored 0 from text
// that merely reads as 0.
bool coord_text_reads(std::string_view text) {
  const auto parsed = parse_trimmed_i64(text);
  return parsed && fits_i32(*parsed);
}

std::int64_t coord_whole_of(std::string_view text) {
  const auto parsed = parse_trimmed_i64(text);
  return parsed && fits_i32(*parsed) ? low_16_bits_signed(*parsed) : 0;
}

std::int64_t coord_fraction_of(std::string_view text) {
  const auto parsed = parse_trimmed_i64(text);
  return parsed && fits_i32(*parsed) ? *parsed : 0;
}

CoordRead read_coord_keys(const RawFields& fields, const PresetKey& whole_key, const PresetKey& fraction_key) {
  CoordRead read;
  if (const auto text = fields.get(whole_key)) {
    // Set even when the text is unreadable and the whole part becomes 0.
    read.present = true;
    read.whole = coord_whole_of(*text);
  }
  // Read whether or not the whole key exists, so a lone fraction of 7 gives whole 0, fraction 7
  // and present false.
  if (const auto text = fields.get(fraction_key)) read.fraction = coord_fraction_of(*text);
  return read;
}

CoordRead read_coord_field(const RawFields& fields, std::string_view key, std::string_view component) {
  // Must stay a named local: the whole key passed on the next line is a view into it.
  const FieldKey fraction = fraction_key(key, component);
  return read_coord_keys(fields, PresetKey(whole_key_of(fraction)), PresetKey(fraction));
}

PointRead read_point_with_presence(const RawFields& fields, std::string_view name) {
  for (const PresetPointKeys& keys : kPresetPointKeys) {
    if (keys.name != name) continue;
    const CoordRead x = read_coord_keys(fields, keys.x, keys.x_fraction);
    const CoordRead y = read_coord_keys(fields, keys.y, keys.y_fraction);
    return PointRead{SchPoint{{x.whole, x.fraction}, {y.whole, y.fraction}}, x.present, y.present};
  }
  const CoordRead x = read_coord_field(fields, name, "X");
  const CoordRead y = read_coord_field(fields, name, "Y");
  return PointRead{SchPoint{{x.whole, x.fraction}, {y.whole, y.fraction}}, x.present, y.present};
}

SchPoint read_point_field(const RawFields& fields, std::string_view name) {
  return read_point_with_presence(fields, name).point;
}

SchResult<void> validate_coord_wire_parts(std::string_view key, std::int64_t whole, std::int64_t fraction) {
  // The whole part is judged first, so when both parts are too wide the failure names the whole
  // key.
  if (!fits_i16(whole)) {
    return std::unexpected(invalid_geometry_value(key, "coordinate whole part must fit a signed 16-bit Param field"));
  }
  if (!fits_i32(fraction)) {
    return std::unexpected(invalid_geometry_value(fmt::format("{}_Frac", key),
                                                  "coordinate fraction must fit a signed 32-bit Param field"));
  }
  return {};
}

SchResult<void> check_point_fields(std::string_view point_name, const SchPoint& point) {
  // The keys are named only for a point that does not fit.
  if (fits_i16(point.x.whole) && fits_i32(point.x.fraction) && fits_i16(point.y.whole) && fits_i32(point.y.fraction)) {
    return {};
  }
  if (auto ok = validate_coord_wire_parts(fmt::format("{}.X", point_name), point.x.whole, point.x.fraction); !ok) {
    return ok;
  }
  return validate_coord_wire_parts(fmt::format("{}.Y", point_name), point.y.whole, point.y.fraction);
}

namespace {

// Writes one coordinate under its whole and fraction keys, when it differs from the stored one.
SchResult<void> write_coord_keys(const WriteContext& record, RawFields& out, const PresetKey& whole_key,
                                 const PresetKey& fraction_key, std::int64_t whole, std::int64_t fraction) {
  // Checked before the removals below, so a refused coordinate leaves out as it was.
  if (auto ok = validate_coord_wire_parts(whole_key.key, whole, fraction); !ok) return ok;
  const CoordRead stored = record.stored != nullptr ? read_coord_keys(*record.stored, whole_key, fraction_key) : CoordRead{};
  // The comparison uses values as read, not text: a stored 40000 reads as -25536, and writing
  // -25536 back keeps the text 40000. Without a stored record the parts compare as 0, and a record
  // that was not parsed is always written.
  if (record.from_record && stored.whole == whole && stored.fraction == fraction) return {};
  // Both keys go even when one part changed, so the pair is set again together at the end and a
  // part that is now zero stays absent.
  out.remove(whole_key.key);
  out.remove(fraction_key.key);
  const FieldKey fraction_upper = FieldKey{fraction_key.key}.upper();
  if (whole != 0) {
    set_integer_field(record.from_record, record.upper_case_keys, out, whole_key.key, whole_key_of(fraction_upper), whole,
                      true);
  }
  if (fraction != 0) {
    set_integer_field(record.from_record, record.upper_case_keys, out, fraction_key.key, fraction_upper, fraction, true);
  }
  return {};
}

}  // namespace

SchResult<void> write_coord_field(const WriteContext& record, RawFields& out, std::string_view key,
                                  std::string_view component, std::int64_t whole, std::int64_t fraction) {
  const FieldKey fraction_text = fraction_key(key, component);
  return write_coord_keys(record, out, PresetKey(whole_key_of(fraction_text)), PresetKey(fraction_text), whole, fraction);
}

SchResult<void> write_point_field(const WriteContext& record, RawFields& out, std::string_view name,
                                  const SchPoint& point) {
  // The points nearly every record holds have their keys ready.
  for (const PresetPointKeys& keys : kPresetPointKeys) {
    if (keys.name != name) continue;
    // X is written before Y is checked, so after a failure on Y the new X may already be in out.
    if (auto ok = write_coord_keys(record, out, keys.x, keys.x_fraction, point.x.whole, point.x.fraction); !ok) return ok;
    return write_coord_keys(record, out, keys.y, keys.y_fraction, point.y.whole, point.y.fraction);
  }
  if (auto ok = write_coord_field(record, out, name, "X", point.x.whole, point.x.fraction); !ok) return ok;
  return write_coord_field(record, out, name, "Y", point.y.whole, point.y.fraction);
}

namespace {


}  // namespace

SchResult<LocationFields> parse_location_fields(const RawFields& fields) {
  LocationFields result;
  // The order must match kLocationKeys, because one index picks the key, the target and the
  // presence flag.
  std::int64_t* parts[4] = {&result.location.x.whole, &result.location.x.fraction, &result.location.y.whole,
                            &result.location.y.fraction};
  for (int i = 0; i < 4; ++i) {
    const auto text = fields.get(kLocationKeys[i]);
    if (!text) continue;
    // Unlike read_point_field, nothing is reduced to 16 bits, so 40000 stays 40000, and the first
    // text that does not parse ends the read with a failure.
    auto value = parse_integer_field(*text, kLocationKeys[i]);
    if (!value) return platform::forward_error(value);
    *parts[i] = *value;
    result.present[i] = true;
  }
  return result;
}

void write_location_fields(RawFields& out, const SchPoint& location, const SchPoint& location_as_read,
                           const bool (&present)[4], bool force) {
  const std::int64_t values[4] = {location.x.whole, location.x.fraction, location.y.whole, location.y.fraction};
  const std::int64_t as_read[4] = {location_as_read.x.whole, location_as_read.x.fraction, location_as_read.y.whole,
                                   location_as_read.y.fraction};
  for (int i = 0; i < 4; ++i) {
    const std::int64_t v = values[i];
    const std::int64_t w = as_read[i];
    if (v != 0) {
      // A nonzero value equal to the one read but without a key of its own did not come from that
      // key, so none is added unless forced.
      if (!force && !present[i] && v == w) continue;
      out.set(kLocationKeys[i], fmt::format("{}", v));
    } else if (!force && present[i]) {
      // A zero that was stored as a key keeps its key, while a value that became zero, such as 4
      // to 0, loses it.
      if (w == 0) {
        out.set(kLocationKeys[i], "0");
      } else {
        out.remove(kLocationKeys[i]);
      }
    } else if (present[i] || v != w) {
      // Reached for a zero when forced or when the key was absent at reading; forcing therefore
      // drops a stored zero too.
      out.remove(kLocationKeys[i]);
    }
  }
}

SchResult<LineWidthRead> parse_line_width(const RawFields& fields) {
  LineWidthRead read;
  const auto text = fields.get("LineWidth");
  if (!text) return read;
  read.present = true;
  const auto parsed = parse_trimmed_i64(*text);
  // Text that is not an integer gives width 0 with present set, whereas an integer outside 0 to 3
  // is refused.
  if (!parsed) return read;
  if (*parsed < 0 || *parsed > 3) return std::unexpected(invalid_geometry_value("LineWidth", "line width must be 0..=3"));
  read.width = *parsed;
  return read;
}

std::int64_t read_stored_line_style(const RawFields& fields) {
  return std::max(read_integer_or_zero(fields, "LineStyle"), read_integer_or_zero(fields, "LineStyleExt"));
}

SchResult<void> check_line_style(std::int64_t style) {
  if (style < 0 || style > 3) return std::unexpected(invalid_geometry_value("LineStyle", "line style must be 0..=3"));
  return {};
}

SchResult<void> write_line_style(const WriteContext& record, RawFields& out, std::int64_t style, bool force) {
  if (auto ok = check_line_style(style); !ok) return ok;
  // With no stored record the style counts as 0.
  const std::int64_t stored = record.stored != nullptr ? read_stored_line_style(*record.stored) : 0;
  if (!force && record.from_record && style == stored) return {};
  out.remove("LineStyle");
  out.remove("LineStyleExt");
  // Style 3 goes to LineStyleExt alone, and styles 1 and 2 go to both keys. Reading takes the
  // larger of the two, so each style comes back as written; style 0 is the absence of both.
  if (style == 1 || style == 2) {
    set_integer_field(record.from_record, record.upper_case_keys, out, "LineStyle", "LINESTYLE", style, true);
  }
  if (style != 0) {
    set_integer_field(record.from_record, record.upper_case_keys, out, "LineStyleExt", "LINESTYLEEXT", style, true);
  }
  return {};
}

// An out-of-range value becomes 0 here instead of being refused as a line style is.
std::int64_t check_line_shape_size(std::int64_t value) { return value >= 0 && value <= 3 ? value : 0; }

}  // namespace norvex::sch
