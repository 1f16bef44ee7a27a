/*
 * Turns the endpoints of a net into net items and sorts them into active, removed and
 * removed-harness-entry lists. The identities of labelled bus sources are gathered and sorted
 * first. The endpoints are then walked in their given order, and the role of each decides whether
 * it gets an item, in which list, and under which name. Sheet entries are checked against the
 * removed keys and net labels against the harness name candidates, all charging the one budget
 * passed through. The first failure ends the walk, and items already pushed are not taken back
 * here.
 */
#include "design/internal/compiled_net/net_items.hpp"

#include <algorithm>
#include <compare>
#include <limits>
#include <optional>

#include "design/internal/budget.hpp"
#include "design/internal/naming/name_key.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_net {

namespace {

// The identity of a labelled source that carries one bus member; a bus member endpoint with the
// same identity repeats it and gets no item of its own.
struct BusSourceOccurrence {
  // The texts and the path are borrowed from the endpoint, so a record must not outlive the
  // endpoints it was made from.
  std::string_view element_id;
  std::string_view object_id;
  std::string_view occurrence_id;
  std::string_view source_sheet;
  // Not optional, unlike the endpoint's own index, because records are made just for endpoints
  // that passed identified_bus_member.
  std::uint64_t member_index = 0;
  std::optional<std::uint64_t> repeat_value;
  // The comparison dereferences this without a null test; bus_source_of always sets it.
  const std::vector<std::string>* path = nullptr;
  std::optional<EndpointLocation> location;
  std::uint64_t object_key = 0;
  std::uint64_t component_key = 0;
  std::uint64_t owner_key = 0;
};

// A coordinate compares by its tag, then by its value (a flag-valued coordinate by its flag).
std::pair<std::uint8_t, std::int64_t> coordinate_order_key(const local_scalar::EndpointCoordinate& c) {
  // The low bit of the tag selects the field that counts and the other field is ignored. With tag,
  // flag and value in that order, {0, 0, 100} gives (0, 100) and {3, 0, 5} gives (3, 0), its 5
  // playing no part.
  const bool flag_valued = (c.tag & 1) != 0;
  return {c.tag, flag_valued ? std::int64_t{c.flag != 0} : c.value};
}

// An absent location sorts before a present one and two absent ones are equal; y decides only when
// x ties.
std::strong_ordering compare_locations(const std::optional<EndpointLocation>& a,
                                       const std::optional<EndpointLocation>& b) {
  if (a.has_value() != b.has_value()) return a.has_value() ? std::strong_ordering::greater : std::strong_ordering::less;
  if (!a) return std::strong_ordering::equal;
  if (auto c = coordinate_order_key(a->x) <=> coordinate_order_key(b->x); c != 0) return c;
  return coordinate_order_key(a->y) <=> coordinate_order_key(b->y);
}

// Gives one total order over all the identity fields, used both to sort the sources and to search
// them. A result of equal is what makes a bus member a repeat, so a field left out here would let
// distinct members lose their items.
std::strong_ordering compare_bus_sources(const BusSourceOccurrence& a, const BusSourceOccurrence& b) {
  if (auto c = a.element_id <=> b.element_id; c != 0) return c;
  if (auto c = a.object_id <=> b.object_id; c != 0) return c;
  if (auto c = a.occurrence_id <=> b.occurrence_id; c != 0) return c;
  if (auto c = a.source_sheet <=> b.source_sheet; c != 0) return c;
  if (auto c = a.member_index <=> b.member_index; c != 0) return c;
  if (a.repeat_value.has_value() != b.repeat_value.has_value()) {
    return a.repeat_value.has_value() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (a.repeat_value) {
    // Present values are ordered as signed numbers, so the largest unsigned value reads as -1 and
    // sorts before 0. The conversion maps distinct values to distinct values, so equality is
    // unaffected.
    if (auto c = static_cast<std::int64_t>(*a.repeat_value) <=> static_cast<std::int64_t>(*b.repeat_value); c != 0) {
      return c;
    }
  }
  // Paths compare segment by segment and a prefix comes first: {"H1"} sorts before {"H1", "H2"}.
  if (auto c = std::lexicographical_compare_three_way(a.path->begin(), a.path->end(), b.path->begin(), b.path->end());
      c != 0) {
    return c;
  }
  if (auto c = compare_locations(a.location, b.location); c != 0) return c;
  if (auto c = a.object_key <=> b.object_key; c != 0) return c;
  if (auto c = a.component_key <=> b.component_key; c != 0) return c;
  return a.owner_key <=> b.owner_key;
}

// Dereferences the member index, so callers must have checked identified_bus_member first.
BusSourceOccurrence bus_source_of(const CompiledEndpoint& e) {
  return {e.endpoint_element_id, e.endpoint_object_id, e.endpoint_occurrence_id, e.endpoint_source_sheet,
          *e.bus_member_index(), e.repeat_value(),     &e.endpoint_path(),         e.location(),
          e.object_key,          e.component_key,      e.owner_key};
}

// Needs a member index and either an occurrence id or both the element and object ids. With an
// element id alone the identity is too weak to call two endpoints the same, and a bus member in
// that state keeps its item.
bool identified_bus_member(const CompiledEndpoint& e) {
  return e.bus_member_index() &&
         (!e.endpoint_occurrence_id.empty() || (!e.endpoint_element_id.empty() && !e.endpoint_object_id.empty()));
}

// A net label may qualify through its element and object ids, while a port or sheet entry must
// have an occurrence id.
bool carries_bus_source(const CompiledEndpoint& e) {
  const bool labelled = e.endpoint_role == "net_label" ||
                        (!e.endpoint_occurrence_id.empty() &&
                         (e.endpoint_role == "port" || e.endpoint_role == "sheet_entry"));
  return labelled && identified_bus_member(e);
}

// Adds to a running total kept in the budget, so candidates, scanned endpoints and path lengths of
// all labels count together against one limit.
DesignResult<void> charge_label_tests(CompiledNetBudget& budget, std::uint64_t tests) {
  return add_to_total(budget.name_resolution_candidate_tests_used, tests,
                      {.phase = kCompiledNetAdapterPhase,
                       .resource = "name_resolution_candidate_tests",
                       .overflow_resource = "compiled_net_evidence",
                       .limit = budget.limits.name_resolution_candidate_tests,
                       .overflow_operation = "checked_count"});
}

// Whether the name key of `text` is among the removed sheet-entry keys; the key's length is
// charged to the generated total even though the key is dropped after the lookup.
DesignResult<bool> removed_key_lookup(std::string_view text, std::string_view resource,
                                      std::span<const std::string> removed_keys, CompiledNetBudget& budget) {
  auto key = naming::make_name_key(text, budget.limits.generated_string_bytes, resource);
  if (!key) return platform::forward_error(key);
  if (auto charged = add_to_total(budget.total_generated_string_bytes_used, key->size(),
                                  {.phase = kCompiledNetAdapterPhase,
                                   .resource = "total_generated_string_bytes",
                                   .overflow_resource = "compiled_net_evidence",
                                   .limit = budget.limits.total_generated_string_bytes,
                                   .overflow_operation = "checked_count"});
      !charged) {
    return platform::forward_error(charged);
  }
  // The keys must be sorted ascending in plain string order and made in the same form as this key;
  // otherwise a removed entry could be missed and stay active.
  return std::binary_search(removed_keys.begin(), removed_keys.end(), *key);
}

// Tries the object id, then the element id, then the element id cut before its first
// ":duplicate:", stopping at the first hit or error. For example, "E7:duplicate:2" is looked up
// whole and then as "E7". Each try charges its own key, so a late match costs more than an early
// one.
DesignResult<bool> removed_sheet_entry(const CompiledEndpoint& e, std::span<const std::string> removed_keys,
                                       CompiledNetBudget& budget) {
  if (!e.endpoint_object_id.empty()) {
    auto found = removed_key_lookup(e.endpoint_object_id, "compiled_sheet_entry_object_key", removed_keys, budget);
    if (!found || *found) return found;
  }
  if (e.endpoint_element_id.empty()) return false;
  auto found = removed_key_lookup(e.endpoint_element_id, "compiled_sheet_entry_element_key", removed_keys, budget);
  if (!found || *found) return found;
  const std::string_view element = e.endpoint_element_id;
  const std::size_t duplicate = element.find(":duplicate:");
  if (duplicate == std::string_view::npos) return false;
  return removed_key_lookup(element.substr(0, duplicate), "compiled_sheet_entry_duplicate_base_key", removed_keys,
                            budget);
}

// Both absent, or both present with the same value. An index the signed form cannot hold is
// refused as the count overflow it stands for.
DesignResult<bool> same_member_index(const std::optional<std::uint64_t>& label,
                                     const std::optional<std::uint64_t>& other) {
  // Just the label's index is range-checked. A label index of 2^63 fails even if the other is
  // absent, whereas a label index of 3 against 2^63 is simply unequal.
  if (label && *label > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::unexpected(identifier_count_overflow());
  }
  return label == other;
}

// The harness entry through which the candidate's name arrived at the label: the endpoints are
// scanned from the first, each charged one test and, once its role, occurrence, sheet and index
// match, its path length.
DesignResult<bool> has_matching_harness_entry(std::span<const CompiledEndpoint> endpoints, const CompiledEndpoint& label,
                                              const HarnessNameCandidate& candidate, CompiledNetBudget& budget) {
  for (const CompiledEndpoint& h : endpoints) {
    // Charged before any comparison, so endpoints that do not match cost a test too. A match on
    // the third endpoint with a two-segment path costs 3 + 2 = 5, if no earlier one got as far as
    // the path check.
    if (auto charged = charge_label_tests(budget, 1); !charged) return platform::forward_error(charged);
    if (h.endpoint_role != "harness_entry" || h.endpoint_occurrence_id != candidate.name_source.name_source_link_id ||
        h.endpoint_source_sheet != label.endpoint_source_sheet) {
      continue;
    }
    auto same_index = same_member_index(label.bus_member_index(), h.bus_member_index());
    if (!same_index) return platform::forward_error(same_index);
    if (!*same_index) continue;
    if (auto charged = charge_label_tests(budget, h.endpoint_path().size()); !charged) {
      return platform::forward_error(charged);
    }
    if (h.endpoint_path() == label.endpoint_path()) return true;
  }
  return false;
}

// The authored text of the signal-harness candidates that name a net label reached through a
// harness; none when no candidate matches.
DesignResult<std::optional<std::string_view>> resolve_label_name(std::span<const CompiledEndpoint> endpoints,
                                                                 const CompiledEndpoint& label,
                                                                 std::string_view document_schematic_id,
                                                                 std::span<const HarnessNameCandidate> candidates,
                                                                 CompiledNetBudget& budget) {
  std::optional<std::string_view> chosen;
  // A label without a path, an occurrence id or an object key cannot be tied to a candidate, so it
  // keeps its own name and no test is charged.
  if (label.endpoint_path().empty() || label.endpoint_occurrence_id.empty() || label.object_key == 0) return chosen;
  for (const HarnessNameCandidate& candidate : candidates) {
    if (auto charged = charge_label_tests(budget, 1); !charged) return platform::forward_error(charged);
    const CompiledNameSource& source = candidate.name_source;
    // An empty link id must be dropped here, since it would otherwise equal the empty occurrence
    // id of a harness entry that has none.
    if (source.source_kind != 2 || source.name_source_link_id.empty()) continue;
    // Both comparisons together require the candidate, the label and the document to name the same
    // schematic.
    if (source.name_source_schematic_id != document_schematic_id ||
        source.name_source_schematic_id != label.endpoint_source_sheet) {
      continue;
    }
    if (source.position != label.object_key || source.name_source_element_id != label.endpoint_object_id) continue;
    if (candidate.harness_candidate_value != label.endpoint_name) continue;
    auto same_index = same_member_index(label.bus_member_index(), candidate.bus_member_index);
    if (!same_index) return platform::forward_error(same_index);
    if (!*same_index) continue;
    if (auto charged = charge_label_tests(budget, candidate.harness_candidate_path.size()); !charged) {
      return platform::forward_error(charged);
    }
    if (candidate.harness_candidate_path != label.endpoint_path()) continue;
    auto via_entry = has_matching_harness_entry(endpoints, label, candidate, budget);
    if (!via_entry) return platform::forward_error(via_entry);
    if (!*via_entry) continue;
    // The loop goes on after a match to find disagreement. Two matching candidates that both say
    // "Data" are accepted, but "Data" and "DATA" end the call with an invariant error. The chosen
    // text is a view into the candidate, so the candidates must stay alive until the item's name
    // is built.
    if (!chosen) {
      chosen = candidate.harness_candidate_source_value;
    } else if (*chosen != candidate.harness_candidate_source_value) {
      return std::unexpected(
          invariant_failed(kCompiledNetAdapterPhase, "one source label occurrence has conflicting authored text"));
    }
  }
  return chosen;
}

// None means that the endpoint gets no item. Removed and HarnessEntry both mark the item as
// removed and differ in the list that receives it.
enum class Placement { None, Active, Removed, HarnessEntry };

DesignResult<CompiledNetItem> endpoint_item(const CompiledEndpoint& e, std::optional<std::string_view> chosen_name,
                                            bool in_harness, bool removed, CompiledNetBudget& budget) {
  // The item shares its endpoint's texts; a harness power object is listed as a power port.
  static const core::SharedText kPowerPortKind("power_port");
  CompiledNetItem item = endpoint_net_item(e);
  if (e.endpoint_role == "harness_power") item.item_kind = kPowerPortKind;
  if (chosen_name) {
    // The presence of a chosen name is what counts, so even an empty one replaces the name taken
    // from the endpoint. The new text is built through the budget and can therefore fail.
    auto name = build_compiled_identifier(budget, {*chosen_name});
    if (!name) return platform::forward_error(name);
    item.item_name = std::move(*name);
  }
  item.removed = removed;
  item.in_harness = in_harness;
  return item;
}

}  // namespace

DesignResult<void> push_endpoint_items(std::span<const CompiledEndpoint> endpoints,
                                       std::span<const std::string> removed_sheet_entry_keys,
                                       std::string_view document_schematic_id,
                                       std::span<const HarnessNameCandidate> candidates, EndpointItemLists lists,
                                       CompiledNetBudget& budget) {
  // Counts with the same predicate as the filling loop below, so the reserved room matches the
  // number of records pushed.
  const auto qualifying = static_cast<std::uint64_t>(std::count_if(endpoints.begin(), endpoints.end(), carries_bus_source));
  std::vector<BusSourceOccurrence> bus_sources;
  if (auto room = reserve_items(bus_sources, qualifying, kCompiledNetAdapterPhase, "compiled_bus_source_occurrences");
      !room) {
    return room;
  }
  for (const CompiledEndpoint& e : endpoints) {
    if (carries_bus_source(e)) bus_sources.push_back(bus_source_of(e));
  }
  const auto less = [](const BusSourceOccurrence& a, const BusSourceOccurrence& b) {
    return compare_bus_sources(a, b) < 0;
  };
  // Sorting is finished before the walk so that a bus member is recognised even when it comes
  // before its label among the endpoints. Equal records may remain, as the search needs just one.
  std::sort(bus_sources.begin(), bus_sources.end(), less);

  for (const CompiledEndpoint& e : endpoints) {
    const std::string_view role = e.endpoint_role;
    // Roles without a branch below, such as "port", keep this default and get an active item under
    // their own name.
    Placement placement = Placement::Active;
    bool in_harness = false;
    std::optional<std::string_view> chosen_name;
    if (role == "bus_entry_member") {
      // An entry member with an occurrence id but no index gets no item; one without an occurrence
      // id stays active, with or without an index.
      if (!e.endpoint_occurrence_id.empty() && !e.bus_member_index()) placement = Placement::None;
    } else if (role == "bus_member") {
      // The identity test must come first, because building the search record reads the member
      // index.
      if (identified_bus_member(e) &&
          std::binary_search(bus_sources.begin(), bus_sources.end(), bus_source_of(e), less)) {
        placement = Placement::None;
      }
    } else if (role == "sheet_entry") {
      auto removed = removed_sheet_entry(e, removed_sheet_entry_keys, budget);
      if (!removed) return platform::forward_error(removed);
      if (*removed) placement = Placement::Removed;
    } else if (role == "net_label") {
      // A label counts as inside a harness by its path alone, whether or not a candidate supplies
      // its name.
      in_harness = !e.endpoint_path().empty();
      if (!candidates.empty()) {
        auto name = resolve_label_name(endpoints, e, document_schematic_id, candidates, budget);
        if (!name) return platform::forward_error(name);
        chosen_name = *name;
      }
    } else if (role == "harness_port" || role == "harness_power") {
      in_harness = true;
    } else if (role == "harness_entry") {
      in_harness = true;
      placement = Placement::HarnessEntry;
    }
    // Leaves before the item is built, so a skipped endpoint adds to no list.
    if (placement == Placement::None) continue;
    const bool removed = placement != Placement::Active;
    auto item = endpoint_item(e, chosen_name, in_harness, removed, budget);
    if (!item) return platform::forward_error(item);
    std::vector<CompiledNetItem>& target = placement == Placement::Active   ? lists.active_items
                                           : placement == Placement::Removed ? lists.removed_items
                                                                             : lists.removed_harness_entries;
    if (auto pushed = push_item(target, std::move(*item), kCompiledNetAdapterPhase, "compiled_removed_items"); !pushed) {
      return pushed;
    }
  }
  return {};
}

}  // namespace norvex::design::internal::compiled_net
