#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "design/model.hpp"

namespace norvex::design::internal::compiled_design {

// Whether a flattened net (scope "compiled_flat") is already represented by physical-local nets
// joined to a parent flat net through harness entries, so that a product must not list it a
// second time: a link group of the design stands for exactly its sources, and every link of the
// group is a harness-named inter-sheet link whose child net carries the net label and the
// harness entry the link names. It never fails.
//
// A product asks for every flat net, so the design's net rows are indexed by id and its link
// groups by net id once; each question then looks up the rows it names instead of walking all
// of them.
class HarnessLinkedFlatNets {
 public:
  explicit HarnessLinkedFlatNets(const CompiledDesign& design);
  bool contains(const CompiledNetRow& net) const;

 private:
  // The positions of the rows with one id, in design order.
  std::span<const std::size_t> rows_with_id(std::string_view id) const;
  std::span<const std::size_t> groups_of(std::string_view net_id) const;
  bool link_row_holds(const CompiledNetRow& net, const CompiledNetRow& parent, const CompiledLinkRow& row) const;

  const CompiledDesign* design_;
  std::vector<std::pair<std::string_view, std::size_t>> rows_by_id_;
  std::vector<std::size_t> row_positions_;
  std::vector<std::pair<std::string_view, std::size_t>> groups_by_net_;
  std::vector<std::size_t> group_positions_;
};

bool is_harness_linked_flat_net(const HarnessLinkedFlatNets& index, const CompiledNetRow& net);
// For a single question; a product that asks for many nets builds the index once.
bool is_harness_linked_flat_net(const CompiledDesign& design, const CompiledNetRow& net);

// The products skip the nets this answers yes for.
inline bool is_superseded_flat_net(const HarnessLinkedFlatNets& index, const CompiledNetRow& net) {
  return is_harness_linked_flat_net(index, net);
}
inline bool is_superseded_flat_net(const CompiledDesign& design, const CompiledNetRow& net) {
  return is_harness_linked_flat_net(design, net);
}

// A label net that flattening recovered into another flat net through harness entries has no
// pins of its own to identify it by; the stages that trace a net to its sources pass it over.
inline bool is_label_recovery_net(const HarnessLinkedFlatNets& index, const CompiledNetRow& net) {
  return is_harness_linked_flat_net(index, net);
}

}  // namespace norvex::design::internal::compiled_design
