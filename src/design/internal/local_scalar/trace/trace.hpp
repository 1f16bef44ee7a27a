#pragma once

#include <map>
#include <string>
#include <vector>

#include "design/internal/connectivity/graph.hpp"
#include "design/errors.hpp"
#include "design/internal/local_scalar/context.hpp"
#include "design/internal/local_scalar/trace/name_order.hpp"

namespace norvex::design::internal::local_scalar::trace {

// Name tracing: items of a sheet that carry equal names (by name key) are joined into one net,
// and every net collects its naming candidates. Net labels join labels; power ports and
// cross-sheet connectors join their own kind; ports join ports; hidden pins in floating clusters
// join by their hidden net names; then labels, power ports and hidden pins of one name are
// joined across categories, and so are ports and cross-sheet connectors.

// The labels of one name that touched nothing and found no net of their name: the best of them
// as candidate, and every one of them.
struct FloatingLabelGroup {
  NetNameCandidate candidate;
  std::vector<std::uint64_t> members;  // indices in `named_items`, in item order
};

struct LocalNameTrace {
  NetNameOrder net_name_order;
  std::map<std::string, FloatingLabelGroup> floating_label_groups;  // by name key
};

DesignResult<LocalNameTrace> trace_local_names(LocalScalarContext& context, netlist::UnionFind& union_find,
                                               const connectivity::ConnectivityGraph& graph,
                                               std::vector<AnchoredNamedItem>& anchored);

// The steps of tracing, in the order trace_local_names runs them first and last.
DesignResult<void> trace_net_labels(LocalScalarContext& context, netlist::UnionFind& union_find,
                                    std::vector<AnchoredNamedItem>& anchored, LocalNameTrace& trace);
DesignResult<void> join_cross_category_names(LocalScalarContext& context, netlist::UnionFind& union_find,
                                             const connectivity::ConnectivityGraph& graph,
                                             std::vector<AnchoredNamedItem>& anchored, LocalNameTrace& trace);

}  // namespace norvex::design::internal::local_scalar::trace
