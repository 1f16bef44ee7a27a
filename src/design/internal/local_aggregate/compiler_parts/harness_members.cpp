/*
 * Turns the leaves of a harness definition into members of nets for one carrier item. For each
 * leaf a net is chosen by rules tried in a fixed order: a dotted label trace, a connected seed, a
 * fallback member shared between carriers, an existing entry net, and last a new net. The choice
 * carries flags that tell the recording step how to treat the endpoint. Recording then appends the
 * endpoint, adds the labels lying on a typed harness and offers naming candidates. Nets are passed
 * by index, because making a net can grow the vector and invalidate references into it.
 */
#include "design/internal/local_aggregate/compiler_parts/harness_members.hpp"

#include <algorithm>
#include <set>

#include "design/internal/allocation_site.hpp"
#include "design/internal/local_aggregate/compiler_parts/aggregate_identity.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_members.hpp"
#include "design/internal/local_aggregate/compiler_parts/expansion_strings.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_candidates.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_support.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/netlist/netlist_contract.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// What the net choice of a leaf decided.
struct NetChoice {
  std::optional<std::uint64_t> net;  // none: the leaf is skipped
  // Travels with the net to record_harness_member, where it decides on the alias, the early charge
  // for the id text and the rewrite of the new endpoint.
  HarnessMemberFlags flags;
};

// "{carrier}{separator}{path}", or the charged path alone for an unnamed carrier when asked.
DesignResult<std::string> member_name(AggregateCompileState& state, std::string_view carrier, char separator,
                                      const ResolvedHarnessLeaf& leaf, bool bare_when_unnamed) {
  auto path = join_leaf_path_name(state, leaf, separator);
  if (!path) return path;
  // An unnamed carrier with path "CLK" gives "CLK" when the bare form is asked for and "_CLK"
  // otherwise. The copy is made through the state so that this branch is charged like the joined
  // one.
  if (carrier.empty() && bare_when_unnamed) return copy_generated_string(state, *path);
  return join_generated_string(state, carrier, separator, *path);
}

// Makes the identity first, so a failure there adds no net, and raises the counter only once the
// net exists. The result is the index of the new net; `underscored` is handed on as its name.
DesignResult<std::uint64_t> new_member_net(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                           std::string_view underscored) {
  auto identity = format_aggregate_identity(state, "harness-member");
  if (!identity) return platform::forward_error(identity);
  auto net = push_member_net(state, nets, underscored, std::move(*identity));
  if (!net) return net;
  if (auto raised = AggregateCompileState::raise(state.harness_member_nets_created); !raised) {
    return platform::forward_error(raised);
  }
  return net;
}

// The net labels named `name` ignoring case, in item order.
DesignResult<std::vector<std::uint64_t>> labels_named(AggregateCompileState& state, ConnectedMemberContext& members,
                                                      std::string_view name) {
  const AggregateSource& source = *state.source;
  // The map is built over all items at the first call and kept in the shared context, so later
  // leaves and carriers only pay for a lookup. It is filled as a local and moved in when complete,
  // which leaves nothing half built after an error.
  if (!members.labels_by_name) {
    auto built = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
      site.mark("harness_trace_labels", source.items.size());
      std::unordered_multimap<std::uint64_t, std::uint64_t> by_name;
      for (std::uint64_t j = 0; j < source.items.size(); ++j) {
        if (source.items[j].kind == AggregateItemKind::NetLabel) {
          by_name.emplace(naming::hash_ignore_case(source.items[j].name), j);
        }
      }
      members.labels_by_name = std::move(by_name);
      return {};
    });
    if (!built) return platform::forward_error(built);
  }
  std::vector<std::uint64_t> found;
  const auto [low, high] = members.labels_by_name->equal_range(naming::hash_ignore_case(name));
  for (auto it = low; it != high; ++it) {
    // Equal hashes do not prove equal names, so each hit is compared. The map also gives no item
    // order, hence the sort below.
    if (names_match(source.items[it->second].name, name)) found.push_back(it->second);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Rule A: the scalar net that the labels named "{label}.{path}" trace to, for each label lying
// on the typed harness.
DesignResult<std::optional<std::uint64_t>> dotted_trace_net(AggregateCompileState& state,
                                                            const std::vector<LocalNet>& nets,
                                                            const ResolvedHarnessLeaf& leaf, std::uint64_t component,
                                                            ConnectedMemberContext& members) {
  auto on_harness = labels_on_component(state, component, members);
  if (!on_harness) return platform::forward_error(on_harness);
  // The net agreed on by all labels of the harness so far, while `found` further down is the net
  // agreed on for a single label. Both have to agree before a trace counts.
  std::optional<std::uint64_t> trace;
  for (const std::uint64_t i : **on_harness) {
    // With a label "BUS" on the harness and a leaf path "CLK", this looks for labels named
    // "BUS.CLK". An unnamed label looks for "CLK" alone.
    auto name = member_name(state, state.source->items[i].name, '.', leaf, true);
    if (!name) return platform::forward_error(name);
    auto named = labels_named(state, members, *name);
    if (!named) return platform::forward_error(named);
    // A search without hits is still charged as one reference, so that the work for a leaf counts
    // even when nothing is found.
    if (auto counted = state.cross_reference(std::max<std::uint64_t>(named->size(), 1)); !counted) {
      return platform::forward_error(counted);
    }
    std::optional<std::uint64_t> found;
    for (const std::uint64_t j : *named) {
      if (j == i) continue;
      if (auto tested = state.name_test(); !tested) return platform::forward_error(tested);
      // A label lying on the harness itself is no separate scalar source, so it is passed over.
      // The binary search needs the component's label list in ascending item order.
      if (std::binary_search((*on_harness)->begin(), (*on_harness)->end(), j)) continue;
      auto net = find_label_scalar_net(state, nets, j);
      if (!net) return platform::forward_error(net);
      if (!*net) continue;
      // Several labels may lead to one net, but not to different ones: hits on nets 4 and 4 give
      // 4, while 4 and 7 end in an error, since neither could be preferred. The test after this
      // loop applies the same rule between the labels of the harness.
      if (found && *found != **net) {
        return std::unexpected(netlist::netlist_contract_error("dotted harness trace has distinct scalar sources"));
      }
      found = *net;
    }
    if (found && trace && *trace != *found) {
      return std::unexpected(netlist::netlist_contract_error("dotted harness trace has distinct scalar sources"));
    }
    if (found && !trace) trace = found;
  }
  return trace;
}

// Whether two leaves name the same member: equal member index, equal path length and step names
// equal ignoring case from the last step, one name test each.
DesignResult<bool> same_leaf(AggregateCompileState& state, const ResolvedHarnessLeaf& a, const ResolvedHarnessLeaf& b) {
  // Settles unequal shapes without charging a name test. The equal lengths also keep the index
  // into b.path within range in the loop.
  if (a.member_index != b.member_index || a.path.size() != b.path.size()) return false;
  for (std::size_t k = a.path.size(); k-- > 0;) {
    if (auto tested = state.name_test(); !tested) return platform::forward_error(tested);
    if (!names_match(a.path[k].entry_name, b.path[k].entry_name)) return false;
  }
  return true;
}

// Whether a row's seed and the found seed meet at a component through which both walks went,
// with the same remaining path.
DesignResult<bool> share_reference(AggregateCompileState& state, const ConnectedMemberSeed& row_seed,
                                   const ConnectedMemberSeed& found) {
  for (const auto& [row_component, row_depth] : row_seed.references) {
    for (const auto& [found_component, found_depth] : found.references) {
      if (auto counted = state.cross_reference(); !counted) return platform::forward_error(counted);
      if (row_component != found_component || row_seed.leaf->member_index != found.leaf->member_index) continue;
      const auto& a = row_seed.leaf->path;
      const auto& b = found.leaf->path;
      // Compares the lengths of what is left after the shared component. A path of three steps met
      // at depth 1 and one of four met at depth 2 both have two steps left and can match. Equal
      // remainders also keep the index into `b` within range below.
      if (a.size() - row_depth != b.size() - found_depth) continue;
      // Starts as true, so two walks with no steps left after the shared component match on
      // component and member index alone.
      bool equal = true;
      for (std::size_t k = 0; equal && row_depth + k < a.size(); ++k) {
        if (auto tested = state.name_test(); !tested) return platform::forward_error(tested);
        equal = names_match(a[row_depth + k].entry_name, b[found_depth + k].entry_name);
      }
      if (equal) return true;
    }
  }
  return false;
}

// Rule C: the row of a seed naming the same member, else a new row.
DesignResult<NetChoice> seed_net(AggregateCompileState& state, std::vector<LocalNet>& nets, std::uint64_t seed_index,
                                 std::string_view underscored, ConnectedMemberContext& members) {
  // This reference stays valid to the end of the function, because only the list of rows and the
  // list of nets grow here, not the list of seeds.
  const ConnectedMemberSeed& found = members.connected_member_seeds[seed_index];
  // Only rows of the component naming the same member, or whose seeds went through a component
  // the found seed went through with the same rest of the path, can be reused: they are looked up.
  const std::vector<std::uint64_t> candidates = members.rows_for(found);
  if (auto counted = state.cross_reference(std::max<std::uint64_t>(candidates.size(), 1)); !counted) {
    return platform::forward_error(counted);
  }
  for (const std::uint64_t r : candidates) {
    const ConnectedMemberRow& row = members.connected_member_rows[r];
    const ConnectedMemberSeed& row_seed = members.connected_member_seeds[row.seed];
    bool reused = false;
    // Within one component the whole leaf decides. If that fails, or the components differ, the
    // walks can still meet at a referenced component, which is tested next.
    if (row_seed.component == found.component) {
      auto same = same_leaf(state, *row_seed.leaf, *found.leaf);
      if (!same) return platform::forward_error(same);
      reused = *same;
    }
    if (!reused && !row_seed.references.empty()) {
      auto shared = share_reference(state, row_seed, found);
      if (!shared) return platform::forward_error(shared);
      reused = *shared;
    }
    // The lowest matching row wins, as candidates come in ascending order. The flags are rebuilt
    // from the row's `created`, so a carrier that reuses the row gets the same treatment as the
    // one that stored it.
    if (reused) return NetChoice{row.net, {row.created, row.created, true}};
  }
  if (auto counted = state.cross_reference(); !counted) return platform::forward_error(counted);
  // Tested only after the search for a row, so a seed whose nets disagree can still take the net
  // of a matching row; it is an error only when it would have to supply a net itself.
  if (found.kind == kSeedUnsupported) {
    return std::unexpected(netlist::netlist_contract_error("unsupported connected seed selected"));
  }
  ConnectedMemberRow row{.seed = seed_index};
  if (found.kind == kSeedExistingNet) {
    row.net = found.net;
  } else {
    auto net = new_member_net(state, nets, underscored);
    if (!net) return platform::forward_error(net);
    row.net = *net;
    row.created = true;
  }
  // The row is copied into the context with its net already set. From here on the same member,
  // reached from this or another carrier, finds this row and takes its net instead of making a
  // second one.
  if (auto stored = members.add_row(row); !stored) return platform::forward_error(stored);
  return NetChoice{row.net, {row.created, row.created, true}};
}

// Rule D: the net of the fallback interface member, shared by its carriers.
DesignResult<NetChoice> fallback_net(AggregateCompileState& state, std::vector<LocalNet>& nets, const AggregateItem& item,
                                     const ResolvedHarnessLeaf& leaf, std::string_view underscored) {
  const std::uint64_t limit = state.limits.generated_string_bytes;
  FallbackMemberKey key;
  auto interface_key = naming::make_name_key(item.name, limit, "fallback_harness_interface_name");
  if (!interface_key) return platform::forward_error(interface_key);
  key.interface_key = std::move(*interface_key);
  // The steps go in from last to first, the same order in which reversed_path lists them. Key
  // parts are limited by the generated string limit.
  for (auto step = leaf.path.rbegin(); step != leaf.path.rend(); ++step) {
    auto path_key = naming::make_name_key(step->entry_name, limit, "fallback_harness_member_path");
    if (!path_key) return platform::forward_error(path_key);
    if (auto pushed = push_item(key.path_keys, std::move(*path_key), kLocalAggregatePhase, "fallback_harness_member_path");
        !pushed) {
      return platform::forward_error(pushed);
    }
  }
  key.member_index = leaf.member_index;
  // A leaf without a member name is keyed like one with an empty name.
  auto name_key = naming::make_name_key(leaf.member_name.value_or(""), limit, "fallback_harness_signal_name");
  if (!name_key) return platform::forward_error(name_key);
  key.member_name_key = std::move(*name_key);
  // Two carriers with the same interface name and leaves equal in path, index and member name
  // share a net: the first makes it and the second finds it here. The flags are the same in both
  // cases, so each carrier is recorded alike.
  if (const auto known = state.fallback_members.find(key); known != state.fallback_members.end()) {
    return NetChoice{known->second, {true, true, false}};
  }
  auto net = new_member_net(state, nets, underscored);
  if (!net) return platform::forward_error(net);
  auto stored = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("fallback_harness_members", 1);
    // The key is moved into the map only now, after the lookup and the making of the net, because
    // it is not usable afterwards.
    state.fallback_members.emplace(std::move(key), *net);
    return {};
  });
  if (!stored) return platform::forward_error(stored);
  return NetChoice{*net, {true, true, false}};
}

// Rule E: the one net of the harness stage's start that already ends at a harness entry named
// like the member (and of the leaf's source, when both say), else a new net.
DesignResult<NetChoice> entry_net(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                  const ResolvedHarnessLeaf& leaf, std::string_view dotted,
                                  std::string_view underscored) {
  const auto found = state.index().endpoints(nets, LocalNetIndex::Key::HarnessEntryName, dotted);
  std::uint64_t candidates = 0;
  std::optional<std::uint64_t> only;
  std::uint64_t matched = 0;
  // Starts at a value that stands for no net, so the first reference is not mistaken for a repeat.
  std::uint64_t last = AggregateCompileState::kNoNet;
  for (const EndpointRef& ref : found) {
    // Nets made since the harness stage began have indexes from this count upwards. Leaving them
    // out keeps the choice independent of members expanded earlier in the stage.
    if (ref.net >= state.harness_stage_net_count) continue;
    ++candidates;
    // Takes a net once when several of its endpoints carry the name, given that its references
    // stand together. With references to nets 2, 2 and 5 and a stage count of 5, net 5 is left
    // out, two candidates are charged and one net matches, so net 2 is reused.
    if (ref.net == last) continue;
    const LocalEndpoint& e = nets[ref.net].endpoints[ref.endpoint];
    // Sources are compared only when both sides have one. A mismatch leaves `last` unchanged, so a
    // further endpoint of the same net can still match.
    if (!leaf.source_identity.empty() && !e.endpoint_object_id.empty() &&
        !names_match(leaf.source_identity, e.endpoint_object_id)) {
      continue;
    }
    last = ref.net;
    ++matched;
    only = ref.net;
  }
  if (auto counted = state.cross_reference(std::max<std::uint64_t>(candidates, 1)); !counted) {
    return platform::forward_error(counted);
  }
  // Exactly one net is a clear answer. With none, or with two or more, the leaf gets a net of its
  // own instead of an arbitrary pick.
  if (matched == 1) return NetChoice{only, {false, false, false}};
  auto net = new_member_net(state, nets, underscored);
  if (!net) return platform::forward_error(net);
  return NetChoice{*net, {true, true, false}};
}

// The typed harness component of a carrier: its one component, not masked and drawn, whose
// definition (when it knows one) is of the expanded type.
DesignResult<std::optional<std::uint64_t>> typed_component(AggregateCompileState& state,
                                                           const ConnectedMemberContext& members,
                                                           std::uint64_t item_position,
                                                           const ResolvedHarnessDefinition& definition) {
  const ConnectedHarnessContext& context = *members.context;
  // The order matters: the position is checked against the list before it is used as an index. A
  // carrier that touches no component or several has no single typed harness, which is a normal
  // result and not an error.
  if (item_position >= context.interface_admissions.size() ||
      context.interface_admissions[item_position] != InterfaceAdmission::NotRange ||
      context.interface_components[item_position].size() != 1) {
    return std::optional<std::uint64_t>();
  }
  const std::uint64_t c = context.interface_components[item_position].front();
  const HarnessComponent& component = context.components[c];
  if (component.masked || component.harnesses.empty()) return std::optional<std::uint64_t>();
  // A component without a definition is accepted as it is. With one, a different type name is an
  // error, as the carrier would otherwise be expanded with members of another harness type.
  if (component.definition) {
    if (auto tested = state.name_test(); !tested) return platform::forward_error(tested);
    if (!names_match(component.definition->type_name, definition.type_name)) {
      return std::unexpected(netlist::netlist_contract_error("typed carrier has conflicting creation definitions"));
    }
  }
  return std::optional<std::uint64_t>(c);
}

}  // namespace

DesignResult<void> expand_harness_members(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                          std::uint64_t item_position, const AggregateItem& item,
                                          const ResolvedHarnessDefinition& definition,
                                          const HarnessExpansionRules& rules, ConnectedMemberContext& members) {
  // Charged once per call, before anything is looked up, so a definition without leaves costs one
  // reference too.
  if (auto counted = state.cross_reference(); !counted) return counted;
  auto component = typed_component(state, members, item_position, definition);
  if (!component) return platform::forward_error(component);

  for (const ResolvedHarnessLeaf& leaf : definition.leaves) {
    // Under this rule, leaves without a connected seed are dropped before the expansion is
    // charged, so they neither use up that budget nor build names.
    if (rules.typed_only) {
      auto seed = find_connected_member_seed(state, members, item_position, leaf);
      if (!seed) return platform::forward_error(seed);
      if (!*seed) continue;
    }
    if (auto counted = state.total_harness_member_expansions.charge(); !counted) return counted;
    // Two spellings of one member: the underscored name goes to a net made for it, and the dotted
    // name to its endpoint and naming candidates. For carrier "H" and path "CLK" they are "H_CLK"
    // and "H.CLK".
    auto underscored = member_name(state, item.name, '_', leaf, false);
    if (!underscored) return platform::forward_error(underscored);
    auto dotted = member_name(state, item.name, '.', leaf, true);
    if (!dotted) return platform::forward_error(dotted);

    NetChoice choice;
    bool chosen = false;
    // The label trace is tried first, and only for a carrier with a typed component and a leaf
    // without a member index. Other leaves go straight to the rules below.
    if (*component && !leaf.member_index) {
      auto trace = dotted_trace_net(state, nets, leaf, **component, members);
      if (!trace) return platform::forward_error(trace);
      if (*trace) {
        auto recorded = typed_member_recorded(state, nets, item.source_occurrence_id, leaf);
        if (!recorded) return platform::forward_error(recorded);
        // A member already recorded for this carrier's occurrence is left alone, so that a
        // repeated expansion does not add it again. The other path makes the same test.
        if (*recorded) continue;
        auto seed = find_connected_member_seed(state, members, item_position, leaf);
        if (!seed) return platform::forward_error(seed);
        if (*seed) {
          const ConnectedMemberSeed& found = members.connected_member_seeds[**seed];
          // The trace and the connected seed are two answers to one question. A seed already on
          // net 4 agrees with a trace to 4 and conflicts with a trace to 7. A seed whose net is
          // still to be made does not conflict, and the traced net is taken without storing a row.
          if (found.kind == kSeedUnsupported || (found.kind == kSeedExistingNet && found.net != **trace)) {
            return std::unexpected(netlist::netlist_contract_error("dotted trace conflicts with connected scalar source"));
          }
        }
        choice = {**trace, {false, false, true}};
        chosen = true;
      }
    }
    if (!chosen) {
      auto seed = find_connected_member_seed(state, members, item_position, leaf);
      if (!seed) return platform::forward_error(seed);
      auto recorded = typed_member_recorded(state, nets, item.source_occurrence_id, leaf);
      if (!recorded) return platform::forward_error(recorded);
      if (*recorded) continue;
      DesignResult<NetChoice> picked = NetChoice{};
      // A seed takes precedence over both optional rules, and `fallback` over `reuse_entry_nets`
      // when both are set. The plain new net is left for leaves that none of them covers.
      if (*seed) {
        picked = seed_net(state, nets, **seed, *underscored, members);
      } else if (rules.fallback) {
        picked = fallback_net(state, nets, item, leaf, *underscored);
      } else if (rules.reuse_entry_nets) {
        picked = entry_net(state, nets, leaf, *dotted, *underscored);
      } else {
        auto net = new_member_net(state, nets, *underscored);
        if (!net) return platform::forward_error(net);
        picked = NetChoice{*net, {true, true, false}};
      }
      if (!picked) return platform::forward_error(picked);
      choice = *picked;
    }
    // Each path that gets this far has put a net into the choice, so it can be dereferenced. The
    // net is passed as an index, since the rules above may have moved the vector's elements.
    if (auto recorded = record_harness_member(state, nets, *choice.net, choice.flags, item_position, item, leaf,
                                              *dotted, *component, definition.type_name, members);
        !recorded) {
      return recorded;
    }
  }
  return {};
}

DesignResult<void> expand_harness_members_of_type(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                                  std::uint64_t item_position, const AggregateItem& item,
                                                  const std::vector<ResolvedHarnessDefinition>& definitions,
                                                  std::string_view type_name, bool reuse_entry_nets,
                                                  ConnectedMemberContext& members) {
  const ResolvedHarnessDefinition* found = nullptr;
  // The definitions handed in come first, and the first match in list order wins. The project is
  // asked only when none of them matches.
  for (const ResolvedHarnessDefinition& definition : definitions) {
    if (names_match(definition.type_name, type_name)) {
      found = &definition;
      break;
    }
  }
  if (!found && state.in_project()) {
    // The project's definitions of the type, looked up: one reference per definition of it (one
    // when there is none).
    auto project = state.project_definition(type_name);
    if (!project) return platform::forward_error(project);
    if (auto counted = state.cross_reference(std::max<std::uint64_t>(project->second, 1)); !counted) return counted;
    found = project->first;
  }
  // An unknown type is not an error: the carrier is left without members and the call succeeds.
  if (!found) return {};
  return expand_harness_members(state, nets, item_position, item, *found,
                                {.reuse_entry_nets = reuse_entry_nets, .fallback = false, .typed_only = false},
                                members);
}

namespace {

// The copies of the leaf's step names, last step first.
DesignResult<std::vector<std::string>> reversed_path(AggregateCompileState* charged, const ResolvedHarnessLeaf& leaf,
                                                     std::string_view list_resource) {
  std::vector<std::string> path;
  if (auto room = reserve_items(path, leaf.path.size(), kLocalAggregatePhase, list_resource); !room) {
    return platform::forward_error(room);
  }
  // A leaf path {"CLK", "SPI"} becomes {"SPI", "CLK"}. With a state the copies are charged as
  // generated text; with a null pointer they are plain copies outside that budget.
  for (auto step = leaf.path.rbegin(); step != leaf.path.rend(); ++step) {
    auto copy = charged ? copy_generated_string(*charged, step->entry_name)
                        : try_copy_string(step->entry_name, kLocalAggregatePhase, "harness_name_candidate_path_value");
    if (!copy) return platform::forward_error(copy);
    path.push_back(std::move(*copy));
  }
  return path;
}

// The "net_label" endpoints of the labels lying on a typed carrier's harness, with their
// naming candidates.
DesignResult<void> record_typed_labels(AggregateCompileState& state, std::vector<LocalNet>& nets, std::uint64_t net,
                                       std::uint64_t item_position, const AggregateItem& item,
                                       const ResolvedHarnessLeaf& leaf, std::uint64_t component,
                                       std::string_view type_name, ConnectedMemberContext& members) {
  const AggregateSource& source = *state.source;
  auto on_harness = labels_on_component(state, component, members);
  if (!on_harness) return platform::forward_error(on_harness);
  for (const std::uint64_t i : **on_harness) {
    const AggregateItem& label = source.items[i];
    // Looked up before this label's endpoint is appended, so the answer reflects the nets as they
    // stood until then. An empty result only means that the last step of the loop is left out.
    auto scalar = find_label_scalar_net(state, nets, i);
    if (!scalar) return platform::forward_error(scalar);
    auto name = member_name(state, label.name, '.', leaf, true);
    if (!name) return platform::forward_error(name);
    const AggregateEndpointRequest request{.member_index = leaf.member_index,
                                           .name = *name,
                                           .role = "net_label",
                                           .source_sheet = source.sheet,
                                           .typed_member = &leaf,
                                           .use_connection_point = true};
    // Paid before the scan below, in proportion to the endpoints it may have to walk: a net with
    // five endpoints costs 15 references.
    if (auto counted = state.cross_reference(3 * nets[net].endpoints.size()); !counted) return counted;
    // The occurrence is part of what identifies an earlier endpoint of this label, so without it
    // the label could not be told from another one and the search below would mean nothing.
    if (label.source_occurrence_id.empty()) {
      return std::unexpected(netlist::netlist_contract_error("typed carrier label lacks original source occurrence"));
    }
    bool previous = false;
    {
      const LocalNet& target = nets[net];
      // An endpoint and its source row share a position. Taking the shorter length keeps both
      // indexes in range should the lists differ.
      const std::size_t pairs = std::min(target.endpoints.size(), target.net_items.size());
      for (std::size_t e = 0; e < pairs; ++e) {
        const LocalEndpoint& endpoint = target.endpoints[e];
        const LocalNetItem& row = target.net_items[e];
        const local_scalar::EndpointLocation& place = endpoint.place();
        // An earlier endpoint is the same only if role, name, place, occurrence, member index and
        // path length all agree. The place compared is the label's first point, so the label needs
        // at least one.
        if (endpoint.endpoint_role != "net_label" || endpoint.endpoint_name != *name || place.x.tag != 0 ||
            place.y.tag != 0 || place.x.value != label.points.front().x ||
            place.y.value != label.points.front().y || row.occurrence_id != label.source_occurrence_id ||
            row.member_index != leaf.member_index || row.harness_entries_path.size() != leaf.path.size()) {
          continue;
        }
        bool same_path = true;
        for (std::size_t k = 0; same_path && k < leaf.path.size(); ++k) {
          // The row stores its path last step first, so position k is held against the leaf's step
          // counted from the end: with three steps, 0 is compared with 2. Unlike the name tests
          // elsewhere, this is an exact comparison.
          same_path = row.harness_entries_path[k] == leaf.path[leaf.path.size() - 1 - k].entry_name;
        }
        if (!same_path) continue;
        // Everything that identifies the label agrees, yet the endpoint comes from another object
        // or item. Going on would mix two sources in one endpoint, so it ends in an error.
        if (endpoint.endpoint_object_id != label.object_id || row.object_id != i + 1) {
          return std::unexpected(
              netlist::netlist_contract_error("typed carrier occurrence belongs to a different source provider"));
        }
        previous = true;
        break;
      }
    }
    // The text of a new endpoint is paid for before it is appended. When the endpoint is there
    // already, nothing is charged for it a second time.
    if (!previous) {
      auto length = typed_endpoint_id_length(label.source_occurrence_id.size(), leaf);
      if (!length) return platform::forward_error(length);
      if (auto paid = charge_text(state.total_generated_string_bytes, *length, state.generated_text()); !paid) {
        return paid;
      }
      if (auto paid = charge_typed_endpoint_strings(state, label, request); !paid) return paid;
    }
    const std::size_t before = nets[net].endpoints.size();
    if (auto appended = state.append_endpoint(nets, net, label, request); !appended) return appended;
    // The item position is stored counted from one, so the label at item 6 gives 7, as the test
    // above expects. It is written only if the append added something; otherwise back() would be
    // the source row of a different endpoint.
    if (nets[net].endpoints.size() > before) nets[net].net_items.back().object_id = i + 1;

    auto provider = charged_harness_provider(state, i);
    if (!provider) return platform::forward_error(provider);
    auto path = reversed_path(&state, leaf, "typed_carrier_candidate_path");
    if (!path) return platform::forward_error(path);
    // The copy itself is dropped; it is made for its charge against the generated text.
    if (auto paid = copy_generated_string(state, type_name); !paid) return platform::forward_error(paid);
    auto candidate = build_signal_harness_name_candidate(state, *provider, i, *name, *path, item.source_occurrence_id,
                                                         leaf.member_index);
    if (!candidate) return platform::forward_error(candidate);
    if (auto merged = merge_signal_harness_name_candidate(state, nets[net], std::move(*candidate)); !merged) {
      return merged;
    }
    // A label that also sits on a scalar net offers its own name there. This goes to the label's
    // net, whereas the dotted candidate above went to the member's net.
    if (*scalar) {
      auto own = item_name_candidate(state, i, item_position);
      if (!own) return platform::forward_error(own);
      if (auto merged = merge_signal_harness_name_candidate(state, nets[**scalar], std::move(*own)); !merged) {
        return merged;
      }
    }
  }
  return {};
}

}  // namespace

DesignResult<void> record_harness_member(AggregateCompileState& state, std::vector<LocalNet>& nets, std::uint64_t net,
                                         const HarnessMemberFlags& flags, std::uint64_t item_position,
                                         const AggregateItem& item, const ResolvedHarnessLeaf& leaf,
                                         std::string_view dotted_name, std::optional<std::uint64_t> component,
                                         std::string_view type_name, ConnectedMemberContext& members) {
  // Adds the carrier's own name to the net as an alias, before any endpoint is touched.
  if (flags.alias) {
    if (auto aliased = add_alias(nets[net], item.name); !aliased) return aliased;
  }
  const AggregateEndpointRequest request{.member_index = leaf.member_index,
                                         .name = dotted_name,
                                         .role = "harness_entry",
                                         .source_sheet = state.source->sheet,
                                         .typed_member = &leaf};
  if (flags.precharge) {
    auto ids = state.allocator(nets, net);
    if (!ids) return platform::forward_error(ids);
    // The id text is charged only when the endpoint is not recorded yet, since an append that
    // finds it again needs no new id.
    if (!find_recorded_endpoint(nets[net], **ids, item, request)) {
      auto length = typed_endpoint_id_length(item.source_occurrence_id.size(), leaf);
      if (!length) return platform::forward_error(length);
      if (auto paid = charge_text(state.total_generated_string_bytes, *length, state.generated_text()); !paid) {
        return paid;
      }
    }
  }
  const std::size_t before = nets[net].endpoints.size();
  if (auto appended = state.append_endpoint(nets, net, item, request); !appended) return appended;

  // An unchanged count means that the endpoint was there already and keeps the identity it has.
  // Otherwise `before` is the position of the new one: with three endpoints earlier, it is index
  // 3.
  if (flags.rewrite && nets[net].endpoints.size() != before) {
    LocalNet& target = nets[net];
    if (target.endpoints.size() < before) {
      return std::unexpected(netlist::netlist_contract_error("fallback harness endpoint was not appended"));
    }
    LocalEndpoint& endpoint = target.endpoints[before];
    // All four texts are made before the first is assigned, so an error leaves the endpoint with
    // its appended identity and not with half of a new one.
    auto id = concat_expansion_strings("harness_entry", ":", dotted_name, "fallback_harness_endpoint_id");
    if (!id) return platform::forward_error(id);
    // The element id falls back to the dotted name for a carrier without an object id, while the
    // object id itself stays empty.
    auto element = try_copy_string(item.object_id.empty() ? dotted_name : std::string_view(item.object_id),
                                   kLocalAggregatePhase, "fallback_harness_element_id");
    if (!element) return platform::forward_error(element);
    auto object = try_copy_string(item.object_id, kLocalAggregatePhase, "fallback_harness_object_id");
    if (!object) return platform::forward_error(object);
    if (before >= target.net_items.size()) {
      return std::unexpected(netlist::netlist_contract_error("fallback harness endpoint source was not appended"));
    }
    auto parent = harness_entry_parent_name(dotted_name);
    if (!parent) return platform::forward_error(parent);
    endpoint.endpoint_id = std::move(*id);
    endpoint.endpoint_element_id = std::move(*element);
    endpoint.endpoint_object_id = std::move(*object);
    target.net_items[before].parent_id = std::move(*parent);
    // The id was set directly and not drawn from the allocator, so the state is told that the net
    // now holds it. Without this a later endpoint could be given the same id.
    if (auto occupied = state.occupy(nets, net, target.endpoints[before].endpoint_id); !occupied) return occupied;
  }

  // Only a carrier with a typed component has labels to record. They go onto the same net as the
  // member's own endpoint.
  if (component) {
    if (auto labelled = record_typed_labels(state, nets, net, item_position, item, leaf, *component, type_name, members);
        !labelled) {
      return labelled;
    }
  }

  // Net labels and power ports offer a name whatever the settings. For the rest the two conditions
  // are exact opposites, so either ports or sheet entries offer, not both: sheet entries do when
  // only their setting is on, and ports do in the other three cases, including both on and both
  // off.
  const bool offers = item.kind == AggregateItemKind::NetLabel || item.kind == AggregateItemKind::PowerPort ||
                      (item.kind == AggregateItemKind::Port &&
                       (state.allow_port_net_names || !state.allow_sheet_entry_net_names)) ||
                      (item.kind == AggregateItemKind::SheetEntry && state.allow_sheet_entry_net_names &&
                       !state.allow_port_net_names);
  if (offers) {
    auto provider = copy_harness_provider(*state.source, item_position);
    if (!provider) return platform::forward_error(provider);
    // The null state means that these path copies are not charged as generated text, unlike those
    // for the labels of a typed carrier.
    auto path = reversed_path(nullptr, leaf, "harness_name_candidate_path");
    if (!path) return platform::forward_error(path);
    auto candidate = build_signal_harness_name_candidate(state, *provider, item_position, dotted_name, *path,
                                                         item.source_occurrence_id, leaf.member_index);
    if (!candidate) return platform::forward_error(candidate);
    if (auto merged = merge_signal_harness_name_candidate(state, nets[net], std::move(*candidate)); !merged) {
      return merged;
    }
  }
  // Raised last, so it counts only members recorded without an error. Items that offer no name
  // reach it too.
  return AggregateCompileState::raise(state.harness_member_sequence);
}

}  // namespace norvex::design::internal::local_aggregate
