/*
 * Rewrites the property text of a component body so that its model and texture sit relative to the
 * footprint instead of the board. The text becomes a list of pairs that is checked for nonfinite
 * numbers, edited in place step by step, and encoded again at the end. Angles, name and source are
 * read out before their fields are rewritten, because later steps decide by the values as they
 * came in. If a model index is given, the edited list is completed from the board's embedded
 * model, and the model is collected in the index with the body's pose.
 */
#include "pcb/extraction/body_localization.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "pcb/records/authoring_text.hpp"
#include "pcb/extraction/board_model_index.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/extraction/record_properties.hpp"
#include "pcb/pcblib/model_combination.hpp"
#include "pcb/primitives/component_body.hpp"
#include "pcb/records/property_values.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::extraction {

namespace {

// Finds the first pair whose key matches exactly, case included. The result is a view into the
// list, so it has to be used before the list is changed.
std::optional<std::string_view> value_of(const PropertyPairs& list, std::string_view key) {
  for (const auto& [k, v] : list) {
    if (k == key) return std::string_view(v);
  }
  return std::nullopt;
}

// A field that is missing or cannot be parsed counts as 0, the same as one written as 0.
double float_or_zero(const PropertyPairs& list, std::string_view key) {
  const auto value = value_of(list, key);
  return value ? parse_property_float(*value).value_or(0.0) : 0.0;
}

std::string decoded_text(const PropertyPairs& list, std::string_view key) {
  const auto value = value_of(list, key);
  return value ? core::decode_windows_1252(*value) : std::string();
}

// fmod keeps the sign of its input, so a negative remainder is lifted by one turn: -90 becomes 270
// and 450 becomes 90.
double reduced(double value) {
  double r = std::fmod(value, 360.0);
  if (r < 0) r += 360.0;
  return r;
}

// For a finite value the relative part can never decide, so the limit is in effect 1e-6.
bool near_zero(double v) { return std::fabs(v) <= std::max(std::fabs(v) * 1e-9, 1e-6); }
// The second argument enters the tolerance without its absolute value and is meant to be positive.
// At 180 the relative part is 1.8e-7, so the fixed 1e-6 applies.
bool near(double n, double a) { return std::fabs(n - a) <= std::max(std::max(std::fabs(n), a) * 1e-9, 1e-6); }

std::string three_decimals(double v) { return fmt::format("{:.3f}", v); }

// A name or source without its NUL characters and surrounding white space.
std::string cleaned(std::string text) {
  std::erase(text, '\0');
  return std::string(core::trim_unicode_white_space(text));
}

// Runs before any edit, so that a number too large for a double is reported under its own key.
// Missing fields and text that is not a number pass, since the later steps read them as 0.
PcbStatus check_finite_quantities(const PropertyPairs& list) {
  constexpr std::array<std::string_view, 8> kKeys = {"MODEL.2D.X",        "MODEL.2D.Y",    "MODEL.3D.DZ",
                                                     "MODEL.2D.ROTATION", "MODEL.3D.ROTX", "MODEL.3D.ROTY",
                                                     "MODEL.3D.ROTZ",     "TEXTUREROTATION"};
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    const auto value = value_of(list, kKeys[i]);
    if (!value) continue;
    const std::string decoded = core::decode_windows_1252(*value);
    std::string_view text = core::trim_unicode_white_space(decoded);
    double scale = 1;
    // The first three keys are lengths, so the order of kKeys matters here. A mil suffix scales by
    // 10000: 1e306mil becomes 1e310, which no double can hold, and is refused.
    if (i < 3 && text.size() >= 3 && core::ascii_equal_ignore_case(text.substr(text.size() - 3), "mil")) {
      text.remove_suffix(3);
      scale = 10000;
    }
    const auto number = parse_board_region_float(text);
    if (number && !std::isfinite(*number * scale)) {
      return std::unexpected(footprint_extraction_error(kKeys[i], "nonfinite body quantity cannot be localized"));
    }
  }
  return {};
}

// Cuts the fraction off toward zero before testing the range, so the cast is always defined. An
// offset of 400000mil is 4000000000 units and is refused rather than clamped.
PcbResult<std::int32_t> offset_coordinate(double value) {
  if (!std::isfinite(value)) return std::unexpected(footprint_extraction_error("model_offset", "nonfinite body offset"));
  const double whole = std::trunc(value);
  if (whole < -2147483648.0 || whole > 2147483647.0) {
    return std::unexpected(footprint_extraction_error("model_offset", "body offset is outside the 32-bit range"));
  }
  return static_cast<std::int32_t>(whole);
}

// An absent value, an empty one and one made up of NULs all count as empty, because the search
// finds no other character in them.
bool empty_or_nuls(std::optional<std::string_view> value) {
  return !value || value->find_first_not_of('\0') == std::string_view::npos;
}

// Fills a body's model fields from the board's embedded model it names and collects the model
// as the body places it.
PcbStatus complete_from_board_model(PropertyPairs& list, BoardModelIndex& models, double rot_x, double rot_y,
                                    double rot_z, const std::string& model_id) {
  const auto dz_text = value_of(list, "MODEL.3D.DZ");
  const double dz = dz_text ? parse_property_coord(*dz_text).value_or(0.0) : 0.0;
  // Identities are compared in upper case, so a body naming {m1} finds the model {M1}. A body
  // without an identity is left as it is.
  const std::string id = core::full_uppercase_system(model_id);
  if (id.empty()) return {};
  if (!std::isfinite(rot_x) || !std::isfinite(rot_y) || !std::isfinite(rot_z) || !std::isfinite(dz)) {
    return std::unexpected(footprint_extraction_error("model_pose", "nonfinite model signature"));
  }
  // Negative zero compares equal to 0 and is replaced by plain 0, so a pose of -0 and one of 0
  // give the same signature.
  auto no_negative_zero = [](double v) { return v == 0 ? 0.0 : v; };
  const double x = no_negative_zero(rot_x), y = no_negative_zero(rot_y), z = no_negative_zero(rot_z);
  // The height is rounded to a whole unit before the lookup: 2.4 is looked up as 2.
  const double d = no_negative_zero(std::nearbyint(dz));
  const BoardModelEntry* entry = models.find(id, x, y, z, d);
  if (entry == nullptr) return {};
  // A name the body already has is kept; the model's name just fills an empty one. The source
  // below follows the same rule.
  if (empty_or_nuls(value_of(list, "MODEL.NAME"))) {
    set_record_property(list, "MODEL.NAME", core::encode_windows_1252(entry->record.name));
  }
  if (empty_or_nuls(value_of(list, "MODEL.MODELSOURCE"))) {
    std::string source = core::encode_windows_1252(entry->record.model_source);
    // A source that is not empty is stored with a closing NUL inside its value, so readers that
    // stop at the first NUL do not see the fields after it.
    if (!source.empty() && !source.ends_with('\0')) source.push_back('\0');
    set_record_property(list, "MODEL.MODELSOURCE", source);
  }
  const auto checksum_text = value_of(list, "MODEL.CHECKSUM");
  const auto checksum = checksum_text ? pcblib::parse_model_checksum(*checksum_text) : PcbResult<std::int32_t>(0);
  // The caller has already turned an unreadable checksum into 0, so junk also ends up with the
  // model's own checksum here.
  if (!checksum || *checksum == 0) set_record_property(list, "MODEL.CHECKSUM", fmt::format("{}", entry->checksum));
  set_record_property(list, "MODEL.EMBED", "TRUE");
  // The collected model is the board's record with the body's pose written over it, filed under
  // the upper-cased identity. Two bodies that use one model in different poses therefore give two
  // placed models.
  PlacedModel placed{entry->record, entry->checksum, entry->payload, id};
  placed.record.source.reset();
  placed.record.rotx = x;
  placed.record.roty = y;
  placed.record.rotz = z;
  placed.record.dz = d;
  models.add_placed(std::move(placed));
  return {};
}

}  // namespace

PcbResult<std::string> localize_component_body(std::string_view properties, const FootprintPlacement& placement,
                                               BoardModelIndex* models) {
  PropertyPairs list = record_property_list(properties);
  if (auto finite = check_finite_quantities(list); !finite) return platform::forward_error(finite);

  const auto checksum_text = value_of(list, "MODEL.CHECKSUM");
  std::optional<std::int32_t> checksum;
  if (checksum_text) {
    if (auto parsed = pcblib::parse_model_checksum(*checksum_text)) checksum = *parsed;
  }
  // The number is written back in plain form, so " 123 " becomes 123; a missing or unreadable
  // checksum becomes 0.
  set_record_property(list, "MODEL.CHECKSUM", checksum ? fmt::format("{}", *checksum) : "0");

  // The comparison is exact: 1 and 1.0 become 0, while 1.0000001 keeps its text.
  if (const auto projection = value_of(list, "BODYPROJECTION"); projection && parse_property_float(*projection) == 1.0) {
    set_record_property(list, "BODYPROJECTION", "0");
  }

  auto coord = [&](std::string_view key) {
    const auto value = value_of(list, key);
    return value ? parse_property_coord(*value).value_or(0.0) : 0.0;
  };
  // Both coordinates are read before either is written, since each result can depend on both. For
  // a component at 1000mil turned by 90 degrees, the point 1100mil, 0mil becomes 0mil, -100mil.
  const auto [fx, fy] = footprint_point(placement, coord("MODEL.2D.X"), coord("MODEL.2D.Y"));
  auto x = offset_coordinate(fx);
  if (!x) return platform::forward_error(x);
  auto y = offset_coordinate(fy);
  if (!y) return platform::forward_error(y);
  set_record_property(list, "MODEL.2D.X", format_coord_mil(*x));
  set_record_property(list, "MODEL.2D.Y", format_coord_mil(*y));

  set_record_property(list, "MODEL.2D.ROTATION", three_decimals(normalize_degrees(float_or_zero(list, "MODEL.2D.ROTATION"), false)));

  const double rotation = placement.rotation;
  const bool mirrored = placement.mirrored;
  // The angles are taken at full precision here; the fields written further down are rounded to
  // three decimals.
  const double rot_x = float_or_zero(list, "MODEL.3D.ROTX");
  const double rot_y = float_or_zero(list, "MODEL.3D.ROTY");
  const double rot_z = float_or_zero(list, "MODEL.3D.ROTZ");
  const std::string model_id = decoded_text(list, "MODELID");
  const std::string name = cleaned(decoded_text(list, "MODEL.NAME"));
  const std::string source = cleaned(decoded_text(list, "MODEL.MODELSOURCE"));

  double local_z = rot_z;
  const auto model_type = value_of(list, "MODEL.MODELTYPE");
  const auto type = model_type ? parse_property_float(*model_type) : std::nullopt;
  const bool typed = type && (*type == 1 || *type == 2 || *type == 3);
  // The Z rotation is made local just for a body that names a model and also has a type of 1, 2 or
  // 3, a name or a source. Otherwise ROTZ keeps its angle.
  if (!core::trim_unicode_white_space(model_id).empty() && (typed || !name.empty() || !source.empty())) {
    const double d = mirrored ? rot_z + rotation : rot_z - rotation;
    if (!std::isfinite(d)) {
      return std::unexpected(footprint_extraction_error("MODEL.3D.ROTZ", "local model rotation overflows"));
    }
    // A difference of whole turns is written as 360 unless the component is unmirrored and both
    // angles are near zero. So 90 minus 90 gives 360.000, while 0 minus 0 gives 0.000.
    const bool full_turn = near_zero(reduced(d)) && (mirrored || !near_zero(rot_z) || !near_zero(rotation));
    local_z = normalize_degrees(d, full_turn);
    // One mirrored pose is an exception to the full turn: with the component at 180, ROTX at 90
    // and ROTZ at 180, the sum is 360 but 0 is written.
    if (mirrored && near(reduced(rotation), 180) && near(reduced(rot_x), 90) && near(reduced(rot_z), 180) &&
        near_zero(reduced(local_z))) {
      local_z = 0;
    }
  }
  set_record_property(list, "MODEL.3D.ROTX", three_decimals(rot_x));
  set_record_property(list, "MODEL.3D.ROTY", three_decimals(rot_y));
  set_record_property(list, "MODEL.3D.ROTZ", three_decimals(local_z));

  // Without a name and a source it is the texture that turns with the component. Values made up of
  // blanks or NULs were cleaned to nothing above, so they are cleared here too.
  if (name.empty() && source.empty()) {
    set_record_property(list, "MODEL.NAME", "");
    set_record_property(list, "MODEL.MODELSOURCE", "");
    const double t = float_or_zero(list, "TEXTUREROTATION");
    const double d = t - rotation;
    if (!std::isfinite(d)) {
      return std::unexpected(footprint_extraction_error("TEXTUREROTATION", "local texture rotation overflows"));
    }
    double texture = 0;
    // On a mirrored component a texture already at a whole turn, such as 360, stays there and the
    // component's rotation is not taken off.
    if (near_zero(reduced(t)) && mirrored && !near_zero(t)) {
      texture = normalize_degrees(t, true);
    } else {
      // Here the rotation is subtracted on either side of the board: 30 minus 90 is -60, written
      // as 300. A result of zero is written as 360 if either angle was not zero.
      texture = normalize_degrees(d, near_zero(reduced(d)) && (!near_zero(t) || !near_zero(rotation)));
    }
    set_record_property(list, "TEXTUREROTATION", format_plain_decimal(texture));
  }

  if (models != nullptr) {
    // This comes after the texture step, which must judge the body by its own name and source and
    // not by those filled in from the board. The local Z angle is passed on unrounded.
    if (auto completed = complete_from_board_model(list, *models, rot_x, rot_y, local_z, model_id); !completed) {
      return platform::forward_error(completed);
    }
  }

  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  if (!platform::try_reserve(pairs, list.size())) {
    return std::unexpected(footprint_extraction_error("body_properties", "could not reserve body properties"));
  }
  // The pairs are views into the list, so the list must stay unchanged until the encoding is done.
  for (const auto& [key, value] : list) pairs.emplace_back(key, value);
  auto encoded = primitives::encode_component_body_properties(pairs);
  if (!encoded) return platform::forward_error(encoded);
  if (!properties.ends_with('\0') && encoded->ends_with('\0')) encoded->pop_back();
  return encoded;
}

}  // namespace norvex::pcb::extraction
