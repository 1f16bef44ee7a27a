/*
 * Builds a PcbLib from footprints described in memory. add_footprint checks the name, notes any
 * high mechanical layers used by arcs, fills and tracks, and stores the footprint. build then
 * checks what depends on the whole library, such as references from bodies to registered models,
 * and writes the container: library-level storages first, then footprint streams into the same
 * layout, with serialization last. build is const, so more footprints can be added afterwards and
 * build called again.
 */
#include "pcb/pcblib/pcblib_builder.hpp"

#include <cmath>
#include <limits>

#include "core/unicode_text.hpp"
#include "pcb/models/model_record.hpp"
#include "pcb/pcblib/footprint_streams.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"
#include "pcb/pcblib/storage_names.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::pcblib {

namespace {

// The layer of an Arc, Fill or Track; the other kinds never add a mechanical layer setting.
const LayerReference* single_layer(const SourceFreePrimitive& primitive) {
  // The returned pointer refers into the primitive and must not outlive it.
  if (const auto* arc = std::get_if<SourceFreeArc>(&primitive.model)) return &arc->layer;
  if (const auto* fill = std::get_if<SourceFreeFill>(&primitive.model)) return &fill->layer;
  if (const auto* track = std::get_if<SourceFreeTrack>(&primitive.model)) return &track->layer;
  return nullptr;
}

struct CanonicalPlacement {
  double rotx, roty, rotz;
  std::int32_t dz;
  bool operator==(const CanonicalPlacement&) const = default;
};

// Gives a placement fit for exact comparison, or nothing when an angle is NaN or infinite.
std::optional<CanonicalPlacement> canonical_model_placement(double rotx, double roty, double rotz, std::int32_t dz) {
  if (!std::isfinite(rotx) || !std::isfinite(roty) || !std::isfinite(rotz)) return std::nullopt;
  const auto positive_zero = [](double v) { return v == 0 ? 0.0 : v; };
  return CanonicalPlacement{positive_zero(rotx), positive_zero(roty), positive_zero(rotz), dz};
}

// Three decimals as a placement is compared: a value printing as -0.000 compares as 0.000.
std::string placement_rotation_text(double degrees) {
  std::string text = models::format_model_rotation(degrees);
  return text == "-0.000" ? "0.000" : text;
}

// Picks the registered placement that a body's reference means, then compares its metadata. An
// exact match of rotation and offset is looked for first; failing that, the first placement
// registered under the ID is compared, and there the three-decimal text still lets a reference of
// 90.0001 match a registered 90.
PcbStatus check_model_reference(const std::map<std::string, std::vector<ModelPlacement>>& registered,
                                const SourceFreeFootprint& footprint, const primitives::SourceFreeBodyModel& reference) {
  const auto placements = registered.find(reference.id);
  // The empty test also protects the front() call below, which needs an element.
  if (placements == registered.end() || placements->second.empty()) {
    return std::unexpected(pcblib_authoring_error(
        footprint.name, "ComponentBody references an embedded model not registered with this builder"));
  }
  const auto wanted = canonical_model_placement(reference.rotx, reference.roty, reference.rotz, reference.dz);
  const ModelPlacement* chosen = &placements->second.front();
  for (const ModelPlacement& placement : placements->second) {
    // wanted is tested first because two empty optionals compare equal: without that test, a
    // reference with a NaN angle would match a registered placement that is not finite either. The
    // first match wins.
    if (wanted && canonical_model_placement(placement.rotx, placement.roty, placement.rotz, placement.dz) == wanted) {
      chosen = &placement;
      break;
    }
  }
  // An empty source in the reference is compared as Undefined, so it matches a placement
  // registered with that word and not one with an empty source.
  const std::string source = reference.model_source.empty() ? "Undefined" : reference.model_source;
  const bool matches = chosen->name == reference.name && chosen->source == source &&
                       chosen->checksum == reference.checksum && chosen->dz == reference.dz &&
                       placement_rotation_text(chosen->rotx) == placement_rotation_text(reference.rotx) &&
                       placement_rotation_text(chosen->roty) == placement_rotation_text(reference.roty) &&
                       placement_rotation_text(chosen->rotz) == placement_rotation_text(reference.rotz);
  if (!matches) {
    return std::unexpected(
        pcblib_authoring_error(footprint.name, "ComponentBody embedded-model metadata does not match the registered asset"));
  }
  return {};
}

}  // namespace

// Whatever can be refused is tested before the builder's lists change, so a refused footprint
// leaves no trace and its corrected form can be added later.
PcbResult<std::reference_wrapper<PcbLibBuilder>> PcbLibBuilder::add_footprint(SourceFreeFootprint footprint) {
  if (auto valid = validate_footprint_name(footprint.name); !valid) return platform::forward_error(valid);
  // Tested in storage form and lower case, because it is the storage name that would share the
  // root with these entries.
  const std::string reserved = core::ascii_lower(storage_safe_name(footprint.name));
  if (reserved == "library" || reserved == "fileheader" || reserved == "sectionkeys" || reserved == "fileversioninfo") {
    return std::unexpected(
        pcblib_authoring_error(footprint.name, "footprint storage name conflicts with a reserved root entry"));
  }
  // insert both tests and records the key: once R1 is in, adding r1 finds its key taken.
  if (!footprint_name_keys_.insert(core::ascii_lower(footprint.name)).second) {
    return std::unexpected(pcblib_authoring_error(footprint.name, "footprint names must be unique ignoring ASCII case"));
  }
  for (const SourceFreePrimitive& primitive : footprint.primitives) {
    const LayerReference* layer = single_layer(primitive);
    if (layer == nullptr) continue;
    const auto number = mechanical_layer_number(*layer);
    // A setting is appended per primitive without looking for an earlier one, so two tracks on
    // layer 17 append two. The loop must finish before the footprint is moved from below.
    if (number && *number >= 17) mechanical_layer_settings.push_back(MechanicalLayerSetting{*number, std::nullopt, true});
  }
  footprints_.push_back(std::move(footprint));
  return std::ref(*this);
}

// Returns the first match in primitive order, not the lowest or highest number: tracks on
// mechanical layers 3, 20 and 18 give 20.
std::optional<std::uint8_t> first_high_mechanical_layer(std::span<const SourceFreePrimitive> primitives) {
  for (const SourceFreePrimitive& primitive : primitives) {
    const LayerReference* layer = single_layer(primitive);
    if (layer == nullptr) continue;
    const auto number = mechanical_layer_number(*layer);
    if (number && *number > 16) return *number;
  }
  return std::nullopt;
}

PcbResult<std::string> PcbLibBuilder::build() const {
  if (footprints_.empty()) {
    return std::unexpected(pcblib_authoring_error(std::nullopt, "PcbLibBuilder requires at least one footprint"));
  }
  std::vector<std::string> names;
  // Reserving up front turns a lack of memory for the list into an error result.
  if (!platform::try_reserve(names, footprints_.size())) {
    return std::unexpected(pcblib_authoring_error(std::nullopt, "could not reserve footprint names"));
  }
  for (const SourceFreeFootprint& footprint : footprints_) names.push_back(footprint.name);
  // Takes the names in the order of footprints_, the same order in which write_footprint_streams
  // receives the footprints.
  auto storage_names = sanitize_footprint_storage_name(names);
  if (!storage_names) return platform::forward_error(storage_names);

  // Checked here rather than in add_footprint, so a model may be registered after the footprint
  // that refers to it. Bodies without a model are passed over.
  for (const SourceFreeFootprint& footprint : footprints_) {
    for (const SourceFreePrimitive& primitive : footprint.primitives) {
      const auto* body = std::get_if<primitives::SourceFreeComponentBody>(&primitive.model);
      if (body == nullptr || !body->model) continue;
      if (auto checked = check_model_reference(registered_model_placements, footprint, *body->model); !checked) {
        return platform::forward_error(checked);
      }
    }
  }
  if (footprints_.size() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(u32_field_error(std::nullopt, "footprint count"));
  }
  auto mapping = encode_layer_kind_mapping(mechanical_layer_kinds);
  if (!mapping) return platform::forward_error(mapping);
  LibraryLevelInput input;
  input.footprints = footprints_;
  input.embedded_models = embedded_models;
  input.mechanical_layer_kinds = mechanical_layer_kinds;
  input.route_tool_path_layer = route_tool_path_layer;
  input.mechanical_layer_settings = mechanical_layer_settings;
  input.layer_kind_mapping = *mapping;
  // Creates the layout that write_footprint_streams then fills further, so the order of the two
  // calls is fixed; serialization waits until both have succeeded.
  auto layout = write_pcblib_storages(input);
  if (!layout) return platform::forward_error(layout);
  if (auto written = write_footprint_streams(*layout, footprints_, *storage_names); !written) {
    return platform::forward_error(written);
  }
  return serialize_pcblib_layout(layout->storages, layout->streams, "author source-free PcbLib");
}

}  // namespace norvex::pcb::pcblib
