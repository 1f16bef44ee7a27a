#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "design/internal/sheet_inputs/rows/physical_local_rows.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/internal/physical_local/component_bindings.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::physical_local {

class NetNameAnnotationIndex;
using assembly_parts::rows::PhysicalLocalOptions;

// Everything the physical-local stage knows of one physical occurrence of a logical document.
// It borrows the hierarchy, the bindings and the options, which outlive it.
struct PhysicalOccurrenceContext {
  const physical_hierarchy::PhysicalDocument* physical_document = nullptr;
  const physical_hierarchy::RoomDetails* room_details = nullptr;
  const physical_hierarchy::HierarchyPath* hierarchy_path = nullptr;
  // The bindings of this occurrence's components, by component key (see
  // PhysicalComponentBindingIndex::occurrence).
  std::span<const PhysicalComponentBinding* const> component_bindings;
  const PhysicalLocalOptions* options = nullptr;
  const NetNameAnnotationIndex* annotations = nullptr;  // of the options' net-name annotations
  std::uint64_t logical_document_index = 0;
  std::uint64_t occurrence_count = 0;  // the physical occurrences of the logical document
  project::DesignLimits limits;
  // The physical document's id as the text its items hold.
  core::SharedText physical_document_text;

  std::string_view physical_document_id() const { return physical_document->id; }
  // The binding of a row of the occurrence; none for a row without component (key 0).
  const PhysicalComponentBinding* binding_of(std::uint64_t component_key) const {
    return lookup_occurrence_binding(component_bindings, component_key);
  }
  // HIERARCHICAL and STRICT_HIERARCHICAL: the scopes in which names carry their channel.
  bool hierarchical_scope() const;
};

// The net handed to the stage must be a logical net of the document it claims.
DesignResult<void> check_physical_local_sources(const compiled_net::CompiledNet& net, std::uint64_t document_index,
                                                std::span<const logical_hierarchy::LogicalDocument> documents);

// The occurrence's physical document, room details and exact path, checked against the
// hierarchy's lists and packed with the stage's inputs. `document_texts` (one per physical
// document, empty until met) lets every occurrence of a document share the text of its id.
DesignResult<PhysicalOccurrenceContext> align_physical_occurrences(
    const physical_hierarchy::PhysicalOccurrenceRow& row, const physical_hierarchy::PhysicalHierarchy& hierarchy,
    const PhysicalComponentBindingIndex& bindings, const PhysicalLocalOptions& options,
    const NetNameAnnotationIndex& annotations, const project::DesignLimits& limits,
    std::vector<core::SharedText>* document_texts = nullptr);

}  // namespace norvex::design::internal::physical_local
