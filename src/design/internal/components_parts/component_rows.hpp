#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <map>
#include <unordered_map>

#include "design/internal/sheet_inputs/rows/physical_local_rows.hpp"
#include "design/errors.hpp"
#include "design/model_parts.hpp"
#include "core/seeded_hash.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::components_parts {

// The component rows of a compile: one part row per projected part of a component in one
// physical occurrence, and what their collapse into components makes of them.

// Where a part comes from: its physical document, its designator there, its logical document and
// its place among that document's extracted components. Every part of a document, and every copy
// the collapse and the interfaces make of a part, holds one copy of the document's id.
struct ComponentSourceRef {
  core::SharedText physical_document_id;
  std::string designator;
  std::uint64_t logical_document_index = 0;
  std::uint64_t component_index = 0;
  bool operator==(const ComponentSourceRef&) const = default;
};

// A component's parameters in order, in the compiled design's form, so that its row takes the
// list over whole.
using ComponentParameters = std::vector<compiled_design::ComponentParameter>;

struct ComponentPartRow {
  std::string component_id;  // "{physical document}:component:{unique id or component:index}"
  std::string logical_document_id;
  std::string physical_document_id;
  std::string unique_id;
  std::string local_uid;  // the annotation path
  std::string source_designator;
  std::string designator;
  std::string second_designator;
  std::string library_reference;
  std::string design_item_id;
  std::string footprint;
  std::string kind_name;
  std::string value;
  std::string description;
  ComponentParameters parameters;
  std::string designator_source;  // how the part got its designator: "logical", "annotation_exact", ...
  std::vector<DesignDiagnostic> diagnostics;
  std::uint64_t kind_code = 0;
  std::int64_t pin_count = 0;
  std::int64_t pin_count_bound = 0;
  std::int64_t all_pin_count = 0;  // set with the pin count once the body evidence is known
  std::optional<std::int64_t> part_count;  // the stored PartCount less one
  std::int64_t current_part_id = 0;
  std::uint8_t flag_a = 0;
  std::uint8_t flag_b = 0;
  bool annotation_locked = false;
  ComponentSourceRef primary_source;
  std::vector<ComponentSourceRef> sources;
  bool operator==(const ComponentPartRow&) const = default;
};

// A copy of a row's head (everything before its primary source).
ComponentPartRow clone_component_part_head(const ComponentPartRow& row);

// The pin row of a collapsed component: its lowest part's source, the sources of all its parts
// and the index of its collapsed row.
struct CollapsedComponentPinRow {
  ComponentSourceRef primary_source;
  std::vector<ComponentSourceRef> sources;
  std::uint64_t collapsed_row = 0;
  bool operator==(const CollapsedComponentPinRow&) const = default;
};

// One component in one physical document.
struct PhysicalComponentInterface {
  std::string document;
  std::string local_uid;
  std::string aggregate_id;
  std::string aggregate_uid;
  std::string designator;
  std::string library_reference;
  std::string design_item;
  std::string footprint;
  std::string value;
  std::string description;
  ComponentParameters parameters;
  std::vector<ComponentSourceRef> parts;
  std::uint64_t metadata_size = 0;  // the text bytes it added to the running total
  bool operator==(const PhysicalComponentInterface&) const = default;
};

struct ComponentCollapse {
  std::vector<ComponentPartRow> collapsed_component_rows;
  std::vector<CollapsedComponentPinRow> collapsed_component_pin_rows;
  std::vector<PhysicalComponentInterface> physical_component_interfaces;
};

// One projected part in one physical occurrence, as the products list placed parts. The parts of
// one occurrence share one copy of each document id.
struct ComponentOccurrenceRow {
  std::string component_id;
  core::SharedText logical_document_id;
  core::SharedText physical_document_id;
  std::string unique_id;
  std::string source_designator;
  std::string designator;
  std::string part_reference;
  std::int64_t current_part_id = 0;
  std::uint64_t carried = 0;
  bool operator==(const ComponentOccurrenceRow&) const = default;
};

// Legacy index to the collapsed row of each physical document's components; absent where two
// components of a document share a legacy index.
using LegacyComponentSourceIndexes = std::map<std::uint64_t, std::optional<std::uint64_t>>;

// The component rows of a compile, as the later stages read them.
struct ComponentPathsResult {
  std::vector<ComponentPartRow> collapsed_component_rows;
  std::vector<ComponentOccurrenceRow> component_occurrence_rows;
  std::vector<assembly_parts::rows::ComponentBinding> surviving_component_bindings;
  std::vector<CollapsedComponentPinRow> collapsed_component_pin_rows;
  std::vector<PhysicalComponentInterface> physical_component_interfaces;
  std::unordered_map<std::string, LegacyComponentSourceIndexes, core::StringHash, std::equal_to<>>
      legacy_component_document_indexes;
  std::unordered_map<std::string, std::vector<std::string>, core::StringHash, std::equal_to<>>
      physical_document_component_ids;
};

}  // namespace norvex::design::internal::components_parts
