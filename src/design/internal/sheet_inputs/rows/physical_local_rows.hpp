#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "design/project_file.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/net_scope.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::assembly_parts::rows {

// The rows the sequencer hands to the physical-local stage: how each component is bound in
// each physical occurrence, the Repeat values of harness entries in channels, and the options
// the physical nets are named under.

// One component part in one physical occurrence. Its exact identity is (physical document,
// logical document index, component key). The parts of one document share one copy of its id.
struct ComponentBinding {
  core::SharedText physical_document_id;
  std::string source_designator;    // as stored on the component
  std::string physical_designator;  // the projected designator of the occurrence
  // The designator a pin-based net name is rebuilt with: the projected one when it came from
  // an annotation record, else the stored one.
  std::string net_name_designator;
  std::uint64_t logical_document_index = 0;
  std::uint64_t component_key = 0;  // the component's legacy index; 0 is no component
  std::optional<std::int64_t> part_count;  // the stored PartCount less one
  bool multipart = false;
  bool single_occurrence_naming = false;  // the designator came from an annotation record
  bool no_channel_format = false;
  bool operator==(const ComponentBinding&) const = default;
};
using PhysicalComponentBinding = ComponentBinding;

// The Repeat values of one harness entry in one physical occurrence, in expansion order, as
// the inter-sheet aggregate builder binds them.
using HarnessRepeatBinding = inter_sheet_aggregate::builder_parts::HarnessRepeatBinding;

// A differential pair's two name suffixes as the project states them.
struct DifferentialPairSuffix {
  std::string positive;
  std::string negative;
  bool operator==(const DifferentialPairSuffix&) const = default;
};

struct PhysicalLocalOptions {
  std::string channel_designator_format;  // "$Component" when the project gives none
  std::vector<annotation::AnnotationNetNameOverride> net_name_annotations;
  std::vector<DifferentialPairSuffix> differential_pair_suffixes;
  std::vector<HarnessRepeatBinding> harness_repeat_bindings;
  // The loaded design's effective mode: a code of EffectiveNetScope, or another value a
  // project may state.
  std::uint32_t effective_net_identifier_scope = 0;
  bool append_sheet_number_to_local_nets = false;
};

}  // namespace norvex::design::internal::assembly_parts::rows
