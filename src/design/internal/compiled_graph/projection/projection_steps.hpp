#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/position_slots.hpp"
#include "design/internal/compiled_graph/projection/projection_context.hpp"
#include "design/internal/compiled_graph/projection_parts/local_net_rows.hpp"
#include "design/internal/compiled_graph/projection_parts/local_nets.hpp"

namespace norvex::design::internal::compiled_graph::projection {

// What the component step leaves for the terminals: the source components by (logical
// document, UID), the component occurrence of each (body, page occurrence) as its position in
// the graph's component occurrences, and the body of each (page occurrence, UID) as its position
// in the bodies. The keys are views into the compiled design, the bodies, the source views and
// the page occurrences, which outlive the lookups.
struct ComponentLookups {
  projection_parts::TextPairViewTable<const SourceComponent*> source_components;
  projection_parts::TextPairViewTable<std::size_t> component_occurrences;
  projection_parts::TextPairViewTable<std::size_t> bodies_by_page;
};

// The component occurrences: every admitted body once per page occurrence of its physical
// document, each with the links of the records that draw it. A body without a source UID is
// left out with a warning.
DesignResult<ComponentLookups> project_component_occurrences(ProjectionContext& context,
                                                             std::span<const ComponentBody> bodies,
                                                             std::span<const ProjectionSourceView> sources);

// The drawing of one component occurrence: every drawable record the component owns is marked
// as the component's, and the records that draw this body (its part and display mode) are
// linked to the occurrence; a body with none is linked once through its UID.
DesignResult<void> project_component_drawing(ProjectionContext& context, const ComponentBody& body,
                                             const SourceComponent& component, std::string_view page_occurrence_id,
                                             std::string_view component_occurrence_id);

// The terminal occurrences of the local nets (component pins resolved against the source pins
// of the body drawn on the page, and the ports, power ports, sheet entries and harness entries
// of each net), and the links of the nets' drawn elements once the local net rows exist.
class GraphTerminalStage final : public projection_parts::LocalNetTerminalStage {
 public:
  GraphTerminalStage(const ComponentLookups& lookups, std::span<const ComponentBody> bodies)
      : lookups_(lookups), bodies_(bodies) {}
  DesignResult<void> reserve_terminal_rows(
      GraphProjectionState& state, std::span<const compiled_design::CompiledNetRow* const> scalar_local_nets,
      std::span<const projection_parts::NetTerminalCounts> counts) override;
  DesignResult<std::vector<std::uint64_t>> project_net_page_terminal_occurrences(
      GraphProjectionState& state, const compiled_design::CompiledNetRow& net, std::string_view physical_document_id,
      std::string_view page_occurrence_id, const TextPairSet& aggregate_elements) override;
  DesignResult<void> project_local_net_drawing_links(
      GraphProjectionState& state, std::vector<projection_parts::LocalNetPlace> places,
      const TextPairSet& aggregate_elements,
      const projection_parts::LocalNetReferenceIndex& local_net_reference_index,
      projection_parts::LocalNetDrawings drawings) override;

 private:
  // A drawn element of a page occurrence and the terminal row that stands for it, the last one
  // named for it. The page is that row's own, so the key holds no text of its own; the element
  // is a view into the compiled design or the source views, which outlive the stage. The key's
  // hash is kept with it, so that the table grows without reading a terminal row or hashing a
  // text again.
  struct TerminalPageElement {
    std::size_t terminal = 0;  // position in the graph's terminal occurrences
    std::string_view element;
  };
  // `key`: the page occurrence and the drawn element.
  DesignResult<void> index_terminal_page_element(const GraphProjectionState& state,
                                                 const projection_parts::HashedTextPair& key, std::size_t terminal);
  // The id of the terminal that stands for the element on the page, if one does.
  std::optional<std::string_view> terminal_for_page_element(const GraphProjectionState& state,
                                                            const projection_parts::HashedTextPair& key) const;

  // The link of a pin's own drawing to its terminal, its id made and its size charged when the
  // terminal was; its row is appended with the drawing links, so that the list of links is
  // sized once for all of them instead of growing under the rows it already holds.
  struct PinLink {
    json_output::GraphRowId id;
    std::string_view page;  // the page occurrence, a text of the projection state
    std::size_t terminal = 0;  // position in the graph's terminal occurrences
    std::string_view pin_uid;  // the source pin's, which outlives the stage
  };

  const ComponentLookups& lookups_;
  std::span<const ComponentBody> bodies_;
  // The source component of each body, by its position among the bodies: none until first
  // looked up. The table looked up does not change while the stage reads it.
  std::vector<const SourceComponent*> body_sources_;
  std::vector<PinLink> pin_links_;
  std::vector<TerminalPageElement> terminal_page_elements_;
  core::PositionSlots terminal_page_element_slots_;  // (page occurrence, drawn element) -> entry
};

// Binds the sheet entries of parent pages to the ports of the child pages their sheet symbols
// place: first through the design's inter-sheet link nets, then through each placement by
// name. Names compare in their simple lower-case form, every comparison counted.
DesignResult<void> project_hierarchy_terminal_links(ProjectionContext& context,
                                                    const projection_parts::LocalNetPages& pages,
                                                    std::span<const ProjectionSourceView> sources);

}  // namespace norvex::design::internal::compiled_graph::projection
