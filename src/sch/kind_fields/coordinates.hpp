#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sch/fields/field_key.hpp"
#include "sch/sch_error_fwd.hpp"

namespace norvex::sch {

class RawFields;
struct PresetKey;
struct WriteContext;

// One coordinate: a whole part in units of 10 mils and a fraction in 1/100000 of a whole unit,
// each with its own sign; stored under a key and the key followed by "_Frac".
struct SchCoord {
  std::int64_t whole = 0;
  std::int64_t fraction = 0;
  friend bool operator==(const SchCoord&, const SchCoord&) = default;
};

// A point stored under Name.X, Name.X_Frac, Name.Y and Name.Y_Frac.
struct SchPoint {
  SchCoord x;
  SchCoord y;
  friend bool operator==(const SchPoint&, const SchPoint&) = default;
};

// Whether a value fits a signed 16-bit or 32-bit field.
constexpr bool fits_i16(std::int64_t value) { return value >= -32768 && value <= 32767; }
constexpr bool fits_i32(std::int64_t value) { return value >= -2147483648LL && value <= 2147483647LL; }
// The keys of a record's Location point.
inline constexpr std::string_view kLocationKeys[4] = {"Location.X", "Location.X_Frac", "Location.Y", "Location.Y_Frac"};

// The value in mils: whole × 10 + fraction / 10000.
double coord_to_mils(const SchCoord& coord);
// The inverse: whole part truncated toward zero, fraction rounded half to even; conversions
// saturate at the ends of the signed 64-bit range and a value that is not a number gives 0.
SchCoord coord_from_mils(double mils);

struct CoordFieldKeys {
  FieldKey whole;
  FieldKey whole_upper;
  FieldKey fraction;
  FieldKey fraction_upper;
};
// "Corner" and "X" give Corner.X and Corner.X_Frac; an empty component gives Key and Key_Frac.
CoordFieldKeys coord_field_keys(std::string_view key, std::string_view component);

struct CoordRead {
  std::int64_t whole = 0;
  std::int64_t fraction = 0;
  bool present = false;  // the whole key was in the record
};
// Whether a coordinate's stored text, whole part or fraction, reads as the number it spells: an
// integer in the signed 32-bit range. Any other text reads as 0.
bool coord_text_reads(std::string_view text);
// The whole part of a value in the signed 32-bit range is reduced to its low 16 bits as a signed
// number (40000 reads as -25536); anything else reads as 0.
std::int64_t coord_whole_of(std::string_view text);
// A fraction in the signed 32-bit range reads as it is; anything else as 0.
std::int64_t coord_fraction_of(std::string_view text);
// Both parts of a coordinate stored under a key and the key followed by "_Frac", as above.
CoordRead read_coord_field(const RawFields& fields, std::string_view key, std::string_view component);
// The same from a whole key and its fraction key already put together.
CoordRead read_coord_keys(const RawFields& fields, const PresetKey& whole_key, const PresetKey& fraction_key);
SchPoint read_point_field(const RawFields& fields, std::string_view name);
// The same with whether each whole key (Name.X, Name.Y) was in the record.
struct PointRead {
  SchPoint point;
  bool x_present = false;
  bool y_present = false;
};
PointRead read_point_with_presence(const RawFields& fields, std::string_view name);
inline SchPoint read_point_field(const RawFields& fields, std::string_view name, bool& x_present, bool& y_present) {
  const PointRead read = read_point_with_presence(fields, name);
  x_present = read.x_present;
  y_present = read.y_present;
  return read.point;
}

// Writes one coordinate when it differs from the stored one; zero parts are written by absence
// and a changed coordinate of a parsed record moves to the end of the record. Parts that do not
// fit the stored widths are refused.
SchResult<void> write_coord_field(const WriteContext& record, RawFields& out, std::string_view key,
                                  std::string_view component, std::int64_t whole, std::int64_t fraction);
SchResult<void> write_point_field(const WriteContext& record, RawFields& out, std::string_view name,
                                  const SchPoint& point);

SchResult<void> validate_coord_wire_parts(std::string_view key, std::int64_t whole, std::int64_t fraction);
SchResult<void> check_point_fields(std::string_view point_name, const SchPoint& point);

// The Location of the hierarchy kinds: four strictly parsed signed 64-bit parts.
struct LocationFields {
  SchPoint location;
  // Presence of Location.X, Location.X_Frac, Location.Y, Location.Y_Frac.
  bool present[4] = {false, false, false, false};
};
SchResult<LocationFields> parse_location_fields(const RawFields& fields);
void write_location_fields(RawFields& out, const SchPoint& location, const SchPoint& location_as_read,
                           const bool (&present)[4], bool force);

// Line values shared by the stroked kinds.
struct LineWidthRead {
  std::int64_t width = 0;
  bool present = false;
};
SchResult<LineWidthRead> parse_line_width(const RawFields& fields);
// The larger of LineStyle and LineStyleExt, each 0 when absent or unparsable.
std::int64_t read_stored_line_style(const RawFields& fields);
// A line style is one of 0 to 3; any other is refused, naming LineStyle.
SchResult<void> check_line_style(std::int64_t style);
SchResult<void> write_line_style(const WriteContext& record, RawFields& out, std::int64_t style, bool force);
std::int64_t check_line_shape_size(std::int64_t value);

}  // namespace norvex::sch
