#pragma once

#include "design/compiled_design/compiled_design.hpp"

namespace norvex::design::compiled_design {

// Whether a flattened net (scope "compiled_flat") is already represented by physical-local nets
// joined to a parent flat net through harness entries, so that a product must not list it a
// second time: a link group of the design stands for exactly its sources, and every link of the
// group is a harness-named inter-sheet link whose child net carries the net label and the
// harness entry the link names. It never fails.
bool is_harness_linked_flat_net(const CompiledDesign& design, const CompiledNetRow& net);

// The products skip the nets this answers yes for.
inline bool is_superseded_flat_net(const CompiledDesign& design, const CompiledNetRow& net) {
  return is_harness_linked_flat_net(design, net);
}

}  // namespace norvex::design::compiled_design
