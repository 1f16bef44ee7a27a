#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/position_slots.hpp"
#include "design/design_model/compiled_design.hpp"
#include "design/compiled_graph/projection_parts/local_net_rows.hpp"
#include "design/compiled_graph/projection_parts/projection_state.hpp"
#include "design/design_error.hpp"

namespace norvex::design::compiled_graph::projection_parts {

// Whether two or more nets touch one drawing element of a page (the first net and whether
// another was met), and whether a harness port stands there.
struct AggregateElementEntry {
  std::string_view physical_document_id;
  std::string_view element_id;
  std::string_view first_net_id;
  bool other_net = false;
  bool harness_port = false;
};
// One entry per (physical document, element), views of the texts of the compiled design's nets,
// in the order first met; found through a table of their positions, so an entry costs no node.
struct AggregateElementIndex {
  std::vector<AggregateElementEntry> entries;
  core::PositionSlots positions;
};

// Records that `net_id` touches the element (document, element) of a page. Both texts are
// charged as generated text, each time, as the copies the index once took of them were; the
// index reads them in place, so they must outlive it. An empty element id records nothing.
// `document_hash` is hash_bytes of the document id, which a caller registering the many elements
// of one page works out once.
DesignResult<void> register_aggregate_element(GraphProjectionState& state, AggregateElementIndex& index,
                                              std::string_view physical_document_id, std::uint64_t document_hash,
                                              std::string_view element_id, std::string_view net_id,
                                              bool harness_port);

// The terminal stage the local nets hand their pages to: it appends each net's terminal
// occurrences on one page occurrence and links the nets' drawings once the rows exist. It owns
// the index of terminal page elements that both of its steps share.
class LocalNetTerminalStage {
 public:
  virtual ~LocalNetTerminalStage() = default;
  // Room, before the first page is walked, for what the walk of these nets adds: the terminal
  // page element index, the terminal rows and the links of their pins.
  virtual DesignResult<void> reserve_terminal_rows(
      GraphProjectionState& state, std::span<const compiled_design::CompiledNetRow* const> scalar_local_nets) = 0;
  // The positions of the terminal occurrence rows appended for `net` on the page occurrence.
  virtual DesignResult<std::vector<std::uint64_t>> project_net_page_terminal_occurrences(
      GraphProjectionState& state, const compiled_design::CompiledNetRow& net, std::string_view physical_document_id,
      std::string_view page_occurrence_id, const TextPairSet& aggregate_elements) = 0;
  virtual DesignResult<void> project_local_net_drawing_links(
      GraphProjectionState& state, std::span<const compiled_design::CompiledNetRow* const> scalar_local_nets,
      const TextPairSet& aggregate_elements, const LocalNetReferenceIndex& local_net_reference_index) = 0;
};

// Every (net, page occurrence) of the scalar local nets, in the order first met, with the
// positions of its terminal occurrences.
struct LocalNetPages {
  std::vector<TextPairView> terminal_net_page_order;  // keyed as the index
  TerminalNetPageIndex terminal_net_page_index;
};

// The physical-local nets of the design become the local nets of the graph. A net whose
// terminals, endpoints and drawing elements another net of the same pages covers as well (all
// of them and more, or the same and earlier) is redundant and left out; what is compared is
// bounded by the candidate-test ceiling before the comparisons are made. The survivors' pages
// get their terminal occurrences, local net occurrences and drawing links.
DesignResult<LocalNetPages> project_local_nets(GraphProjectionState& state, const compiled_design::CompiledDesign& design,
                                               LocalNetTerminalStage& terminal_stage);

// The Invariant of a scalar local net whose page has no page occurrences.
DesignError local_net_page_absent();

}  // namespace norvex::design::compiled_graph::projection_parts
