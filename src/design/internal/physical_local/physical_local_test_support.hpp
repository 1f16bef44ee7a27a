/*
 * Supplies a small, consistent hierarchy and the bindings, options and limits from which tests
 * take occurrence contexts. The constructor fills the lists so that their positions agree, then
 * indexes the binding. Tests may edit the public members, but must call rebind after changing
 * bindings and take a new context after any edit.
 */
#pragma once

#include <string>
#include <vector>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/internal/physical_local/designator_format.hpp"
#include "design/internal/physical_local/occurrence_context.hpp"

namespace norvex::design::internal::physical_local::testing {

inline std::string invariant_reason(const DesignError& error) {
  // Expects an Invariant error; std::get throws if the error is of another kind, which fails the
  // test.
  return std::get<DesignError::Invariant>(error.kind).reason;
}

// A logical document placed twice (channels CH1 and CH2 under one repeated sheet symbol), with
// a component of key 3 bound to R14 in the second channel, and the context of that channel.
struct TwoChannels {
  physical_hierarchy::PhysicalHierarchy hierarchy;
  std::vector<PhysicalComponentBinding> bindings;
  PhysicalComponentBindingIndex index;
  PhysicalLocalOptions options;
  NetNameAnnotationIndex annotations{{}};
  project::DesignLimits limits;

  TwoChannels() {
    hierarchy.entries = {{"CH1", 0, 1, 0, 0, 1}, {"CH2", 0, 1, 0, 1, 2}};
    physical_hierarchy::PhysicalDocument top, first, second;
    top.id = "P0";
    top.logical_document_id = "TOP";
    first.id = "P1";
    first.logical_document_id = "CHILD";
    second.id = "P2";
    second.logical_document_id = "CHILD";
    hierarchy.rows.documents = {top, first, second};
    physical_hierarchy::PathLevel level1, level2;
    level1.entry = 0;
    level2.entry = 1;
    // The outer position is the logical document and the inner one the occurrence. The top
    // document has one path and the child two, matching the rooms below.
    hierarchy.document_paths = {{{}}, {{level1}, {level2}}};
    physical_hierarchy::RoomDetails top_room, room1, room2;
    room1.room_name = "CH1";
    room1.channel_index = "1";
    room1.sheet_number = "2";
    room2.room_name = "CH2";
    room2.channel_index = "2";
    room2.sheet_number = "3";
    hierarchy.document_rooms = {{top_room}, {room1, room2}};
    // The last three numbers are logical document, occurrence and physical document position: row
    // 2 is document 1, occurrence 1, position 2, which leads to CH2 and P2.
    hierarchy.occurrences = {{std::nullopt, std::nullopt, 0, 0, 0}, {0, 0, 1, 0, 1}, {0, 1, 1, 1, 2}};
    PhysicalComponentBinding r14;
    // Ties the binding to the second channel; a context for P1 finds none for key 3 and keeps
    // logical designators.
    r14.physical_document_id = "P2";
    r14.physical_designator = "R14";
    r14.net_name_designator = "R14";
    r14.logical_document_index = 1;
    r14.component_key = 3;
    bindings = {r14};
    rebind();
    options.effective_net_identifier_scope = static_cast<std::uint32_t>(EffectiveNetScope::Hierarchical);
    options.channel_designator_format = "$Component_$RoomName";
  }

  // The result is dereferenced unchecked, so the bindings must be ones the binder accepts.
  void rebind() { index = *bind_physical_components(bindings); }
  void annotate(std::vector<annotation::AnnotationNetNameOverride> list) {
    // Stored first, because the index is built from the list held in options and the parameter is
    // empty of use once moved.
    options.net_name_annotations = std::move(list);
    annotations = NetNameAnnotationIndex(options.net_name_annotations);
  }

  // The context of occurrence row 1 (first channel) or 2 (second).
  PhysicalOccurrenceContext context(std::size_t row = 2) const {
    // The row must be one that aligns, since the result is dereferenced unchecked. The returned
    // context points into this fixture, which has to outlive it.
    return *align_physical_occurrences(hierarchy.occurrences[row], hierarchy, index, options, annotations, limits);
  }
};

}  // namespace norvex::design::internal::physical_local::testing
