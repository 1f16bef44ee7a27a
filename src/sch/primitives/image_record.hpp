#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sch/kind_fields/anchor_point.hpp"
#include "sch/kind_fields/graphical_common.hpp"
#include "sch/storage/image_payload.hpp"

namespace norvex::sch {

// A picture placed in a rectangle from Location to Corner (RECORD 30).
struct ImageRecord {
  GraphicalCommon graphical;  // its colours are cleared: the image keeps its colour below
  PointParts location_as_read;
  std::array<bool, 4> location_keys_present{};  // .X, .X_Frac, .Y, .Y_Frac
  PointParts corner;
  PointParts corner_as_read;
  std::array<bool, 4> corner_keys_present{};
  TrackedInteger orientation;
  TrackedInteger line_width;
  std::optional<std::int64_t> color;
  std::optional<std::int64_t> color_as_read;
  bool color_present = false;
  TrackedBool is_solid;
  TrackedBool keep_aspect;
  TrackedBool embed_image;
  TrackedText file_name;
  TrackedText unique_id_as_read;
  std::optional<std::string> stored_unique_id;
  double rotation_angle = 0.0;
  double rotation_angle_as_read = 0.0;
  bool rotation_angle_present = false;
  // The embedded picture a document container binds to the record (one shared copy per
  // storage entry) and the format recognised from its leading bytes; none after parsing.
  std::shared_ptr<const std::string> payload;
  std::optional<ImageFormat> image_format;
};

SchResult<ImageRecord> parse_image_record(RawFields fields);
SchResult<RawFields> write_image_record(const ImageRecord& record);
// The border colour as a colour value 0x00BBGGRR, or none when the image has no colour.
SchResult<std::optional<std::uint32_t>> image_border_color(const ImageRecord& record);

// True for "T", "1" or "TRUE" in any letter case; an absent key is false and not present.
TrackedBool read_lenient_bool_field(const RawFields& fields, std::string_view key);
std::array<std::string, 4> point_field_keys(std::string_view prefix);
void write_image_coord_field(RawFields& out, std::string_view prefix, std::string_view axis, std::int64_t whole,
                             std::int64_t fraction, std::int64_t whole_as_read, std::int64_t fraction_as_read,
                             bool force, bool upper_case_keys);
std::string styled_field_key(bool upper_case_keys, std::string_view key);

}  // namespace norvex::sch
