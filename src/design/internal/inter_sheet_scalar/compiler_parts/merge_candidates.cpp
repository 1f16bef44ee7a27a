/*
 * Runs the joins by global name in a fixed order: power names, then hidden pins, then ports. The
 * first two share their anchors; the port pass gathers its candidates from all linkable nets
 * before it joins them. The first failure ends the run and is returned.
 */
#include "design/internal/inter_sheet_scalar/compiler_parts/merge_candidates.hpp"

#include "design/internal/budget.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/relative_names.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {

DesignResult<void> collect_scalar_merge_candidates(const std::vector<compiled_net::CompiledNet>& nets,
                                                   const ScalarLinkSet& link_set, EffectiveNetScope scope,
                                                   InterSheetScalarContext& context) {
  {
    // The hidden-pin join gets the anchors the power join returned, so it has to come second; the
    // block drops them before the ports are handled.
    auto anchors = merge_power_relative_names(nets, link_set, scope, context);
    if (!anchors) return platform::forward_error(anchors);
    if (auto r = merge_hidden_pin_names(nets, link_set, scope, *anchors, context); !r) return r;
  }
  std::vector<ScalarMergeCandidate> candidates;
  for (const compiled_net::CompiledNet& net : nets) {
    if (!link_set.contains(net)) continue;
    auto entries = collect_port_relative_entries(net, context.limits, context.counters.name_resolution_candidate_tests,
                                                 context.generated_string_bytes);
    if (!entries) return platform::forward_error(entries);
    for (PortRelativeEntry& entry : *entries) {
      if (auto r = scalar_merge_candidate(context); !r) return r;
      if (auto room = reserve_more(candidates, 1, kScalarPhase, "flat_port_evidence"); !room) {
        return std::unexpected(allocation_failed(kScalarPhase, "flat_port_evidence", 1));
      }
      // The candidate points into `nets`, which must stay unmoved until the join below is done.
      candidates.push_back({&net, std::move(entry)});
    }
  }
  // A fresh map keeps a port name from meeting an anchor left by a power name of the same text.
  RelativeAnchorMap anchors;
  return join_to_anchors(candidates, MergeRelationKind::PortRelative, anchors, "flat_port_anchors", context);
}

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
