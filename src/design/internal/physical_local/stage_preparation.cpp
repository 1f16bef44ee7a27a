/*
 * Prepares what the physical-local stage needs before and around its net loop. Component bindings
 * are checked against a sorted table of occurrence owners, and each sheet symbol is reduced to at
 * most one child document. Power names from nets with a port go into an index by document and
 * name, which the keep-name decision asks at most once per net. The index answers with the
 * comparisons a plain walk would have made, so the test budget is charged by list position and not
 * by the cost of the search. Its names are views into the endpoints, so the input nets must
 * outlive it.
 */
#include "design/internal/physical_local/stage_preparation.hpp"

#include <algorithm>
#include <limits>
#include <tuple>

#include "core/checked_reserve.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/physical_local/generated_strings.hpp"
#include "design/internal/physical_local/occurrence_context.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_local {

DesignResult<void> check_physical_component_owner(std::span<const PhysicalComponentBinding> bindings,
                                                  const physical_hierarchy::PhysicalHierarchy& hierarchy) {
  if (bindings.empty()) return {};
  // The (logical document, physical document) pairs of the occurrences, so that each binding is
  // one search instead of a walk over every occurrence.
  using Owner = std::pair<std::uint64_t, std::string_view>;
  std::vector<Owner> owners;
  const auto& documents = hierarchy.rows.documents;
  if (auto room = reserve_items(owners, hierarchy.occurrences.size(), kPhysicalLocalPhase,
                                "physical_component_owners");
      !room) {
    return room;
  }
  for (const physical_hierarchy::PhysicalOccurrenceRow& row : hierarchy.occurrences) {
    // An occurrence whose ordinal has no document owns nothing, so a binding that relies on it
    // fails the search below.
    if (row.ordinal < documents.size()) owners.emplace_back(row.logical_document, documents[row.ordinal].id);
  }
  // The binary search needs this order: document index first, then the id.
  std::sort(owners.begin(), owners.end());
  for (const PhysicalComponentBinding& binding : bindings) {
    if (!std::binary_search(owners.begin(), owners.end(),
                            Owner{binding.logical_document_index, binding.physical_document_id})) {
      return std::unexpected(
          physical_local_invariant("physical component binding does not belong to its exact source occurrence"));
    }
  }
  return {};
}

DesignResult<FirstChildDocuments> project_physical_rows(const logical_hierarchy::LogicalHierarchy& hierarchy) {
  constexpr std::string_view kCardinality = "physical row projection changed source cardinality";
  FirstChildDocuments first;
  const std::uint64_t symbols = hierarchy.sheet_symbols.size();
  if (auto room = reserve_items(first, symbols, kPhysicalLocalPhase, "physical_local_first_child_documents"); !room) {
    return platform::forward_error(room);
  }
  first.resize(symbols);
  const auto& documents = hierarchy.documents;
  for (const logical_hierarchy::ManagedHierarchyEdge& edge : hierarchy.managed_edges) {
    // Cut links are passed over before the range check, so their indexes are not looked at. A
    // symbol with only such links keeps an empty entry.
    if (edge.cyclic) continue;
    if (edge.sheet_symbol >= symbols || edge.child_document >= documents.size()) {
      return std::unexpected(physical_local_invariant(kCardinality));
    }
    std::optional<std::uint64_t>& entry = first[edge.sheet_symbol];
    if (!entry) {
      entry = edge.child_document;
      continue;
    }
    if (*entry >= documents.size()) return std::unexpected(physical_local_invariant(kCardinality));
    // The strict comparison keeps the earlier link on a tie: children with ordinals 4, 2 and 2
    // leave the second one.
    if (documents[edge.child_document].ordinal < documents[*entry].ordinal) entry = edge.child_document;
  }
  return first;
}

// Only capacity is set aside; the list comes back empty and the stage appends its nets in place.
DesignResult<std::vector<compiled_net::CompiledNet>> new_physical_local_net_list(std::uint64_t count) {
  std::vector<compiled_net::CompiledNet> nets;
  if (auto room = reserve_items(nets, count, kPhysicalLocalPhase, "physical_local_nets"); !room) {
    return platform::forward_error(room);
  }
  return nets;
}

namespace {

bool carries_port(const compiled_net::CompiledNet& net) {
  return std::any_of(net.endpoints.begin(), net.endpoints.end(),
                     [](const compiled_net::CompiledEndpoint& e) { return e.endpoint_role == "port"; });
}

bool is_power_name(const compiled_net::CompiledEndpoint& e) {
  return (e.endpoint_role == "power_port" || e.endpoint_role == "harness_power") && !e.endpoint_name.empty();
}

}  // namespace

// Works in two passes with the same two predicates, so the counted number is exactly what the
// second pass appends. The ceiling is compared before room is reserved, and its error gives the
// full count.
DesignResult<std::vector<LocalPowerName>> collect_local_power_names(std::span<const PhysicalLocalNetEntry> nets,
                                                                    std::uint64_t ceiling) {
  std::uint64_t count = 0;
  for (const PhysicalLocalNetEntry& entry : nets) {
    if (carries_port(*entry.net)) {
      count += static_cast<std::uint64_t>(std::count_if(entry.net->endpoints.begin(), entry.net->endpoints.end(),
                                                        is_power_name));
    }
  }
  if (count > ceiling) return std::unexpected(limit_exceeded(kPhysicalLocalPhase, "local_power_names", count, ceiling));
  std::vector<LocalPowerName> names;
  if (auto room = reserve_items(names, count, kPhysicalLocalPhase, "local_power_names"); !room) {
    return platform::forward_error(room);
  }
  for (const PhysicalLocalNetEntry& entry : nets) {
    if (!carries_port(*entry.net)) continue;
    for (const compiled_net::CompiledEndpoint& e : entry.net->endpoints) {
      if (is_power_name(e)) names.push_back({entry.logical_document_index, e.endpoint_name});
    }
  }
  return names;
}

// Sorts twice: the first order groups the documents and numbers their names, the second puts the
// names in search order while `position` remembers the list order. For (1, VCC), (0, GND), (1,
// vcc) the positions are 0 for GND, 0 for VCC and 1 for vcc, and counts_ holds (0, 1) and (1, 2).
LocalPowerNameIndex::LocalPowerNameIndex(std::span<const LocalPowerName> names) {
  // Built inside the stage's checked step, which reports a refusal of the index's growth.
  core::reserve_bounded(sorted_, names.size());
  for (const LocalPowerName& name : names) sorted_.push_back({name.logical_document_index, name.name, 0});
  // Positions within each document follow list order.
  std::stable_sort(sorted_.begin(), sorted_.end(),
                   [](const Entry& a, const Entry& b) { return a.document < b.document; });
  for (std::size_t i = 0; i < sorted_.size(); ++i) {
    if (counts_.empty() || counts_.back().first != sorted_[i].document) counts_.emplace_back(sorted_[i].document, 0);
    sorted_[i].position = counts_.back().second++;
  }
  std::stable_sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) {
    if (a.document != b.document) return a.document < b.document;
    return naming::compare_ignore_case(a.name, b.name) < 0;
  });
}

LocalPowerNameIndex::Answer LocalPowerNameIndex::first_equal(std::uint64_t document, std::string_view name) const {
  // The pair with 0 sorts no later than the document's own entry, so the bound lands on that entry
  // if there is one.
  const auto count = std::lower_bound(counts_.begin(), counts_.end(), std::pair{document, std::uint64_t{0}});
  if (count == counts_.end() || count->first != document) return {};
  const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), name, [&](const Entry& e, std::string_view n) {
    if (e.document != document) return e.document < document;
    return naming::compare_ignore_case(e.name, n) < 0;
  });
  // Equal names keep list order, so the first of them is the one a walk would meet first.
  if (at != sorted_.end() && at->document == document && naming::compare_ignore_case(at->name, name) == 0) {
    // Positions start at 0, so the count is one more: in the list VCC, GND, vcc the name gnd takes
    // 2 comparisons and Vcc takes 1, while a name that is not there takes all 3.
    return {true, at->position + 1};
  }
  return {false, count->second};
}

DesignResult<bool> name_absent_ignore_case(const compiled_net::CompiledNet& net, std::uint64_t logical_document_index,
                                           const LocalPowerNameIndex& power_names, std::uint32_t scope,
                                           std::uint64_t ceiling, std::uint64_t& candidate_tests) {
  // Another scope, or a net without a usable name source, gives false before any test is charged.
  if (scope != static_cast<std::uint32_t>(EffectiveNetScope::Hierarchical)) return false;
  if (!net.name_source || (net.name_source->source_kind != 1 && net.name_source->source_kind != 3) ||
      net.name_source->name_source_raw.empty()) {
    return false;
  }
  const LocalPowerNameIndex::Answer answer = power_names.first_equal(logical_document_index,
                                                                     net.name_source->name_source_raw);
  // The tests are counted as one at a time would count them: the first past the ceiling fails.
  const std::uint64_t tests = answer.comparisons;
  // A document without power names costs nothing, so it cannot fail here even when the budget is
  // already used up.
  if (tests > 0) {
    if (candidate_tests > std::numeric_limits<std::uint64_t>::max() - tests) {
      return std::unexpected(projection_count_overflow());
    }
    if (candidate_tests + tests > ceiling) {
      // With a ceiling of 10, 8 tests used and 5 more to come, the walk would stop at test 11, and
      // both the counter and the error say 11. If the counter already stood at 12, the next test
      // makes it 13.
      const std::uint64_t actual = std::max(candidate_tests, ceiling) + 1;
      candidate_tests = actual;
      return std::unexpected(limit_exceeded(kPhysicalLocalPhase, "name_resolution_candidate_tests", actual, ceiling));
    }
    candidate_tests += tests;
  }
  return !answer.found;
}

}  // namespace norvex::design::internal::physical_local
