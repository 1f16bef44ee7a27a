#pragma once

#include <string_view>
#include <vector>

#include "design/project_file.hpp"
#include "design/internal/assembly_parts/component_parts.hpp"
#include "design/internal/sheet_inputs/rows/multipart_parts.hpp"
#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/internal/components_parts/component_rows.hpp"
#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::assembly_parts {

// Every component of every extracted document, in every physical occurrence of that document,
// becomes a part row with its id, its hierarchy parameters and its projected designator; the
// part rows collapse into components, and the bindings that survive the collapse take their
// component's final designator.

struct ComponentPathsInput {
  const logical_hierarchy::LogicalHierarchy& logical;
  const physical_hierarchy::PhysicalHierarchy& physical;
  const std::vector<sources::SheetInput>& sheet_inputs;
  const rows::MultipartDesignators& multipart;
  std::string_view channel_designator_format;
  const ComponentParameters* project_parameters = nullptr;
  const annotation::AnnotationFile* annotation_file = nullptr;
  const project::DesignLimits& limits;
  // True for a caller that reads of the physical component interfaces only their parts,
  // parameters and byte counts: their field texts are charged but not copied.
  bool interface_texts_unread = false;
};

DesignResult<components_parts::ComponentPathsResult> resolve_component_paths(const ComponentPathsInput& input);

// "{physical document}:component:{unique id}", or with "component:{index}" for a component
// without a unique id.
std::string component_id(std::string_view physical_document, std::string_view unique_id, std::uint64_t index);

}  // namespace norvex::design::internal::assembly_parts
