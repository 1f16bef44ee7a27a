/*
 * Links harness items on a sheet to their connected component and answers the questions member
 * expansion asks about it: which seed stands for a leaf, whether a member is already recorded,
 * which net a label is on and which labels touch the component. Lookups and comparisons are
 * charged to the compile state's counters, mostly before their result is used, and a refused
 * charge ends the call with that error. The remaining helpers build member names, pay for endpoint
 * texts and add member nets. "Not found" is an empty optional or false, kept apart from failure.
 */
#include "design/internal/local_aggregate/compiler_parts/harness_support.hpp"

#include <algorithm>

#include "design/internal/allocation_site.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_carriers.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_members.hpp"
#include "design/internal/local_aggregate/geometry/polyline_index.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/netlist/netlist_contract.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

}  // namespace

// Gives a component only when the item has the carrier role and belongs to exactly one component.
// An item on two components is ambiguous and gets none, as does an item number beyond either
// table. The result is the component's position in the context.
DesignResult<std::optional<std::uint64_t>> connected_harness_component_of(AggregateCompileState& state,
                                                                          const ConnectedMemberContext& members,
                                                                          std::uint64_t item) {
  if (auto counted = state.cross_reference(); !counted) return platform::forward_error(counted);
  const ConnectedHarnessContext& context = *members.context;
  if (item >= members.item_roles.size() || members.item_roles[item] != kHarnessCarrierRole ||
      item >= context.interface_components.size() || context.interface_components[item].size() != 1) {
    return std::optional<std::uint64_t>();
  }
  const std::uint64_t c = context.interface_components[item].front();
  const HarnessComponent& component = context.components[c];
  // A component that passes this test has a definition, which is why
  // expand_single_component_members can dereference the pointer without a check of its own.
  if (component.masked || !component.definition) return std::optional<std::uint64_t>();
  const AggregateItem& row = state.source->items[item];
  // An item without a harness type accepts the component as it is. One with a type must match the
  // component's type by name, and a component with no type then gives no result.
  if (row.harness_type.empty()) return std::optional<std::uint64_t>(c);
  if (auto tested = state.name_test(); !tested) return platform::forward_error(tested);
  if (component.harness_type && names_match(*component.harness_type, row.harness_type)) {
    return std::optional<std::uint64_t>(c);
  }
  return std::optional<std::uint64_t>();
}

// Walks the items in source order and expands those tied to a single component, using that
// component's definition. With typed_only set, just the leaves that a connected seed stands for
// are expanded. The first failure stops the walk, and nets changed by earlier items stay changed.
DesignResult<void> expand_single_component_members(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                                   ConnectedMemberContext& members) {
  const AggregateSource& source = *state.source;
  for (std::uint64_t i = 0; i < source.items.size(); ++i) {
    auto component = connected_harness_component_of(state, members, i);
    if (!component) return platform::forward_error(component);
    if (!*component) continue;
    const ResolvedHarnessDefinition* definition = members.context->components[**component].definition;
    if (auto expanded = expand_harness_members(state, nets, i, source.items[i], *definition,
                                               {.reuse_entry_nets = true, .fallback = false, .typed_only = true},
                                               members);
        !expanded) {
      return expanded;
    }
  }
  return {};
}

// Returns the position of the first matching seed in members.connected_member_seeds, in the order
// seeds_for lists them. An item without a single usable component has no seed.
DesignResult<std::optional<std::uint64_t>> find_connected_member_seed(AggregateCompileState& state,
                                                                      const ConnectedMemberContext& members,
                                                                      std::uint64_t item,
                                                                      const ResolvedHarnessLeaf& leaf) {
  auto component = connected_harness_component_of(state, members, item);
  if (!component) return platform::forward_error(component);
  if (!*component) return std::optional<std::uint64_t>();
  // The seeds of the component for that leaf only: one reference per seed found (one when none
  // is), instead of one per seed of the sheet.
  const std::vector<std::uint64_t> seeds = members.seeds_for(**component, leaf);
  if (auto counted = state.cross_reference(std::max<std::uint64_t>(seeds.size(), 1)); !counted) {
    return platform::forward_error(counted);
  }
  for (const std::uint64_t s : seeds) {
    const ConnectedMemberSeed& seed = members.connected_member_seeds[s];
    // These comparisons cost no name test, so they run first. The equal path sizes also make it
    // valid to index both paths with the same k below.
    if (seed.kind == kSeedUnsupported || seed.leaf->member_index != leaf.member_index ||
        seed.leaf->path.size() != leaf.path.size()) {
      continue;
    }
    bool equal = true;
    // Steps are compared from the last to the first, stopping at the first difference: a path of 2
    // tests k = 1, then k = 0. Each comparison is charged before it is made. With an empty path
    // the loop does not run and the member index alone decides.
    for (std::size_t k = leaf.path.size(); equal && k-- > 0;) {
      if (auto tested = state.name_test(); !tested) return platform::forward_error(tested);
      equal = names_match(seed.leaf->path[k].entry_name, leaf.path[k].entry_name);
    }
    if (equal) return std::optional<std::uint64_t>(s);
  }
  return std::optional<std::uint64_t>();
}

DesignResult<bool> typed_member_recorded(AggregateCompileState& state, const std::vector<LocalNet>& nets,
                                         std::string_view occurrence, const ResolvedHarnessLeaf& leaf) {
  // Looked up by occurrence, member index and path, instead of walking every endpoint of every
  // net: one reference for the look and one name test per path step of a record found.
  std::vector<std::string_view> path;
  // The lookup key holds the steps last to first, so a leaf path of A, B is asked for as B, A. The
  // views point into the leaf's own strings, which outlive the call.
  for (auto step = leaf.path.rbegin(); step != leaf.path.rend(); ++step) path.push_back(step->entry_name);
  const auto found = state.index().harness_entry_members(nets, occurrence, leaf.member_index, path);
  if (auto counted = state.cross_reference(std::max<std::uint64_t>(found.size(), 1)); !counted) {
    return platform::forward_error(counted);
  }
  if (found.empty()) return false;
  if (auto tested = state.name_test(leaf.path.size()); !tested) return platform::forward_error(tested);
  return true;
}

// Finds the net on which a label is present as a plain signal, outside any harness path. No match
// gives an empty optional, while matches on two different nets are an error instead of a silent
// choice.
DesignResult<std::optional<std::uint64_t>> find_label_scalar_net(AggregateCompileState& state,
                                                                 const std::vector<LocalNet>& nets,
                                                                 std::uint64_t item) {
  const AggregateItem& label = state.source->items[item];
  const std::string_view key = label.object_id.empty() ? label.element_id : label.object_id;
  // A label with neither id nor occurrence cannot be told from others, so it is not looked up.
  // With just an occurrence, the lookup still runs with an empty key and the occurrence check
  // below narrows the result.
  if (key.empty() && label.source_occurrence_id.empty()) return std::optional<std::uint64_t>();
  const auto found = state.index().endpoints(nets, LocalNetIndex::Key::LabelObject, key);
  if (auto counted = state.cross_reference(std::max<std::uint64_t>(found.size(), 1)); !counted) {
    return platform::forward_error(counted);
  }
  std::optional<std::uint64_t> net;
  for (const EndpointRef& ref : found) {
    // An endpoint's number is also used as its position in net_items. That list can be shorter
    // than the endpoints, so an endpoint without an item is passed over before the access.
    if (ref.endpoint >= nets[ref.net].net_items.size()) continue;
    const LocalNetItem& source = nets[ref.net].net_items[ref.endpoint];
    if (!source.harness_entries_path.empty()) continue;
    // An item that carries no occurrence id is accepted for the label; one that carries an id must
    // equal the label's.
    if (!source.occurrence_id.empty() && source.occurrence_id != label.source_occurrence_id) continue;
    // Several references to the same net are fine: nets 3, 3 give 3, but 3, 4 fail.
    if (net && *net != ref.net) {
      return std::unexpected(netlist::netlist_contract_error("source label belongs to distinct scalar nets"));
    }
    net = ref.net;
  }
  return net;
}

// The table for all components is built on the first call and kept in members, so later calls only
// pay for the labels they receive. The returned pointer is never null and points into that table,
// so it is good only while the table is left in place.
DesignResult<const std::vector<std::uint64_t>*> labels_on_component(AggregateCompileState& state,
                                                                    std::uint64_t component,
                                                                    ConnectedMemberContext& members) {
  if (!members.labels_by_component) {
    // Every net label looked up once among the harness lines near its first point, instead of
    // every label tested against every line of every component that asks.
    const AggregateSource& source = *state.source;
    const ConnectedHarnessContext& context = *members.context;
    // The all-ones value marks a harness line that belongs to no component; such lines are skipped
    // further down. A line listed by two components would keep the later one.
    std::vector<std::uint32_t> component_of_line(source.signal_harnesses.size(), ~std::uint32_t{0});
    for (std::uint64_t c = 0; c < context.components.size(); ++c) {
      for (const std::uint64_t line : context.components[c].harnesses) {
        component_of_line[line] = static_cast<std::uint32_t>(c);
      }
    }
    auto index = PolylineIndex::build(source.signal_harnesses, kLocalAggregatePhase);
    if (!index) return platform::forward_error(index);
    std::vector<std::vector<std::uint64_t>> labels(context.components.size());
    for (std::uint64_t i = 0; i < source.items.size(); ++i) {
      const AggregateItem& item = source.items[i];
      if (item.kind != AggregateItemKind::NetLabel || item.points.empty()) continue;
      auto near = index->lines_near_point(item.points.front(), state.tolerance);
      if (!near) return platform::forward_error(near);
      // A label with no line nearby still costs one test, so the search itself is always counted.
      if (auto tested = members.geometric_tests.charge(std::max<std::uint64_t>(near->size(), 1)); !tested) {
        return platform::forward_error(tested);
      }
      // Remembers the component just matched, so that neighbouring lines of the same component
      // skip the exact distance test.
      std::uint32_t last = ~std::uint32_t{0};
      for (const std::uint32_t line : *near) {
        const std::uint32_t c = component_of_line[line];
        if (c == ~std::uint32_t{0} || c == last) continue;
        // The index only proposes lines near the point; this test decides whether the label really
        // touches one.
        if (!point_touches_polyline(item.points.front(), source.signal_harnesses[line].points, state.tolerance)) {
          continue;
        }
        // Labels are visited in rising order, so a repeat of i can only be the last element. If
        // the lines belong to components 2, 5, 2, the third is tested again but label i is not
        // added to 2 twice.
        if (labels[c].empty() || labels[c].back() != i) labels[c].push_back(i);
        last = c;
      }
    }
    // Stored only once complete: a failure above leaves the table unset, and the next call builds
    // it from the start.
    members.labels_by_component = std::move(labels);
  }
  const auto& labels = *members.labels_by_component;
  // Static, so the pointer returned for a component number out of range stays valid after the
  // call.
  static const std::vector<std::uint64_t> kNone;
  if (auto counted = state.cross_reference(std::max<std::uint64_t>(
          component < labels.size() ? labels[component].size() : 0, 1));
      !counted) {
    return platform::forward_error(counted);
  }
  return component < labels.size() ? &labels[component] : &kNone;
}

// Tests one label directly against the lines of one component, without building the label table.
// It stops at the first line touched, and each line tried costs one reference and one geometric
// test. The component number must be in range, since it is not checked here.
DesignResult<bool> label_touches_component(AggregateCompileState& state, std::uint64_t item,
                                           std::uint64_t component, ConnectedMemberContext& members) {
  const AggregateItem& label = state.source->items[item];
  if (label.kind != AggregateItemKind::NetLabel || label.points.empty()) return false;
  for (const std::uint64_t line : members.context->components[component].harnesses) {
    if (auto counted = state.cross_reference(); !counted) return platform::forward_error(counted);
    if (auto tested = members.geometric_tests.charge(); !tested) return platform::forward_error(tested);
    if (point_touches_polyline(label.points.front(), state.source->signal_harnesses[line].points, state.tolerance)) {
      return true;
    }
  }
  return false;
}

// Joins the step names with the separator, the member name taking the place of the last step's
// name when there is one. Steps "CTRL" and "CK" with member name "CLK" and a dot give "CTRL.CLK".
DesignResult<std::string> join_leaf_path_name(AggregateCompileState& state, const ResolvedHarnessLeaf& leaf,
                                              char separator) {
  if (leaf.path.empty()) return std::string();
  const auto part = [&](std::size_t k) -> std::string_view {
    if (k + 1 == leaf.path.size() && leaf.member_name) return *leaf.member_name;
    return leaf.path[k].entry_name;
  };
  // Starts with the separators, one fewer than the steps; the early return for an empty path keeps
  // this from wrapping below zero. For "CTRL.CLK" that is 1 + 4 + 3 = 8.
  std::uint64_t length = leaf.path.size() - 1;
  for (std::size_t k = 0; k < leaf.path.size(); ++k) {
    auto sum = add_checked(length, part(k).size(), kLocalAggregatePhase, "aggregate_expansion");
    if (!sum) return platform::forward_error(sum);
  }
  // The length is computed and reserved before any text is written, then the finished text is
  // committed against the same number. A change to what is appended must therefore be made in the
  // sum too.
  auto text = reserve_charged_text(state.total_generated_string_bytes, length, state.generated_text());
  if (!text) return text;
  for (std::size_t k = 0; k < leaf.path.size(); ++k) {
    if (k > 0) text->push_back(separator);
    text->append(part(k));
  }
  if (auto committed = commit_charged_text(state.total_generated_string_bytes, *text, length,
                                           "leaf path name has the length charged");
      !committed) {
    return platform::forward_error(committed);
  }
  return text;
}

// Pays for the texts of a typed endpoint without creating it. Seven texts are charged, then one
// per path step if the request has a typed member. A refusal partway returns at once and does not
// give back what was already charged.
DesignResult<void> charge_typed_endpoint_strings(AggregateCompileState& state, const AggregateItem& item,
                                                 const AggregateEndpointRequest& request) {
  // The element text falls back to the request's name when the item has no object id. One text is
  // thus charged twice by intent of the list: the name in that case, the object id otherwise.
  const std::string_view element = item.object_id.empty() ? request.name : std::string_view(item.object_id);
  for (const std::string_view text : {request.role, element, std::string_view(item.object_id), request.name,
                                      request.source_sheet, std::string_view(item.source_occurrence_id),
                                      std::string_view(item.parent_document_name)}) {
    if (auto paid = charge_text(state.total_generated_string_bytes, text.size(), state.generated_text()); !paid) {
      return paid;
    }
  }
  if (request.typed_member) {
    for (const HarnessPathStep& step : request.typed_member->path) {
      if (auto paid = charge_text(state.total_generated_string_bytes, step.entry_name.size(), state.generated_text());
          !paid) {
        return paid;
      }
    }
  }
  return {};
}

// Adds a new net marked as an aggregate member and already bound. The net count is charged before
// anything is built, so a refusal leaves nets untouched. The name is copied and may be a view into
// other storage, while the identity is taken over from the caller.
DesignResult<std::uint64_t> push_member_net(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                            std::string_view name, std::string identity) {
  if (auto counted = state.compiled_nets.charge(); !counted) return platform::forward_error(counted);
  LocalNet net;
  auto copy = try_copy_string(name, kLocalAggregatePhase, "aggregate_member_name");
  if (!copy) return platform::forward_error(copy);
  net.name = std::move(*copy);
  net.identity = std::move(identity);
  net.aggregate_member = true;
  net.bound = true;
  return state.push_net(nets, std::move(net));
}

}  // namespace norvex::design::internal::local_aggregate
