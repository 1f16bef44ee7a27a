#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_context.hpp"

namespace norvex::design::internal::local_aggregate {

// The small questions harness member expansion asks: the one typed harness component of an
// item, the seed already resolved for a leaf, whether a member is recorded on some net, the
// scalar net of a label, whether a label lies on a component's harness, the names of a leaf,
// the texts of a typed endpoint paid for before it is made, and a new member net.

// The component of an item with exactly one connected harness component that is not masked
// and knows its definition; a typed item's type must be the component's, ignoring case.
DesignResult<std::optional<std::uint64_t>> connected_harness_component_of(AggregateCompileState& state,
                                                                          const ConnectedMemberContext& members,
                                                                          std::uint64_t item);

// Expands every item that has such a component with that component's definition, members only
// where a seed stands for them.
DesignResult<void> expand_single_component_members(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                                   ConnectedMemberContext& members);

// The first seed of the item's component for the leaf (same member index, path names equal
// ignoring case) whose nets do not disagree.
DesignResult<std::optional<std::uint64_t>> find_connected_member_seed(AggregateCompileState& state,
                                                                      const ConnectedMemberContext& members,
                                                                      std::uint64_t item,
                                                                      const ResolvedHarnessLeaf& leaf);

// Whether some net holds a "harness_entry" endpoint of the occurrence for the leaf.
DesignResult<bool> typed_member_recorded(AggregateCompileState& state, const std::vector<LocalNet>& nets,
                                         std::string_view occurrence, const ResolvedHarnessLeaf& leaf);

// The net of a label's own "net_label" endpoint; Contract "source label belongs to distinct
// scalar nets" when two nets hold it.
DesignResult<std::optional<std::uint64_t>> find_label_scalar_net(AggregateCompileState& state,
                                                                 const std::vector<LocalNet>& nets,
                                                                 std::uint64_t item);

// Whether the item is a net label whose first point lies on a harness line of the component.
DesignResult<bool> label_touches_component(AggregateCompileState& state, std::uint64_t item,
                                           std::uint64_t component, ConnectedMemberContext& members);

// The net labels on a component's harness, in item order.
DesignResult<const std::vector<std::uint64_t>*> labels_on_component(AggregateCompileState& state,
                                                                    std::uint64_t component,
                                                                    ConnectedMemberContext& members);

// The leaf's path entry names joined by `separator`, the last one replaced by the leaf's own
// name when it has one; charged as one generated text.
DesignResult<std::string> join_leaf_path_name(AggregateCompileState& state, const ResolvedHarnessLeaf& leaf,
                                              char separator);

// Charges the texts a typed endpoint of the item will copy.
DesignResult<void> charge_typed_endpoint_strings(AggregateCompileState& state, const AggregateItem& item,
                                                 const AggregateEndpointRequest& request);

// Appends a new member net (aggregate member and bound) after counting it; returns its position.
DesignResult<std::uint64_t> push_member_net(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                            std::string_view name, std::string identity);

}  // namespace norvex::design::internal::local_aggregate
