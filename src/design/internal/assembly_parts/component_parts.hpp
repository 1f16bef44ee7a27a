#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "design/project_file.hpp"
#include "design/internal/assembly_parts/component_expressions.hpp"
#include "design/internal/assembly_parts/component_parameters.hpp"
#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/errors.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/budgets.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::assembly_parts {

// The projection of the placed components of one physical occurrence of a document: each
// component's designator (from the project's annotation file, by exact or suffix match of its
// annotation path; from the channel designator format in a channel; or its own), its evaluated
// parameters and its physical designator with the part letters of a multipart component.

// The annotation path key: the name key of the text before its first "@", the whole text when it
// holds none.
DesignResult<std::string> make_annotation_path_key(std::string_view path, std::uint64_t limit);

// The annotation file's designator records found by their path keys and by every tail of those
// keys that starts at a backslash, built once per compile so that each component looks up its
// candidates instead of walking every record.
struct AnnotationPathIndex {
  const std::vector<annotation::AnnotationDesignatorRecord>* records = nullptr;
  std::vector<std::string> keys;  // one per record
  std::unordered_map<std::string, std::vector<std::size_t>, core::StringHash, std::equal_to<>> by_key;
  std::unordered_map<std::string, std::vector<std::size_t>, core::StringHash, std::equal_to<>> by_tail;
};
DesignResult<AnnotationPathIndex> index_annotation_paths(const std::vector<annotation::AnnotationDesignatorRecord>& records,
                                                         const project::DesignLimits& limits);

using ComponentPathIndex = std::unordered_set<std::string, core::StringHash, std::equal_to<>>;

struct ProjectedComponentPart {
  std::uint64_t component = 0;  // its place among the document's components
  std::string designator;
  std::string_view designator_source;  // "logical", "channel_format", "annotation_exact", ...
  std::string physical_designator;
  std::vector<DesignDiagnostic> diagnostics;
  ComponentParameterValues parameters;
  bool annotation_locked = false;
  bool from_annotation = false;
};

struct ComponentProjectionInput {
  const sources::SheetInput& sheet;
  std::string_view occurrence_path;  // the physical document's instance unique-id path
  const physical_hierarchy::RoomDetails& room;
  bool channel = false;  // the document has more than one physical instance
  std::string_view channel_designator_format;
  const ComponentParameters* project_parameters = nullptr;
  const ComponentParameters& hierarchy_parameters;
  const AnnotationPathIndex* annotations = nullptr;  // none without an annotation file
  UsedAnnotationRows& used_annotation_rows;
  const ComponentPathIndex& component_path_index;
  const project::DesignLimits& limits;
};

DesignResult<std::vector<ProjectedComponentPart>> project_component_parts(const ComponentProjectionInput& input);

}  // namespace norvex::design::internal::assembly_parts
