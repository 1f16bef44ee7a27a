/*
 * Decides which ports and sheet entries are expanded into the members of a harness type, and
 * passes each one to the shared expansion helpers. Four steps run in a fixed order: requests by
 * name, ports listed by connectors, ports traced by the project, and sheet entries found in the
 * earlier nets. They work on the same nets and the same member context, so a later step meets what
 * an earlier one added. Lookups are charged as cross references, at least one each, and a failed
 * charge ends the work. Outside a project only the types written on the items count.
 */
#include "design/internal/local_aggregate/compiler_parts/typed_interfaces.hpp"

#include <algorithm>
#include <unordered_map>

#include "design/internal/allocation_site.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_members.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// The ports and sheet entries of the document by the hash of their name ignoring case: only
// they can answer a request.
using InterfacesByName = std::unordered_multimap<std::uint64_t, std::uint64_t>;

// One (type, item) pair a request found.
struct MatchRow {
  // The row owns its type text, so it stays valid while the rows are expanded and `nets` changes.
  // `port` selects the way of expansion, since ports and sheet entries find their definitions
  // differently.
  std::string type;
  std::uint64_t item = 0;
  bool port = false;
};

// A null result means that no definition has this type, which is not an error. In a project the
// lookup reports its own cost, charged as at least 1; elsewhere the first local definition with a
// matching name is used.
DesignResult<const ResolvedHarnessDefinition*> sheet_entry_definition(
    AggregateCompileState& state, const std::vector<ResolvedHarnessDefinition>& local, std::string_view type) {
  if (state.in_project()) {
    auto found = state.project_definition(type);
    if (!found) return platform::forward_error(found);
    if (auto counted = state.cross_reference(std::max<std::uint64_t>(found->second, 1)); !counted) {
      return platform::forward_error(counted);
    }
    return found->first;
  }
  for (const ResolvedHarnessDefinition& definition : local) {
    if (names_match(definition.type_name, type)) return &definition;
  }
  return nullptr;
}

}  // namespace

// The type written on the port comes first, followed in a project by the inferred ones. An
// inferred type that matches the written one is skipped: a port of type "I2C" with records "I2C"
// and "SPI" gives "I2C", "SPI". Inferred types are not compared with each other, so a repeated
// record gives a repeated type. Each call in a project charges references again, even when the
// result is empty.
DesignResult<std::vector<std::string>> typed_port_types(AggregateCompileState& state, std::uint64_t item) {
  const AggregateSource& source = *state.source;
  if (item >= source.items.size()) {
    return std::unexpected(invariant_failed(kLocalAggregatePhase, "typed port types asked for a missing item"));
  }
  const AggregateItem& port = source.items[item];
  std::vector<std::string> types;
  if (!port.harness_type.empty()) {
    auto own = try_copy_string(port.harness_type, kLocalAggregatePhase, "typed_port_type");
    if (!own) return platform::forward_error(own);
    if (auto pushed = push_item(types, std::move(*own), kLocalAggregatePhase, "typed_port_types"); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  if (!state.in_project()) return types;
  // The records of this document and port, looked up: one reference per record found (one when
  // none is), instead of one per record of the model.
  auto records = state.inferred_port_types(port.source_occurrence_id);
  if (!records) return platform::forward_error(records);
  if (auto counted = state.cross_reference(std::max<std::uint64_t>((*records)->size(), 1)); !counted) {
    return platform::forward_error(counted);
  }
  for (const std::uint64_t r : **records) {
    const auto& record = state.model->inferred_port_harness_types[r];
    if (!port.harness_type.empty() && names_match(record.harness_type, port.harness_type)) continue;
    auto type = try_copy_string(record.harness_type, kLocalAggregatePhase, "typed_port_type");
    if (!type) return platform::forward_error(type);
    if (auto pushed = push_item(types, std::move(*type), kLocalAggregatePhase, "typed_port_types"); !pushed) {
      return platform::forward_error(pushed);
    }
  }
  return types;
}

DesignResult<void> match_typed_interfaces(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                          const std::vector<ResolvedHarnessDefinition>& definitions,
                                          std::span<const std::vector<std::uint64_t>> connector_ports,
                                          std::span<const TypedCarrier> requests, ConnectedMemberContext& members) {
  const AggregateSource& source = *state.source;
  const bool in_project = state.in_project();
  bool go = false;
  if (in_project) {
    auto typed = state.model_types_document();
    if (!typed) return platform::forward_error(typed);
    go = *typed;
  }
  // A project that does not type this document can still have items with a type written on them,
  // so the items are looked at in either case. With no type at all, the function returns before it
  // builds a table or charges a reference.
  if (!go) {
    go = std::any_of(source.items.begin(), source.items.end(),
                     [](const AggregateItem& item) { return !item.harness_type.empty(); });
  }
  if (!go) return {};

  // Step 1: the requests. A request is answered by the ports and sheet entries of its name, found
  // by one look (one reference per item found, one when none is); a request of another kind
  // than a port, a sheet entry or a harness port cannot be answered by any of them and is not
  // looked up.
  InterfacesByName by_name;
  auto indexed = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("matching_typed_interfaces", source.items.size());
    for (std::uint64_t i = 0; i < source.items.size(); ++i) {
      const AggregateItemKind kind = source.items[i].kind;
      if (kind == AggregateItemKind::Port || kind == AggregateItemKind::SheetEntry) {
        by_name.emplace(naming::hash_ignore_case(source.items[i].name), i);
      }
    }
    return {};
  });
  if (!indexed) return indexed;
  for (const TypedCarrier& request : requests) {
    const std::string_view kind = request.role(nets);
    if (kind != "port" && kind != "sheet_entry" && kind != "harness_port") continue;
    // The name, role and object identity are views read through `nets`. They are used only until
    // the rows are complete, because the expansions after that may change `nets`.
    const std::string_view name = request.name(nets);
    const std::string_view object = request.object_id(nets);
    std::vector<std::uint64_t> found;
    const auto [low, high] = by_name.equal_range(naming::hash_ignore_case(name));
    for (auto it = low; it != high; ++it) {
      // Different names can share a hash, so the names themselves are compared as well.
      if (names_match(source.items[it->second].name, name)) found.push_back(it->second);
    }
    // The hash table gives equal keys in no promised order. Sorting by item index makes the order
    // of the expansions, and so the result, repeatable.
    std::sort(found.begin(), found.end());
    if (auto counted = state.cross_reference(std::max<std::uint64_t>(found.size(), 1)); !counted) return counted;
    std::vector<MatchRow> rows;
    for (const std::uint64_t i : found) {
      const AggregateItem& item = source.items[i];
      // A "harness_port" request accepts ports and sheet entries alike; the other two kinds accept
      // only items of their own role.
      if (kind != "harness_port" && kind != item_kind_role(item.kind)) continue;
      // Object identities can rule an item out only when both sides have one. An empty identity on
      // either side leaves the match to the name.
      if (!object.empty() && !item.object_id.empty() && !names_match(object, item.object_id)) continue;
      if (item.kind == AggregateItemKind::Port) {
        auto types = typed_port_types(state, i);
        if (!types) return platform::forward_error(types);
        for (std::string& type : *types) {
          if (auto pushed = push_item(rows, MatchRow{std::move(type), i, true}, kLocalAggregatePhase,
                                      "matching_typed_interfaces", rows.size() + 1);
              !pushed) {
            return pushed;
          }
        }
      } else if (!item.harness_type.empty()) {
        auto type = try_copy_string(item.harness_type, kLocalAggregatePhase, "typed_sheet_entry_type");
        if (!type) return platform::forward_error(type);
        if (auto pushed = push_item(rows, MatchRow{std::move(*type), i, false}, kLocalAggregatePhase,
                                    "matching_typed_interfaces", rows.size() + 1);
            !pushed) {
          return pushed;
        }
      }
    }
    // Without an object identity, two or more rows are ambiguous and the whole request is left
    // unanswered. Rows count types, not items, so a single port with two types is enough. With an
    // object identity all rows are expanded.
    if (rows.size() >= 2 && object.empty()) continue;
    for (const MatchRow& row : rows) {
      const AggregateItem& item = source.items[row.item];
      if (row.port) {
        if (auto expanded =
                expand_harness_members_of_type(state, nets, row.item, item, definitions, row.type, true, members);
            !expanded) {
          return expanded;
        }
        continue;
      }
      auto definition = sheet_entry_definition(state, definitions, row.type);
      if (!definition) return platform::forward_error(definition);
      // A sheet entry whose type has no definition is passed over, and the remaining rows are
      // still handled.
      if (!*definition) continue;
      if (auto expanded = expand_harness_members(state, nets, row.item, item, **definition,
                                                 {.reuse_entry_nets = true, .fallback = false, .typed_only = false},
                                                 members);
          !expanded) {
        return expanded;
      }
    }
  }

  // Step 2: ports listed by a harness connector of their type, through the first such connector.
  // The connectors that list a port are known from the lists themselves, so each port looks up
  // its own (one reference per connector found, one when none is) instead of walking every
  // connector's list.
  auto listing = connectors_listing(connector_ports.subspan(0, std::min(connector_ports.size(), source.connectors.size())));
  if (!listing) return platform::forward_error(listing);
  for (std::uint64_t i = 0; i < source.items.size(); ++i) {
    if (source.items[i].kind != AggregateItemKind::Port) continue;
    auto types = typed_port_types(state, i);
    if (!types) return platform::forward_error(types);
    if (types->empty() || connector_ports.empty()) continue;
    std::vector<std::uint64_t> connectors;
    const auto [low, high] = listing->equal_range(i);
    for (auto it = low; it != high; ++it) connectors.push_back(it->second);
    // Ascending order is what makes the first match below the connector with the lowest index.
    std::sort(connectors.begin(), connectors.end());
    for (const std::string& type : *types) {
      // The charge is made per type, so a port with 2 types and 3 connectors costs 6 references.
      // It covers the whole list, even if the first connector already matches.
      if (auto counted = state.cross_reference(std::max<std::uint64_t>(connectors.size(), 1)); !counted) return counted;
      for (const std::uint64_t k : connectors) {
        if (!names_match(source.connectors[k].harness_type, type)) continue;
        if (auto expanded =
                expand_harness_members_of_type(state, nets, i, source.items[i], definitions, type, true, members);
            !expanded) {
          return expanded;
        }
        // One matching connector is enough: the expansion does not take `k`, so further matches
        // would only repeat the same call.
        break;
      }
    }
  }

  // Step 3: the typed ports the project traced to this document.
  if (in_project) {
    for (std::uint64_t i = 0; i < source.items.size(); ++i) {
      const AggregateItem& port = source.items[i];
      if (port.kind != AggregateItemKind::Port) continue;
      auto types = typed_port_types(state, i);
      if (!types) return platform::forward_error(types);
      // The records are looked up once per port and then compared with each of its types. As in
      // step 2, the first match causes one expansion and ends the search for that type.
      auto traced = state.traced_typed_ports(port.source_occurrence_id);
      if (!traced) return platform::forward_error(traced);
      for (const std::string& type : *types) {
        if (auto counted = state.cross_reference(std::max<std::uint64_t>((*traced)->size(), 1)); !counted) {
          return counted;
        }
        for (const std::uint64_t r : **traced) {
          if (!names_match(state.model->traced_typed_port_occurrences[r].harness_type, type)) continue;
          if (auto expanded = expand_harness_members_of_type(state, nets, i, port, definitions, type, false, members);
              !expanded) {
            return expanded;
          }
          break;
        }
      }
    }
  }

  // Step 4: sheet entries the scalar nets already represent.
  if (state.harness_stage_net_count == 0) return {};
  for (std::uint64_t i = 0; i < source.items.size(); ++i) {
    const AggregateItem& entry = source.items[i];
    if (entry.kind != AggregateItemKind::SheetEntry) continue;
    const auto found = state.index().endpoints(nets, LocalNetIndex::Key::InterfaceName, entry.name);
    std::uint64_t candidates = 0;
    bool represented = false;
    for (const EndpointRef& ref : found) {
      // Nets from this position on were not there when the harness stage took its count. They must
      // not make an entry count as represented, and they are not charged either.
      if (ref.net >= state.harness_stage_net_count) continue;
      ++candidates;
      const std::string_view object = nets[ref.net].endpoints[ref.endpoint].endpoint_object_id;
      // An empty object identity on either side is accepted, as in step 1, because the name has
      // already been looked up.
      if (object.empty() || entry.object_id.empty() || names_match(object, entry.object_id)) {
        represented = true;
        break;
      }
    }
    // The search stops at the first match, so only the candidates seen so far are charged: a match
    // on the second costs 2, and no candidate at all costs 1. The charge comes before the test
    // below, so entries that go no further are counted too.
    if (auto counted = state.cross_reference(std::max<std::uint64_t>(candidates, 1)); !counted) return counted;
    if (!represented || !in_project) continue;
    auto fallbacks = state.fallback_definitions(entry.source_occurrence_id);
    if (!fallbacks) return platform::forward_error(fallbacks);
    if (auto counted = state.cross_reference(std::max<std::uint64_t>((*fallbacks)->size(), 1)); !counted) {
      return counted;
    }
    // Every fallback definition recorded for this occurrence is expanded, without comparing types.
    // Unlike the sheet entries of step 1, these are marked as fallback and do not reuse entry
    // nets.
    for (const std::uint64_t r : **fallbacks) {
      if (auto expanded = expand_harness_members(state, nets, i, entry,
                                                 state.model->fallback_sheet_entry_definitions[r].definition,
                                                 {.reuse_entry_nets = false, .fallback = true, .typed_only = false},
                                                 members);
          !expanded) {
        return expanded;
      }
    }
  }
  return {};
}

}  // namespace norvex::design::internal::local_aggregate
