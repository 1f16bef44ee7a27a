/*
 * Reads and writes image records, and checks an image's border colour for callers that need it as
 * a 32-bit value. The parser keeps each value beside a copy of what was read, and the writer
 * compares the two so that untouched keys of a parsed record keep their stored text. A new record
 * has no such past: its values are all considered, and its keys are put in a fixed order at the
 * end. In most cases a zero, false or missing value is expressed by leaving the key out.
 */
#include "sch/primitives/image_record.hpp"

#include <fmt/format.h>

#include <cmath>

#include "core/unicode_text.hpp"
#include "sch/kind_fields/kind_support.hpp"
#include "sch/primitives/text_kind_ranges.hpp"
#include "sch/fields/marker_codes.hpp"
#include "sch/fields/text_functions.hpp"

#include "sch/fields/raw_fields.hpp"
#include "platform/forward_error.hpp"
#include "sch/primitives/described_fields.hpp"

namespace norvex::sch {

namespace {

// Used only for new images; a parsed one is returned without this reordering.
constexpr std::array<std::string_view, 26> kAuthoredImageKeys = {
    "RECORD",       "OwnerIndex",  "IsNotAccesible", "IndexInSheet",  "OwnerPartId",     "OwnerPartDisplayMode",
    "GraphicallyLocked", "Location.X", "Location.X_Frac", "Location.Y", "Location.Y_Frac", "Corner.X",
    "Corner.X_Frac", "Corner.Y",   "Corner.Y_Frac",  "Orientation",   "LineWidth",       "Color",
    "IsSolid",      "KeepAspect",  "EmbedImage",     "FileName",      "%UTF8%FileName",  "UniqueID",
    "%UTF8%UniqueID", "RotationAngle"};

}  // namespace

// Accepts t, 1 and true in any letter case, where the described flag form takes only an exact T.
// Other text reads as false but present, and a missing key gives a default TrackedBool. The value
// is stored twice, as current and as read, so the flag starts out unchanged.
TrackedBool read_lenient_bool_field(const RawFields& fields, std::string_view key) {
  const auto text = fields.get(key);
  if (!text) return {};
  const std::string upper = core::ascii_upper(*text);
  const bool value = upper == "T" || upper == "1" || upper == "TRUE";
  return TrackedBool{value, value, true};
}

// The order X, X_Frac, Y, Y_Frac matters: the parser uses the indexes 0 to 3 to fill the corner's
// parts and both presence arrays.
std::array<std::string, 4> point_field_keys(std::string_view prefix) {
  return {fmt::format("{}.X", prefix), fmt::format("{}.X_Frac", prefix), fmt::format("{}.Y", prefix),
          fmt::format("{}.Y_Frac", prefix)};
}

std::string styled_field_key(bool upper_case_keys, std::string_view key) {
  return upper_case_keys ? core::ascii_upper(key) : std::string(key);
}

// Whole and fraction are handled as a pair: a change in either rewrites both keys, and a part that
// is zero loses its key. Going from 20 to 30 with no fraction sets Corner.X=30 and removes
// Corner.X_Frac. With force the comparison is skipped, which is how new records are written.
void write_image_coord_field(RawFields& out, std::string_view prefix, std::string_view axis, std::int64_t whole,
                             std::int64_t fraction, std::int64_t whole_as_read, std::int64_t fraction_as_read,
                             bool force, bool upper_case_keys) {
  if (!force && whole == whole_as_read && fraction == fraction_as_read) return;
  const std::string whole_key = styled_field_key(upper_case_keys, fmt::format("{}.{}", prefix, axis));
  const std::string fraction_key = styled_field_key(upper_case_keys, fmt::format("{}.{}_Frac", prefix, axis));
  for (const auto& [key, value] : {std::pair{&whole_key, whole}, std::pair{&fraction_key, fraction}}) {
    if (value == 0) {
      out.remove(*key);
    } else {
      out.set(*key, fmt::format("{}", value));
    }
  }
}

SchResult<ImageRecord> parse_image_record(RawFields fields) {
  // Unlike the junction, net label, mask and blanket parsers, this one passes false for
  // any_upper_key_counts.
  auto record = read_graphical_kind<ImageRecord>(trim_field_values(std::move(fields)), false);
  if (!record) return record;
  ImageRecord& r = *record;
  const RawFields& working = r.graphical.stored_fields();
  const SchPoint& location = r.graphical.location;
  // Taken now because later edits go straight to the graphical location, leaving nothing else to
  // compare with.
  r.location_as_read = point_parts(location);
  const auto location_keys = point_field_keys("Location");
  const auto corner_keys = point_field_keys("Corner");
  for (std::size_t i = 0; i < 4; ++i) {
    r.location_keys_present[i] = working.contains(location_keys[i]);
    r.corner_keys_present[i] = working.contains(corner_keys[i]);
  }
  r.corner = PointParts{read_integer_or_zero(working, corner_keys[0]), read_integer_or_zero(working, corner_keys[1]),
                        read_integer_or_zero(working, corner_keys[2]), read_integer_or_zero(working, corner_keys[3])};
  r.corner_as_read = r.corner;

  auto orientation = read_orientation_field(working);
  if (!orientation) return platform::forward_error(orientation);
  r.orientation = *orientation;
  // A width outside 0 to 3 fails the whole parse.
  auto width = read_checked_integer(working, "LineWidth", 3, "line width must be 0..=3");
  if (!width) return platform::forward_error(width);
  r.line_width = *width;

  // A missing colour reads as 0, not as an empty optional; only color_present tells the two apart.
  r.color = r.color_as_read = static_cast<std::int64_t>(read_color_field(working, "Color").value_or(0));
  r.color_present = working.contains("Color");
  r.is_solid = read_lenient_bool_field(working, "IsSolid");
  r.keep_aspect = read_lenient_bool_field(working, "KeepAspect");
  r.embed_image = read_lenient_bool_field(working, "EmbedImage");
  r.file_name = read_text_field(working, "FileName");
  // The identifier is kept both as tracked text and as the plain stored string, because the writer
  // needs to know whether it came with a UTF-8 twin.
  r.unique_id_as_read = read_text_field(working, "UniqueID");
  if (const auto stored = working.get("UniqueID")) r.stored_unique_id = std::string(*stored);
  const auto angle_text = working.get("RotationAngle");
  // An angle that does not parse becomes 0.0 but is still marked present.
  const double angle = angle_text ? parse_decimal_text(*angle_text, false).value_or(0.0) : 0.0;
  r.rotation_angle = r.rotation_angle_as_read = angle;
  r.rotation_angle_present = angle_text.has_value();

  // The border colour lives in the record's own 64-bit member, so the common colour is cleared.
  // The area colour is set in memory only, as the writer removes AreaColor.
  r.graphical.color = TrackedColor{};
  r.graphical.area_color = TrackedColor{11599871u, std::nullopt};  // 0xB0FFFF
  r.graphical.common.unique_id = r.stored_unique_id;
  return record;
}

SchResult<RawFields> write_image_record(const ImageRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const bool from_record = g.from_record;
  const bool upper = g.upper_case_keys;
  auto out = write_graphical_fields(g, 30);
  if (!out) return out;

  const SchPoint& location = g.location;
  const PointParts current = point_parts(location);
  // Each axis is judged alone, so moving an image sideways leaves its stored Y keys untouched.
  for (const auto& [prefix, now, before] : {std::tuple{"Location", &current, &r.location_as_read},
                                            std::tuple{"Corner", &r.corner, &r.corner_as_read}}) {
    write_image_coord_field(*out, prefix, "X", now->x, now->x_frac, before->x, before->x_frac, !from_record, upper);
    write_image_coord_field(*out, prefix, "Y", now->y, now->y_frac, before->y, before->y_frac, !from_record, upper);
  }
  for (const auto& [key, value] : {std::pair{"Orientation", &r.orientation}, std::pair{"LineWidth", &r.line_width}}) {
    if (from_record && !changed(*value)) continue;
    if (value->value == 0) {
      out->remove(key);
    } else {
      set_styled(*out, upper, key, fmt::format("{}", value->value));
    }
  }
  // A new image stores only a non-zero colour. For a parsed one, clearing the colour or setting it
  // to 0 removes the key, another value replaces it, and an unchanged colour is left alone, so a
  // stored Color=0 stays.
  if (!from_record) {
    if (r.color && *r.color != 0) {
      set_styled(*out, upper, "Color", fmt::format("{}", *r.color));
    } else {
      out->remove("Color");
    }
  } else if (!r.color) {
    if (r.color_as_read) out->remove("Color");
  } else if (r.color != r.color_as_read) {
    if (*r.color == 0) {
      out->remove("Color");
    } else {
      set_styled(*out, upper, "Color", fmt::format("{}", *r.color));
    }
  }
  for (const auto& [key, flag] : {std::pair{"IsSolid", &r.is_solid}, std::pair{"KeepAspect", &r.keep_aspect},
                                  std::pair{"EmbedImage", &r.embed_image}}) {
    // An untouched flag keeps its stored spelling, such as 1 or TRUE; a changed one becomes T or
    // disappears.
    if (from_record && !changed(*flag)) continue;
    if (flag->value) {
      set_styled(*out, upper, key, "T");
    } else {
      out->remove(key);
    }
  }
  // Whether a key was stored only as its twin is judged on the stored fields: the parser sees the
  // twin folded into the plain key.
  const RawFields& stored = g.stored_fields();
  if (r.file_name.utf8_present && !stored.contains("FileName")) out->remove("FileName");
  write_utf8_twin(*out, styled_field_key(upper, "FileName"), r.file_name.value, r.file_name.value_as_read,
                  !from_record);
  const TrackedText& id = r.unique_id_as_read;
  // The stored identifier is put back first and the plain key dropped second. In the other order,
  // an identifier stored only as its twin would end up with a plain key as well.
  if (id.utf8_present && r.stored_unique_id) out->set("UniqueID", *r.stored_unique_id);
  if (id.utf8_present && !stored.contains("UniqueID")) out->remove("UniqueID");
  write_utf8_twin(*out, styled_field_key(upper, "UniqueID"), g.common.unique_id.value_or(std::string()),
                  id.value_as_read, !from_record);
  // A value that is not a number never equals its value as read.
  if (!from_record || !(r.rotation_angle == r.rotation_angle_as_read)) {
    // An angle of 90 changed to 0 removes the key instead of storing a zero.
    if (r.rotation_angle == 0.0) {
      out->remove("RotationAngle");
    } else {
      set_styled(*out, upper, "RotationAngle", format_decimal_text(r.rotation_angle));
    }
  }
  // These go from every image written, including a parsed one that nobody edited.
  for (std::string_view key : {"AreaColor", "Transparent", "LineStyle", "LineStyleExt"}) out->remove(key);
  if (!from_record) return reorder_fields(*out, kAuthoredImageKeys);
  return out;
}

// No colour is a success holding an empty optional, so callers must check both the result and the
// optional inside it.
SchResult<std::optional<std::uint32_t>> image_border_color(const ImageRecord& r) {
  if (!r.color) return std::optional<std::uint32_t>();
  const std::int64_t value = *r.color;
  // Two ranges are refused with different errors. Negative values and those above 4294967295 do
  // not fit 32 bits and stop here; 16777216 up to 4294967295 fit but exceed 0xFFFFFF and stop at
  // the next check. 16777215 is the largest value that passes.
  if (value < 0 || value > 4294967295LL) {
    return std::unexpected(invalid_value_error(
        "read-image-border-color", "Color", fmt::format("Win32 color {} is outside 0x000000..=0xFFFFFF", value)));
  }
  if (value >= 16777216) {
    return std::unexpected(
        invalid_value_error("construct-color", "color", "Win32 color must be between 0x000000 and 0xFFFFFF"));
  }
  // The cast loses nothing, since only 0 to 16777215 gets this far.
  return std::optional<std::uint32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace norvex::sch
