/*
 * Checks the inputs of the physical-local stage and packs what it needs to know of one occurrence
 * into a context. Indexes from the hierarchy rows are tested against their lists before use, and a
 * mismatch comes back as an invariant error instead of a context. The context mostly points into
 * the caller's hierarchy, bindings and options, but holds its own copy of the limits and its own
 * handle on the document id text.
 */
#include "design/internal/physical_local/occurrence_context.hpp"

#include "design/internal/budget.hpp"
#include "design/internal/physical_local/generated_strings.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_local {

bool PhysicalOccurrenceContext::hierarchical_scope() const {
  // An option value that yields no scope counts as not hierarchical; the test also guards the
  // dereference.
  const auto scope = effective_net_scope_of(options->effective_net_identifier_scope);
  return scope && ports_meet_sheet_entries(*scope);
}

DesignResult<void> check_physical_local_sources(const compiled_net::CompiledNet& net, std::uint64_t document_index,
                                                std::span<const logical_hierarchy::LogicalDocument> documents) {
  if (net.scope != compiled_net::kLogicalLocalScope) {
    return std::unexpected(physical_local_invariant("physical-local source is not a logical-local net"));
  }
  // Must come before the lookup below, which indexes the list without a check of its own. An empty
  // list refuses any index.
  if (document_index >= documents.size()) {
    return std::unexpected(physical_local_invariant("physical-local source document index is invalid"));
  }
  if (!net.logical_document_id || *net.logical_document_id != documents[document_index].logical_document_id) {
    return std::unexpected(physical_local_invariant("logical net and source document identities disagree"));
  }
  return {};
}

DesignResult<PhysicalOccurrenceContext> align_physical_occurrences(
    const physical_hierarchy::PhysicalOccurrenceRow& row, const physical_hierarchy::PhysicalHierarchy& hierarchy,
    const PhysicalComponentBindingIndex& bindings, const PhysicalLocalOptions& options,
    const NetNameAnnotationIndex& annotations, const project::DesignLimits& limits,
    std::vector<core::SharedText>* document_texts) {
  constexpr std::string_view kNoRooms = "physical occurrence has no room details";
  constexpr std::string_view kNoPath = "physical occurrence has no exact hierarchy path";
  const std::uint64_t document = row.logical_document;
  const std::uint64_t occurrence = row.path_index;
  if (row.ordinal >= hierarchy.rows.documents.size()) {
    return std::unexpected(physical_local_invariant("physical documents and occurrence ordinals are not aligned"));
  }
  // The outer lists are checked before the inner ones are indexed. Rooms and paths are separate
  // lists that may differ in length, so each needs its own test; where both are too short, the
  // rooms are reported.
  if (document >= hierarchy.document_rooms.size()) return std::unexpected(physical_local_invariant(kNoRooms));
  if (document >= hierarchy.document_paths.size()) return std::unexpected(physical_local_invariant(kNoPath));
  if (occurrence >= hierarchy.document_rooms[document].size()) return std::unexpected(physical_local_invariant(kNoRooms));
  if (occurrence >= hierarchy.document_paths[document].size()) return std::unexpected(physical_local_invariant(kNoPath));
  PhysicalOccurrenceContext context;
  // These are addresses of vector elements, so the hierarchy's lists must not be resized while the
  // context is in use.
  context.physical_document = &hierarchy.rows.documents[row.ordinal];
  context.room_details = &hierarchy.document_rooms[document][occurrence];
  context.hierarchy_path = &hierarchy.document_paths[document][occurrence];
  context.component_bindings = bindings.occurrence(context.physical_document->id, document);
  context.options = &options;
  context.annotations = &annotations;
  context.logical_document_index = document;
  context.occurrence_count = hierarchy.document_paths[document].size();
  context.limits = limits;
  // Uses the caller's slot for this physical document when there is one, and otherwise the
  // context's own field, so the code below handles both alike.
  core::SharedText* shared = document_texts != nullptr && row.ordinal < document_texts->size()
                           ? &(*document_texts)[row.ordinal]
                           : &context.physical_document_text;
  // The first occurrence to meet an empty slot fills it; later ones with the same ordinal skip the
  // copy and share that text. A failed copy ends the call with its error.
  if (shared->empty()) {
    FieldCopier copy(kPhysicalLocalPhase);
    copy(*shared, context.physical_document->id, "physical_item_document_id");
    if (!copy.result()) return platform::forward_error(copy.result());
  }
  // Takes a handle on the caller's slot. Without a slot, shared already points to this field and
  // the assignment is to itself.
  context.physical_document_text = *shared;
  return context;
}

}  // namespace norvex::design::internal::physical_local
